#include "ui/ClipDecoderModule.h"
#include "ui/AviClip.h"
#include "ui/TxAnimeProgressDialog.h"
#include "ui/TxProgressForm.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rendo {
namespace {

// Every clip of this test program is decoded by the module the build lays beside the programs:
// the program itself runs from another folder. Named before main, so before any play.
const bool kModuleNamed = (ClipDecoderModule::UseFile(QStringLiteral(RENDO_CLIP_MODULE)), true);

const QString kClipPath = QStringLiteral(RENDO_PROGRESS_CLIP);

bool FfmpegMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libavcodec.so");
}

// What the first play of a fresh process found, one bit each.
enum PlayFinding
{
    kFfmpegBefore = 1,
    kNoWindow = 2,
    kAnimated = 4,
    kFfmpegAfter = 8,
};

// Plays the shipped clip in a progress dialog with the module of that file, and ends the
// process with its findings.
[[noreturn]] void PlayFirstClipAndExit(const QString& module)
{
    ClipDecoderModule::UseFile(module);
    int findings = FfmpegMapped() ? kFfmpegBefore : 0;
    {
        QWidget owner;
        owner.setGeometry(100, 100, 600, 400);
        owner.show();
        TxAnimeProgressDialog dialog;
        dialog.SetInfoLabel(QStringLiteral("データを読み込んでいます"));
        dialog.SetAviFile(kClipPath);
        dialog.Show(&owner);
        const TxProgressForm* form = dialog.Handle();
        if (form == nullptr || !form->isVisible() ||
            form->Label()->text() != QStringLiteral("データを読み込んでいます")) {
            findings |= kNoWindow;
        } else if (!form->Animation()->pixmap().isNull()) {
            findings |= kAnimated;
        }
        dialog.Close();
    }
    findings |= FfmpegMapped() ? kFfmpegAfter : 0;
    // At once: the findings are the exit status, and the application object lives on in this process.
    std::_Exit(findings);
}

TEST(ClipDecoderModuleTest, TheWizardLooksWhereTheBuildPutsTheModule)
{
    EXPECT_EQ(ClipDecoderModule::FileFor(QStringLiteral(RENDO_WIZARD_PROGRAM)), QStringLiteral(RENDO_CLIP_MODULE));
}

TEST(ClipDecoderModuleTest, FfmpegIsLoadedWhenTheFirstClipPlays)
{
    ASSERT_TRUE(kModuleNamed);
    // A fresh process each, where nothing has played yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PlayFirstClipAndExit(QStringLiteral(RENDO_CLIP_MODULE)),
                testing::ExitedWithCode(kAnimated | kFfmpegAfter), "");
}

// Without a usable module the dialog shows its text without animation, and says nothing.
TEST(ClipDecoderModuleTest, WithoutAUsableModuleTheDialogPlaysNoAnimation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notALibrary = dir.filePath(QString::fromLatin1(ClipDecoderModule::kFileName));
    QFile file(notALibrary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x7f"
               "ELF but nothing more");
    file.close();

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const QString& module : {dir.filePath(QStringLiteral("missing/librendo_clip.so")), notALibrary}) {
        SCOPED_TRACE(module.toStdString());
        EXPECT_EXIT(PlayFirstClipAndExit(module), testing::ExitedWithCode(0),
                    testing::Not(testing::ContainsRegex("rendo_clip|[Ee]rror|[Ww]arning|[Cc]annot")));
    }
    ClipDecoderModule missing(dir.filePath(QStringLiteral("missing/librendo_clip.so")));
    EXPECT_TRUE(AviClip::FromFile(kClipPath, missing).IsEmpty());
    EXPECT_FALSE(AviClip::FromFile(kClipPath).IsEmpty()) << "the shared module is another";
}

} // namespace
} // namespace rendo
