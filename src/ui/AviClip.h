#pragma once

#include <QImage>
#include <QList>
#include <QString>

namespace rendo {

class ClipDecoderModule;

// The standard animations a progress window can show without a clip file. The platform's
// own animations do not exist here; each kind has a small built-in animation of ours.
enum class CommonAviKind
{
    None,
    FindFolder,
    FindFile,
    FindComputer,
    CopyFiles,
    CopyFile,
    RecycleFile,
    EmptyRecycle,
    DeleteFile,
};

// The frames of an animation, decoded once, and the time between two frames.
class AviClip
{
public:
    // Limits of what a file may make us decode: a hostile file must not exhaust memory.
    static constexpr int kMaxFrames = 500;
    static constexpr int kMaxSide = 1024;
    static constexpr qint64 kMaxTotalPixels = 16 * 1024 * 1024;
    static constexpr int kDefaultIntervalMs = 100;

    AviClip() = default;

    // Decodes every frame of an AVI file with the shared decoder module. A missing, non-AVI,
    // damaged or truncated file, a codec the libraries lack, a clip beyond the limits or a
    // missing decoder module gives an empty clip (no error).
    static AviClip FromFile(const QString& path);
    static AviClip FromFile(const QString& path, ClipDecoderModule& module);
    // The built-in animation of a kind: 32 × 32 frames; empty for None.
    static AviClip Standard(CommonAviKind kind);

    bool IsEmpty() const { return m_frames.isEmpty(); }
    const QList<QImage>& Frames() const { return m_frames; }
    int IntervalMs() const { return m_intervalMs; }

private:
    QList<QImage> m_frames;
    int m_intervalMs = kDefaultIntervalMs;
};

} // namespace rendo
