#pragma once

// The interface of the clip decoder module (librendo_clip.so), the only part of the programs
// that uses FFmpeg. Plain C, so that the loader needs nothing of the module but these names.
// A clip is read one frame at a time; the module keeps no frame beyond the one waiting.

#ifdef __cplusplus
extern "C" {
#endif

// Raised when a function below changes; a module of another version is not used.
#define RENDO_CLIP_API_VERSION 1

typedef struct RendoClip RendoClip;

// What a file may make the module read: frames wider or higher than max_side, and more than
// max_packets packets in all, make the file unusable.
typedef struct RendoClipLimits
{
    int max_side;
    int max_packets;
} RendoClipLimits;

// What rendo_clip_next found.
enum
{
    RENDO_CLIP_FAILED = -1, // the file is damaged: no frame of it is to be shown
    RENDO_CLIP_END = 0,     // every frame has been given
    RENDO_CLIP_FRAME = 1,   // a new frame waits for rendo_clip_read
    RENDO_CLIP_REPEAT = 2,  // the previous frame shows once more
};

#define RENDO_CLIP_EXPORT __attribute__((visibility("default")))

// The loader resolves these by name; the programs never link them.
RENDO_CLIP_EXPORT int rendo_clip_api_version(void);
// Opens an AVI file (a local path, the AVI reader only); NULL when it holds no video stream the
// module can decode within the limits.
RENDO_CLIP_EXPORT RendoClip* rendo_clip_open(const char* path, const RendoClipLimits* limits);
// The time between two frames in milliseconds, 10 to 10000; 0 when the file does not say.
RENDO_CLIP_EXPORT int rendo_clip_interval_ms(const RendoClip* clip);
// Decodes up to the next frame; for RENDO_CLIP_FRAME, its size in *width and *height.
RENDO_CLIP_EXPORT int rendo_clip_next(RendoClip* clip, int* width, int* height);
// Writes the waiting frame as 24-bit RGB rows, stride bytes apart; 0 when it cannot.
RENDO_CLIP_EXPORT int rendo_clip_read(RendoClip* clip, unsigned char* rgb, int stride);
RENDO_CLIP_EXPORT void rendo_clip_close(RendoClip* clip);

#ifdef __cplusplus
}
#endif
