#include "ui/AviClip.h"

#include <QColor>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <gtest/gtest.h>

namespace rendo {
namespace {

const QString kClipPath = QStringLiteral(RENDO_PROGRESS_CLIP);
constexpr int kClipFrames = 12; // what make-progress-clip writes

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// Offset of the first chunk with this identifier; -1 when there is none.
qsizetype ChunkOffset(const QByteArray& avi, const char* id)
{
    return avi.indexOf(QByteArray(id, 4));
}

void PatchFourcc(QByteArray& avi, qsizetype offset, const char* fourcc)
{
    ASSERT_GE(offset, 0);
    avi.replace(offset, 4, QByteArray(fourcc, 4));
}

TEST(AviClipTest, OurClipDecodesToItsFramesAndColours)
{
    const AviClip clip = AviClip::FromFile(kClipPath);
    ASSERT_EQ(clip.Frames().size(), kClipFrames);
    EXPECT_EQ(clip.IntervalMs(), 100);
    for (const QImage& frame : clip.Frames()) {
        EXPECT_EQ(frame.size(), QSize(32, 32));
    }
    // The palette reached the file (an unwritten one reads all black), and the rows are read
    // the right way up: in the first frame the navy head dot sits at twelve o'clock.
    const QImage& first = clip.Frames().first();
    EXPECT_EQ(QColor(first.pixel(0, 0)), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(QColor(first.pixel(16, 5)), QColor(0x00, 0x00, 0x80));
    EXPECT_NE(QColor(first.pixel(16, 27)), QColor(0x00, 0x00, 0x80));
    EXPECT_NE(clip.Frames().at(0), clip.Frames().at(1)) << "the head moves on";
}

// The clip with other bitmap dimensions and depth; the frames keep their 1024 bytes.
QByteArray WithBitmapGeometry(QByteArray avi, qint32 width, qint32 height, quint16 bitCount)
{
    const qsizetype header = ChunkOffset(avi, "strf") + 8;
    qToLittleEndian<qint32>(width, avi.data() + header + 4);
    qToLittleEndian<qint32>(height, avi.data() + header + 8);
    qToLittleEndian<quint16>(bitCount, avi.data() + header + 14);
    return avi;
}

// 1-bit frames of 1024 × 8 pixels decode: what the case beyond the size limit changes is the
// size alone.
TEST(AviClipTest, WideOneBitFramesWithinTheLimitDecode)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("wide.avi"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(WithBitmapGeometry(ReadFile(kClipPath), AviClip::kMaxSide, 8, 1));
    file.close();
    const AviClip clip = AviClip::FromFile(path);
    ASSERT_EQ(clip.Frames().size(), kClipFrames);
    EXPECT_EQ(clip.Frames().first().size(), QSize(AviClip::kMaxSide, 8));
}

struct BrokenFileCase
{
    const char* name;
    // Writes the file to the path; writes nothing for a missing file.
    std::function<void(const QString& path, QByteArray clip)> make;
};

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(AviClipTest, UnusableFilesGiveNoFrames)
{
    const QByteArray clip = ReadFile(kClipPath);
    ASSERT_FALSE(clip.isEmpty());
    const BrokenFileCase cases[] = {
        {"missing file", [](const QString&, QByteArray) {}},
        {"empty file", [](const QString& path, QByteArray) { Write(path, {}); }},
        {"text file", [](const QString& path, QByteArray) { Write(path, "This is no clip.\r\n"); }},
        {"truncated in the header", [](const QString& path, QByteArray avi) { Write(path, avi.left(200)); }},
        {"truncated among the frames",
         [](const QString& path, QByteArray avi) { Write(path, avi.left(avi.size() / 2)); }},
        {"cut between two frames",
         [](const QString& path, QByteArray avi) {
             const qsizetype movi = avi.indexOf("movi");
             qsizetype cut = avi.indexOf("00dc", movi);
             for (int i = 0; i < 4 && cut >= 0; ++i) {
                 cut = avi.indexOf("00dc", cut + 4);
             }
             ASSERT_GT(cut, 0);
             Write(path, avi.left(cut));
         }},
        {"codec nobody has",
         [](const QString& path, QByteArray avi) {
             // the stream's handler and the bitmap's compression
             PatchFourcc(avi, ChunkOffset(avi, "strh") + 12, "QZX9");
             PatchFourcc(avi, ChunkOffset(avi, "strf") + 8 + 16, "QZX9");
             Write(path, avi);
         }},
        {"frames wider than the limit",
         [](const QString& path, QByteArray avi) {
             Write(path, WithBitmapGeometry(avi, AviClip::kMaxSide * 8, 1, 1));
         }},
    };
    for (const BrokenFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("broken.avi"));
        c.make(path, clip);
        EXPECT_TRUE(AviClip::FromFile(path).IsEmpty());
    }
}

TEST(AviClipTest, StandardKindsAnimateAndNoneIsEmpty)
{
    EXPECT_TRUE(AviClip::Standard(CommonAviKind::None).IsEmpty());
    const CommonAviKind kinds[] = {
        CommonAviKind::FindFolder, CommonAviKind::FindFile,    CommonAviKind::FindComputer, CommonAviKind::CopyFiles,
        CommonAviKind::CopyFile,   CommonAviKind::RecycleFile, CommonAviKind::EmptyRecycle, CommonAviKind::DeleteFile,
    };
    for (CommonAviKind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        const AviClip clip = AviClip::Standard(kind);
        ASSERT_GE(clip.Frames().size(), 2);
        EXPECT_EQ(clip.Frames().first().size(), QSize(32, 32));
        EXPECT_NE(clip.Frames().at(0), clip.Frames().at(1));
    }
}

} // namespace
} // namespace rendo
