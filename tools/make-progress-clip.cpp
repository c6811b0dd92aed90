// Writes the clip of the progress dialog: a ring of twelve dots whose bright head runs round,
// 32 × 32 pixels, twelve frames at ten frames a second, as uncompressed 8-bit palette video in
// an AVI file (bottom-up rows, palette in the stream header), which every AVI player and the
// Windows animation control can play.
//
// Usage: make-progress-clip <output.avi>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include "ui/FfmpegHandles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>

namespace {

using rendo::CodecContextDeleter;
using rendo::FrameDeleter;
using rendo::PacketDeleter;

constexpr int kSide = 32;
constexpr int kFrames = 12; // the tests of the clip expect this count
constexpr int kFramesPerSecond = 10;
constexpr int kDots = 12;
constexpr double kRingRadius = 11.0;
constexpr double kDotRadius = 2.6;
constexpr int kCoverageLevels = 16; // anti-aliasing steps between the face and a dot's colour
constexpr int kSubSamples = 4;      // per axis

// Palette: entry 0 the dialog face, then for every dot shade kCoverageLevels blends.
constexpr std::uint8_t kFace[3] = {0xF0, 0xF0, 0xF0};
constexpr std::uint8_t kHead[3] = {0x00, 0x00, 0x80};  // navy
constexpr std::uint8_t kTrail[3] = {0xC8, 0xC8, 0xD8}; // the faintest dot

int PaletteIndex(int shade, int level)
{
    return 1 + shade * kCoverageLevels + level;
}

std::array<std::uint32_t, 256> MakePalette()
{
    std::array<std::uint32_t, 256> palette{};
    auto argb = [](double r, double g, double b) {
        auto c = [](double v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
        return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
    };
    palette[0] = argb(kFace[0], kFace[1], kFace[2]);
    for (int shade = 0; shade < kDots; ++shade) {
        // shade 0 is the head, the last the faintest trail dot
        const double t = static_cast<double>(shade) / (kDots - 1);
        double dot[3];
        for (int i = 0; i < 3; ++i) {
            dot[i] = kHead[i] + (kTrail[i] - kHead[i]) * t;
        }
        for (int level = 0; level < kCoverageLevels; ++level) {
            const double a = static_cast<double>(level + 1) / kCoverageLevels;
            palette[PaletteIndex(shade, level)] =
                argb(kFace[0] + (dot[0] - kFace[0]) * a, kFace[1] + (dot[1] - kFace[1]) * a,
                     kFace[2] + (dot[2] - kFace[2]) * a);
        }
    }
    return palette;
}

// Pixel indices of one frame, top row first.
std::array<std::uint8_t, kSide * kSide> DrawFrame(int frame)
{
    std::array<std::uint8_t, kSide * kSide> pixels{};
    const double centre = kSide / 2.0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            int bestShade = -1;
            int bestCoverage = 0;
            for (int dot = 0; dot < kDots; ++dot) {
                const double angle = 2 * std::numbers::pi * dot / kDots - std::numbers::pi / 2;
                const double dx = centre + kRingRadius * std::cos(angle);
                const double dy = centre + kRingRadius * std::sin(angle);
                int covered = 0;
                for (int sy = 0; sy < kSubSamples; ++sy) {
                    for (int sx = 0; sx < kSubSamples; ++sx) {
                        const double px = x + (sx + 0.5) / kSubSamples - dx;
                        const double py = y + (sy + 0.5) / kSubSamples - dy;
                        if (px * px + py * py <= kDotRadius * kDotRadius) {
                            ++covered;
                        }
                    }
                }
                if (covered > bestCoverage) {
                    bestCoverage = covered;
                    bestShade = (frame - dot + kDots) % kDots; // the head is the dot of this frame
                }
            }
            if (bestShade >= 0) {
                const int level = bestCoverage * kCoverageLevels / (kSubSamples * kSubSamples) - 1;
                pixels[y * kSide + x] = static_cast<std::uint8_t>(PaletteIndex(bestShade, std::max(level, 0)));
            }
        }
    }
    return pixels;
}

