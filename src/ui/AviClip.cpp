#include "AviClip.h"

#include "ClipDecoderModule.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <memory>
#include <numbers>

namespace rendo {
namespace {

// Packets read in all, also of other streams: a file of endless tiny packets ends here too.
constexpr int kMaxPackets = 8 * AviClip::kMaxFrames;

// Takes the frames the decoder gives; stops at the limits of AviClip.
class FrameCollector
{
public:
    explicit FrameCollector(QList<QImage>& frames) : m_frames(frames) {}

    bool Full() const { return m_full; }

    // False when the frame cannot be taken (bad size, no memory).
    bool Add(const ClipDecoderModule::Functions& decoder, RendoClip* clip, int width, int height)
    {
        if (width <= 0 || height <= 0 || width > AviClip::kMaxSide || height > AviClip::kMaxSide) {
            return false;
        }
        if (!Reserve(width, height)) {
            return true;
        }
        QImage image(width, height, QImage::Format_RGB888);
        if (image.isNull() || decoder.read(clip, image.bits(), static_cast<int>(image.bytesPerLine())) == 0) {
            return false;
        }
        m_frames.append(image.convertToFormat(QImage::Format_RGB32));
        return true;
    }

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
    qint64 m_pixels = 0;
    bool m_full = false;
};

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
    return FromFile(path, ClipDecoderModule::Shared());
}

AviClip AviClip::FromFile(const QString& path, ClipDecoderModule& module)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        return {};
    }
    const ClipDecoderModule::Functions* decoder = module.Api();
    if (decoder == nullptr) {
        return {};
    }
    const RendoClipLimits limits{kMaxSide, kMaxPackets};
    const std::unique_ptr<RendoClip, decltype(decoder->close)> clip(
        decoder->open(QFile::encodeName(info.absoluteFilePath()).constData(), &limits), decoder->close);
    if (!clip) {
        return {};
    }
    AviClip result;
    FrameCollector collector(result.m_frames);
    int outcome = RENDO_CLIP_FRAME;
    while (!collector.Full()) {
        int width = 0;
        int height = 0;
        outcome = decoder->next(clip.get(), &width, &height);
        if (outcome == RENDO_CLIP_REPEAT) {
            collector.Repeat();
        } else if (outcome != RENDO_CLIP_FRAME) {
            break;
        } else if (!collector.Add(*decoder, clip.get(), width, height)) {
            outcome = RENDO_CLIP_FAILED;
            break;
        }
    }
    // A damaged file gives nothing rather than a part of the animation.
    if (outcome == RENDO_CLIP_FAILED || result.m_frames.isEmpty()) {
        return {};
    }
    const int interval = decoder->intervalMs(clip.get());
    result.m_intervalMs = interval > 0 ? interval : kDefaultIntervalMs;
    return result;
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
