/*
 * Decodes the video stream of an AVI file with FFmpeg and offers it through plain C functions.
 * Open must succeed before the other calls. Each Next then takes a frame from the decoder, with
 * Feed supplying packets whenever the decoder runs dry, and Read converts the frame that Next left
 * waiting. Flags carry the state from call to call: whether a frame waits, whether the decoder may
 * hold more and whether the end has been sent. Finish finally compares the frames given with the
 * stream's own count to tell a whole file from a cut one.
 */
#include "ClipDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
}

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace rendo {

bool ClipDecoder::Open(const char* path, const RendoClipLimits& limits)
{
    const AVInputFormat* aviFormat = av_find_input_format("avi");
    if (aviFormat == nullptr) {
        return false;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* rawInput = nullptr;
    // The prefix keeps a colon in the name from reading as a protocol.
    const std::string url = std::string("file:") + path;
    const int opened = avformat_open_input(&rawInput, url.c_str(), aviFormat, &options);
    av_dict_free(&options);
    // On failure FFmpeg has already freed the context, so m_input takes it over only after a
    // success.
    if (opened < 0) {
        return false;
    }
    m_input.reset(rawInput);

    m_streamIndex = av_find_best_stream(m_input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_streamIndex < 0) {
        return false;
    }
    m_stream = m_input->streams[m_streamIndex];
    const AVCodecParameters* parameters = m_stream->codecpar;
    // The header's size is checked before a decoder is set up for it.
    if (parameters->width <= 0 || parameters->height <= 0 || parameters->width > limits.max_side ||
        parameters->height > limits.max_side) {
        return false;
    }
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (codec == nullptr) {
        return false;
    }
    m_decoder.reset(avcodec_alloc_context3(codec));
    if (!m_decoder || avcodec_parameters_to_context(m_decoder.get(), parameters) < 0) {
        return false;
    }
    m_decoder->thread_count = 1;
    if (avcodec_open2(m_decoder.get(), codec, nullptr) < 0) {
        return false;
    }
    for (unsigned i = 0; i < m_input->nb_streams; ++i) {
        if (static_cast<int>(i) != m_streamIndex) {
            // This lets the reader skip the other streams; Feed still tests the index of each
            // packet it gets.
            m_input->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    m_frame.reset(av_frame_alloc());
    m_packet.reset(av_packet_alloc());
    m_maxPackets = limits.max_packets;
    return m_frame && m_packet;
}

int ClipDecoder::IntervalMs() const
{
    double seconds = 0;
    if (m_stream->avg_frame_rate.num > 0 && m_stream->avg_frame_rate.den > 0) {
        // The interval is the inverse of the rate: 25/1 gives 0.04 seconds, so 40 ms.
        seconds = 1 / av_q2d(m_stream->avg_frame_rate);
    } else if (m_stream->time_base.num > 0 && m_stream->time_base.den > 0) {
        // an AVI stream counts one tick per frame
        seconds = av_q2d(m_stream->time_base);
    }
    // Written as a negation so that a value that is not a number also ends here.
    if (!(seconds > 0)) {
        return 0;
    }
    // 30000/1001 frames a second give 33 ms; 1000 frames a second would give 1 ms and are raised
    // to 10.
    return static_cast<int>(std::clamp(std::lround(seconds * 1000), 10L, 10000L));
}

int ClipDecoder::Next(int& width, int& height)
{
    // The previous frame is dropped here, so Read has to come before the following Next.
    if (m_frameWaiting) {
        av_frame_unref(m_frame.get());
        m_frameWaiting = false;
    }
    for (;;) {
        // The decoder is emptied before it is fed: one packet may yield several frames, and FFmpeg
        // can refuse a new packet while output is waiting.
        if (m_decoderHasFrames) {
            const int result = avcodec_receive_frame(m_decoder.get(), m_frame.get());
            if (result == 0) {
                m_frameWaiting = true;
                ++m_given;
                width = m_frame->width;
                height = m_frame->height;
                return RENDO_CLIP_FRAME;
            }
            if (result == AVERROR_EOF) {
                return Finish();
            }
            if (result != AVERROR(EAGAIN)) {
                return RENDO_CLIP_FAILED;
            }
            // EAGAIN means the decoder needs another packet before it can give a frame.
            m_decoderHasFrames = false;
        }
        if (m_flushed) {
            return Finish();
        }
        const int fed = Feed();
        // RENDO_CLIP_FRAME from Feed says only that the decoder was given something, so the loop
        // asks it again; other values go to the caller.
        if (fed != RENDO_CLIP_FRAME) {
            return fed;
        }
    }
}

int ClipDecoder::Feed()
{
    for (;;) {
        const int read = av_read_frame(m_input.get(), m_packet.get());
        if (read == AVERROR_EOF) {
            m_flushed = true;
            // The null packet makes the decoder release the frames it still holds back, for
            // instance for reordering.
            if (avcodec_send_packet(m_decoder.get(), nullptr) < 0) {
                return RENDO_CLIP_FAILED;
            }
            m_decoderHasFrames = true;
            return RENDO_CLIP_FRAME;
        }
        // Packets of other streams count too: a file of endless tiny packets ends here.
        if (read < 0 || ++m_packets > m_maxPackets) {
            // The count runs on across calls: with a limit of 4000, the 4001st packet fails.
            return RENDO_CLIP_FAILED;
        }
        AVPacket* packet = m_packet.get();
        if (packet->stream_index != m_streamIndex) {
            av_packet_unref(packet);
            continue;
        }
        // The reader marks a frame cut short by the end of the file.
        if (packet->flags & AV_PKT_FLAG_CORRUPT) {
            av_packet_unref(packet);
            return RENDO_CLIP_FAILED;
        }
        // An empty packet in an AVI stream repeats the previous frame.
        if (packet->size == 0) {
            av_packet_unref(packet);
            if (m_given == 0) {
                // Before the first frame there is nothing to repeat, so the packet is passed over
                // and not counted as given.
                continue;
            }
            // Repeats count as given frames, or Finish would take a clip with empty packets for a
            // cut one: 90 decoded frames and 10 repeats satisfy a count of 100.
            ++m_given;
            return RENDO_CLIP_REPEAT;
        }
        const int sent = avcodec_send_packet(m_decoder.get(), packet);
        av_packet_unref(packet);
        if (sent < 0) {
            return RENDO_CLIP_FAILED;
        }
        m_decoderHasFrames = true;
        return RENDO_CLIP_FRAME;
    }
}

int ClipDecoder::Finish() const
{
    // A stream that states no count ends normally. With a count of 100, an end after 60 frames is
    // a failure.
    return m_stream->nb_frames > 0 && m_given < m_stream->nb_frames ? RENDO_CLIP_FAILED : RENDO_CLIP_END;
}

bool ClipDecoder::Read(unsigned char* rgb, int stride)
{
    if (!m_frameWaiting) {
        return false;
    }
    const AVFrame* frame = m_frame.get();
    // The old scaler is released into the call because FFmpeg either returns it again or frees it
    // and makes another; keeping ownership here would free it twice. Source and target size are
    // equal, so only the pixel format changes.
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), frame->width, frame->height,
                                        static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                        AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr));
    if (!m_scaler) {
        return false;
    }
    // RGB24 is packed into one plane, so the other three stay empty.
    uint8_t* target[4] = {rgb, nullptr, nullptr, nullptr};
    int targetStride[4] = {stride, 0, 0, 0};
    return sws_scale(m_scaler.get(), frame->data, frame->linesize, 0, frame->height, target, targetStride) ==
           frame->height;
}

} // namespace rendo

// The C side: no exception crosses it.

struct RendoClip
{
    rendo::ClipDecoder decoder;
};

int rendo_clip_api_version(void)
{
    return RENDO_CLIP_API_VERSION;
}

RendoClip* rendo_clip_open(const char* path, const RendoClipLimits* limits)
{
    if (path == nullptr || limits == nullptr) {
        return nullptr;
    }
    try {
        auto clip = std::make_unique<RendoClip>();
        // On success the caller owns the clip until rendo_clip_close; on failure the unique_ptr
        // destroys it with all that Open had acquired.
        return clip->decoder.Open(path, *limits) ? clip.release() : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int rendo_clip_interval_ms(const RendoClip* clip)
{
    return clip->decoder.IntervalMs();
}

int rendo_clip_next(RendoClip* clip, int* width, int* height)
{
    return clip->decoder.Next(*width, *height);
}

int rendo_clip_read(RendoClip* clip, unsigned char* rgb, int stride)
{
    return clip->decoder.Read(rgb, stride) ? 1 : 0;
}

void rendo_clip_close(RendoClip* clip)
{
    delete clip;
}