struct FormatContextDeleter
{
    void operator()(AVFormatContext* context) const
    {
        if (context->pb != nullptr) {
            avio_closep(&context->pb);
        }
        avformat_free_context(context);
    }
};

bool Check(int result, const char* what)
{
    if (result < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, text, sizeof text);
        std::fprintf(stderr, "make-progress-clip: %s: %s\n", what, text);
        return false;
    }
    return true;
}

bool WritePackets(AVCodecContext* encoder, AVFormatContext* output, AVStream* stream, AVPacket* packet)
{
    for (;;) {
        const int result = avcodec_receive_packet(encoder, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return true;
        }
        if (!Check(result, "encoding a frame")) {
            return false;
        }
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (!Check(av_interleaved_write_frame(output, packet), "writing a frame")) {
            return false;
        }
    }
}

bool WriteClip(const std::string& path)
{
    AVFormatContext* rawOutput = nullptr;
    if (!Check(avformat_alloc_output_context2(&rawOutput, nullptr, "avi", path.c_str()), "creating the file")) {
        return false;
    }
    std::unique_ptr<AVFormatContext, FormatContextDeleter> output(rawOutput);
    // Positive heights (bottom-up rows) are what older players expect of an uncompressed bitmap.
    if (!Check(av_opt_set_int(output->priv_data, "flipped_raw_rgb", 1, 0), "choosing bottom-up rows")) {
        return false;
    }

    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO);
    if (codec == nullptr) {
        std::fprintf(stderr, "make-progress-clip: no raw video encoder\n");
        return false;
    }
    std::unique_ptr<AVCodecContext, CodecContextDeleter> encoder(avcodec_alloc_context3(codec));
    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (!encoder || stream == nullptr) {
        std::fprintf(stderr, "make-progress-clip: out of memory\n");
        return false;
    }
    encoder->width = kSide;
    encoder->height = kSide;
    encoder->pix_fmt = AV_PIX_FMT_PAL8;
    encoder->time_base = AVRational{1, kFramesPerSecond};
    encoder->framerate = AVRational{kFramesPerSecond, 1};
    stream->time_base = encoder->time_base;
    if (!Check(avcodec_open2(encoder.get(), codec, nullptr), "opening the encoder") ||
        !Check(avcodec_parameters_from_context(stream->codecpar, encoder.get()), "describing the stream")) {
        return false;
    }
    stream->avg_frame_rate = encoder->framerate;
    if (!Check(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), "opening the file") ||
        !Check(avformat_write_header(output.get(), nullptr), "writing the header")) {
        return false;
    }

    const std::array<std::uint32_t, 256> palette = MakePalette();
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!frame || !packet) {
        std::fprintf(stderr, "make-progress-clip: out of memory\n");
        return false;
    }
    frame->format = AV_PIX_FMT_PAL8;
    frame->width = kSide;
    frame->height = kSide;
    if (!Check(av_frame_get_buffer(frame.get(), 0), "allocating a frame")) {
        return false;
    }
    for (int n = 0; n < kFrames; ++n) {
        if (!Check(av_frame_make_writable(frame.get()), "allocating a frame")) {
            return false;
        }
        const auto pixels = DrawFrame(n);
        for (int y = 0; y < kSide; ++y) {
            // bottom-up: the file's first row is the picture's last
            std::copy_n(&pixels[(kSide - 1 - y) * kSide], kSide, frame->data[0] + y * frame->linesize[0]);
        }
        std::copy(palette.begin(), palette.end(), reinterpret_cast<std::uint32_t*>(frame->data[1]));
        frame->pts = n;
        if (!Check(avcodec_send_frame(encoder.get(), frame.get()), "encoding a frame") ||
            !WritePackets(encoder.get(), output.get(), stream, packet.get())) {
            return false;
        }
    }
    if (!Check(avcodec_send_frame(encoder.get(), nullptr), "finishing the stream") ||
        !WritePackets(encoder.get(), output.get(), stream, packet.get())) {
        return false;
    }
    return Check(av_write_trailer(output.get()), "writing the index");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-progress-clip <output.avi>\n");
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    if (!WriteClip(argv[1])) {
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
