#include "AviClip.h"

#include "FfmpegHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace rendo {
namespace {

// Packets read in all, also of other streams: a file of endless tiny packets ends here too.
constexpr int kMaxPackets = 8 * AviClip::kMaxFrames;

struct InputDeleter
{
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

struct ScalerDeleter
{
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

int IntervalOf(const AVStream* stream)
{
    double seconds = 0;
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0) {
        seconds = 1 / av_q2d(stream->avg_frame_rate);
    } else if (stream->time_base.num > 0 && stream->time_base.den > 0) {
        // an AVI stream counts one tick per frame
        seconds = av_q2d(stream->time_base);
    }
    if (!(seconds > 0)) {
        return AviClip::kDefaultIntervalMs;
    }
    return static_cast<int>(std::clamp(std::lround(seconds * 1000), 10L, 10000L));
}

// Decodes one video stream into images; stops at the limits of AviClip.
class FrameCollector
{
public:
    explicit FrameCollector(QList<QImage>& frames) : m_frames(frames) {}

    bool Full() const { return m_full; }

    // False when the frame cannot be taken (bad size, no memory).
    bool Add(const AVFrame* frame)
    {
        if (frame->width <= 0 || frame->height <= 0 || frame->width > AviClip::kMaxSide ||
            frame->height > AviClip::kMaxSide) {
            return false;
        }
        if (!Reserve(frame->width, frame->height)) {
            return true;
        }
        m_scaler.reset(sws_getCachedContext(m_scaler.release(), frame->width, frame->height,
                                            static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                            AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr));
        if (!m_scaler) {
            return false;
        }
        QImage image(frame->width, frame->height, QImage::Format_RGB888);
        if (image.isNull()) {
            return false;
        }
        uint8_t* target[4] = {image.bits(), nullptr, nullptr, nullptr};
        int targetStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
        if (sws_scale(m_scaler.get(), frame->data, frame->linesize, 0, frame->height, target, targetStride) !=
            frame->height) {
            return false;
        }
        m_frames.append(image.convertToFormat(QImage::Format_RGB32));
        return true;
    }

    // An empty packet in an AVI stream repeats the previous frame.
    void Repeat()
    {
        if (!m_frames.isEmpty() && Reserve(m_frames.last().width(), m_frames.last().height())) {
            m_frames.append(m_frames.last());
        }
    }

private:
    bool Reserve(int width, int height)
    {
        const qint64 pixels = qint64(width) * height;
        if (m_frames.size() >= AviClip::kMaxFrames || m_pixels + pixels > AviClip::kMaxTotalPixels) {
            m_full = true;
            return false;
        }
        m_pixels += pixels;
        return true;
    }

    QList<QImage>& m_frames;
    std::unique_ptr<SwsContext, ScalerDeleter> m_scaler;
    qint64 m_pixels = 0;
    bool m_full = false;
};

// Takes every frame the decoder has ready; false on a decoding error.
bool ReceiveFrames(AVCodecContext* decoder, AVFrame* frame, FrameCollector& collector)
{
    while (!collector.Full()) {
        const int result = avcodec_receive_frame(decoder, frame);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return true;
        }
        if (result < 0) {
            return false;
        }
        const bool taken = collector.Add(frame);
        av_frame_unref(frame);
        if (!taken) {
            return false;
        }
    }
    return true;
}

// --- built-in animations ---

constexpr int kStandardSide = 32;
constexpr int kStandardFrames = 8;
constexpr int kStandardIntervalMs = 100;

const QColor kOutline(0x40, 0x40, 0x40);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kFolder(0xF0, 0xC8, 0x50);
const QColor kScreen(0x30, 0x60, 0xB0);
const QColor kBin(0x90, 0x98, 0xA0);

void DrawPage(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(kPaper);
    QPainterPath page;
    const qreal fold = r.width() / 3;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.drawPath(page);
    for (qreal y = r.top() + fold + 1.5; y < r.bottom() - 1; y += 2.5) {
        p.drawLine(QPointF(r.left() + 1.5, y), QPointF(r.right() - 1.5, y));
    }
}

void DrawFolder(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(kFolder.darker(115));
    p.drawRect(QRectF(r.left(), r.top(), r.width() * 0.45, r.height() * 0.3));
    p.setBrush(kFolder);
    p.drawRect(QRectF(r.left(), r.top() + r.height() * 0.2, r.width(), r.height() * 0.8));
}

void DrawMonitor(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(0xD0, 0xD0, 0xD0));
    const QRectF body(r.left(), r.top(), r.width(), r.height() * 0.75);
    p.drawRect(body);
    p.setBrush(kScreen);
    p.drawRect(body.adjusted(2, 2, -2, -2));
    p.setBrush(QColor(0xD0, 0xD0, 0xD0));
    p.drawRect(QRectF(r.left() + r.width() * 0.2, r.bottom() - 3, r.width() * 0.6, 3));
}

void DrawBin(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(kBin);
    QPainterPath bin;
    bin.moveTo(r.left(), r.top());
    bin.lineTo(r.right(), r.top());
    bin.lineTo(r.right() - r.width() * 0.15, r.bottom());
    bin.lineTo(r.left() + r.width() * 0.15, r.bottom());
    bin.closeSubpath();
    p.drawPath(bin);
    for (int i = 1; i < 4; ++i) {
        const qreal x = r.left() + r.width() * i / 4;
        p.drawLine(QPointF(x, r.top() + 2), QPointF(x, r.bottom() - 2));
    }
}

