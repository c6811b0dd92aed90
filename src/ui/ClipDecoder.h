#pragma once

#include "ClipDecoderApi.h"
#include "FfmpegHandles.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <memory>

namespace rendo {

// The video stream of an AVI file, decoded one frame at a time (the module's side of
// ClipDecoderApi.h). Only the AVI reader and local files are used: no probing into playlist
// formats that open other files or addresses. A file that ends before the frames its header
// counts is damaged; Next says so at the end, and the caller drops what it has.
class ClipDecoder
{
public:
    ClipDecoder() = default;

    // False when the file holds no video stream that can be decoded within the limits.
    bool Open(const char* path, const RendoClipLimits& limits);
    // 10 to 10000 ms; 0 when the stream gives no rate.
    int IntervalMs() const;
    // One of RENDO_CLIP_FAILED, _END, _FRAME (its size in width and height) and _REPEAT.
    int Next(int& width, int& height);
    // The frame Next gave, as 24-bit RGB rows; false when it cannot be converted.
    bool Read(unsigned char* rgb, int stride);

private:
    struct InputDeleter
    {
        void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
    };
    struct ScalerDeleter
    {
        void operator()(SwsContext* context) const { sws_freeContext(context); }
    };

    // Reads packets until the decoder has been given one of the stream, or an empty one to
    // repeat (RENDO_CLIP_REPEAT), or the end has been sent to it.
    int Feed();
    int Finish() const;

    std::unique_ptr<AVFormatContext, InputDeleter> m_input;
    CodecContextPtr m_decoder;
    FramePtr m_frame;
    PacketPtr m_packet;
    std::unique_ptr<SwsContext, ScalerDeleter> m_scaler;
    const AVStream* m_stream = nullptr;
    int m_streamIndex = -1;
    int m_maxPackets = 0;
    int m_packets = 0;
    std::int64_t m_given = 0;
    bool m_frameWaiting = false;
    bool m_decoderHasFrames = false;
    bool m_flushed = false;
};

} // namespace rendo