void DrawMagnifier(QPainter& p, const QPointF& centre)
{
    p.setPen(QPen(kOutline, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(3.5, 3.5), centre + QPointF(8, 8));
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(QColor(0xC0, 0xE0, 0xFF, 0xC0));
    p.drawEllipse(centre, 4.5, 4.5);
}

void DrawStandardFrame(QPainter& p, CommonAviKind kind, int frame)
{
    const qreal phase = static_cast<qreal>(frame) / kStandardFrames; // 0 .. 1
    const qreal angle = 2 * std::numbers::pi * phase;
    switch (kind) {
    case CommonAviKind::FindFolder:
    case CommonAviKind::FindFile:
    case CommonAviKind::FindComputer: {
        if (kind == CommonAviKind::FindFolder) {
            DrawFolder(p, QRectF(2.5, 6.5, 20, 16));
        } else if (kind == CommonAviKind::FindFile) {
            DrawPage(p, QRectF(4.5, 3.5, 15, 20));
        } else {
            DrawMonitor(p, QRectF(2.5, 4.5, 21, 19));
        }
        DrawMagnifier(p, QPointF(17 + 5 * std::cos(angle), 17 + 5 * std::sin(angle)));
        break;
    }
    case CommonAviKind::CopyFiles:
    case CommonAviKind::CopyFile: {
        DrawFolder(p, QRectF(0.5, 17.5, 11, 9));
        DrawFolder(p, QRectF(20.5, 17.5, 11, 9));
        const int pages = kind == CommonAviKind::CopyFiles ? 2 : 1;
        for (int i = 0; i < pages; ++i) {
            const qreal t = std::fmod(phase + i * 0.5, 1.0);
            const qreal x = 2 + 18 * t;
            const qreal y = 14 - 12 * std::sin(std::numbers::pi * t);
            DrawPage(p, QRectF(x + 0.5, y + 0.5, 8, 10));
        }
        break;
    }
    case CommonAviKind::RecycleFile:
    case CommonAviKind::DeleteFile:
    case CommonAviKind::EmptyRecycle: {
        DrawBin(p, QRectF(9.5, 18.5, 14, 12));
        // a page drops into the bin, or rises out of it when the bin is emptied
        const qreal t = kind == CommonAviKind::EmptyRecycle ? 1 - phase : phase;
        p.save();
        p.setOpacity(kind == CommonAviKind::DeleteFile ? 1 - 0.7 * t : 1.0);
        p.setClipRect(QRectF(0, 0, kStandardSide, 20));
        DrawPage(p, QRectF(12.5, 1.5 + 16 * t, 8, 10));
        p.restore();
        break;
    }
    case CommonAviKind::None:
        break;
    }
}

} // namespace

AviClip AviClip::FromFile(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        return {};
    }
    // The AVI reader only, and files only: no probing into playlist formats that open other
    // files or addresses. The prefix keeps a colon in the name from reading as a protocol.
    const AVInputFormat* aviFormat = av_find_input_format("avi");
    if (aviFormat == nullptr) {
        return {};
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* rawInput = nullptr;
    const QByteArray url = "file:" + QFile::encodeName(info.absoluteFilePath());
    const int opened = avformat_open_input(&rawInput, url.constData(), aviFormat, &options);
    av_dict_free(&options);
    if (opened < 0) {
        return {};
    }
    std::unique_ptr<AVFormatContext, InputDeleter> input(rawInput);

    const int streamIndex = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (streamIndex < 0) {
        return {};
    }
    const AVStream* stream = input->streams[streamIndex];
    const AVCodecParameters* parameters = stream->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0 || parameters->width > kMaxSide ||
        parameters->height > kMaxSide) {
        return {};
    }
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (codec == nullptr) {
        return {};
    }
    std::unique_ptr<AVCodecContext, CodecContextDeleter> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0) {
        return {};
    }
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return {};
    }
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (static_cast<int>(i) != streamIndex) {
            input->streams[i]->discard = AVDISCARD_ALL;
        }
    }

    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!frame || !packet) {
        return {};
    }
    AviClip clip;
    FrameCollector collector(clip.m_frames);
    bool failed = false;
    int packets = 0;
    while (!failed && !collector.Full()) {
        const int read = av_read_frame(input.get(), packet.get());
        if (read == AVERROR_EOF) {
            break;
        }
        if (read < 0 || ++packets > kMaxPackets) {
            failed = true;
            break;
        }
        if (packet->stream_index == streamIndex) {
            // The reader marks a frame cut short by the end of the file.
            if (packet->flags & AV_PKT_FLAG_CORRUPT) {
                failed = true;
            } else if (packet->size == 0) {
                collector.Repeat();
            } else {
                failed = avcodec_send_packet(decoder.get(), packet.get()) < 0 ||
                         !ReceiveFrames(decoder.get(), frame.get(), collector);
            }
        }
        av_packet_unref(packet.get());
    }
    if (!failed && !collector.Full()) {
        failed =
            avcodec_send_packet(decoder.get(), nullptr) < 0 || !ReceiveFrames(decoder.get(), frame.get(), collector);
    }
    // A file that ends before the frames its header counts is damaged: nothing rather than a
    // part of the animation.
    if (!collector.Full() && stream->nb_frames > 0 && clip.m_frames.size() < stream->nb_frames) {
        failed = true;
    }
    if (failed || clip.m_frames.isEmpty()) {
        return {};
    }
    clip.m_intervalMs = IntervalOf(stream);
    return clip;
}

AviClip AviClip::Standard(CommonAviKind kind)
{
    AviClip clip;
    if (kind == CommonAviKind::None) {
        return clip;
    }
    for (int n = 0; n < kStandardFrames; ++n) {
        QImage image(kStandardSide, kStandardSide, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        DrawStandardFrame(painter, kind, n);
        painter.end();
        clip.m_frames.append(image);
    }
    clip.m_intervalMs = kStandardIntervalMs;
    return clip;
}

} // namespace rendo
