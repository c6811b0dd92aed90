/*
 * Draws the schedules of a review into a PDF and puts it at the chosen path in one step.
 * WriteWorkingPaper checks the application and fonts, resolves the target and opens the
 * AtomicFileWriter; DrawPages then paints through QPdfWriter, whose bytes pass through an
 * AtomicWriterDevice into the scratch file. The order at the end matters: the PDF writer goes, the
 * device is flushed, and then the writer commits. A return before the commit gives the file up and
 * leaves the reason in errorText.
 */
#include "WorkingPaper.h"

#include "AtomicWriterDevice.h"
#include "WorkingPaperPages.h"
#include "WorkingPaperPainter.h"
#include "export/ScheduleReview.h"
#include "export/TXmlSaveDoc.h"
#include "export/XmlSaveError.h"
#include "util/AtomicFileWriter.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <cerrno>

namespace rendo {
namespace {

// Dots per inch, given to both the PDF writer and the page painter; the two must agree, because
// the page rectangle is measured in these dots.
constexpr int kResolution = 300;

// What went wrong, by the errno of the failed step, in words an operator can act on.
QString FailureText(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("保存先のフォルダがありません。\r保存先のフォルダを確かめて下さい。");
    case EACCES:
    case EPERM:
        return QStringLiteral("保存先のフォルダに書き込む権限がありません。\r書き込めるフォルダを指定して下さい。");
    case EROFS:
        return QStringLiteral("保存先は読み取り専用です。\r書き込めるフォルダを指定して下さい。");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("保存先の空き容量が足りません。\r空き容量を確保してから保存し直して下さい。");
    case EISDIR:
        return QStringLiteral("保存先に同じ名前のフォルダがあります。\r別のファイル名を指定して下さい。");
    case ENAMETOOLONG:
        return QStringLiteral("ファイル名が長すぎます。\r短いファイル名を指定して下さい。");
    default:
        return QStringLiteral("ファイルを書き込めませんでした（エラー番号 %1）。\r保存先を確かめて下さい。").arg(error);
    }
}

QString Failed(const QString& path, const QString& reason)
{
    // Both values go into one arg call, so a "%2" inside a file name is not taken for the place of
    // the reason. The absolute path shows the folder even when a relative path was given.
    return QStringLiteral("明細表を保存できません。\r【ファイル】%1\r%2")
        .arg(QFileInfo(path).absoluteFilePath(), reason);
}

// The body lines of the schedules, one entry per schedule 1..6.
std::vector<std::size_t> RowsOfSchedules(const ScheduleReview& review)
{
    std::vector<std::size_t> rows;
    // Schedules count from 1, the list from 0: schedule 1 is at index 0. A schedule without assets
    // keeps its place with 0.
    for (int kind = 1; kind <= 6; ++kind) {
        rows.push_back(review.Assets(kind).size());
    }
    return rows;
}

// Draws every page into the device; false when stopped.
bool DrawPages(QPdfWriter& pdf, const ScheduleReview& review, const TWorkingPaperHeader& header,
               const std::function<void(int, int)>& progress, const ExportStopCheck& stop)
{
    QPainter painter;
    if (!painter.begin(&pdf)) {
        return false;
    }
    WorkingPaperPainter paper(painter, review, header, kResolution, QRectF(0, 0, pdf.width(), pdf.height()));
    // The painter must exist first, since it tells how many lines fit a page. The page count is
    // then known before the first page is drawn, which "n / N" needs.
    const WorkingPaperPages pages(RowsOfSchedules(review), paper.LinesPerPage());
    const int total = static_cast<int>(pages.PageCount());
    for (std::size_t i = 0; i < pages.PageCount(); ++i) {
        // The PDF writer begins with an open page, so three pages need two calls; one before the
        // first would leave a blank sheet.
        if (i > 0) {
            pdf.newPage();
        }
        paper.DrawPage(i, pages.PageCount(), pages.Page(i));
        if (progress) {
            progress(static_cast<int>(i) + 1, total);
        }
        // Asked after the last page too, so a stop at that moment still abandons the finished
        // drawing.
        if (stop && stop()) {
            painter.end();
            return false;
        }
    }
    return painter.end();
}

} // namespace

bool WriteWorkingPaper(const ScheduleReview& review, const TWorkingPaperHeader& header, const QString& path,
                       QString& errorText, const std::function<void(int done, int total)>& progress,
                       const ExportStopCheck& stop)
{
    errorText.clear();
    // The cast also fails for a plain QCoreApplication or none at all; the font database below can
    // only be used with a GUI application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        errorText = Failed(path, QStringLiteral("フォントを使う準備ができていません。"));
        return false;
    }
    // Without them the paper would be drawn in a font without Japanese glyphs.
    const QStringList families = QFontDatabase::families();
    if (!families.contains(QStringLiteral("IPAPGothic")) || !families.contains(QStringLiteral("IPAGothic"))) {
        errorText = Failed(path, QStringLiteral("日本語のフォント（IPAGothic、IPAPGothic）が見つかりません。\r"
                                                "パッケージ fonts-ipafont-gothic を導入して下さい。"));
        return false;
    }
    // Links in the path are followed or refused by the rule every file of the program is saved by.
    std::string target;
    try {
        target = TXmlSaveDoc::ResolveSaveTarget(QFile::encodeName(path).toStdString());
    } catch (const XmlSaveError& error) {
        // This exception brings a complete message for the operator, so it is not wrapped by
        // Failed.
        errorText = error.text();
        return false;
    }
    AtomicFileWriter writer(target, FileModeRule::keepOrCreate(0666));
    AtomicFileWriter::removeLeftovers(target);
    if (const AtomicFileWriter::Result opened = writer.open(); !opened.ok()) {
        errorText = Failed(path, FailureText(opened.error));
        return false;
    }
    AtomicWriterDevice device(writer);
    device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    bool stopped = false;
    {
        // The block ends the PDF writer's life before the flush below, so no PDF bytes can arrive
        // once the buffer has been emptied.
        QPdfWriter pdf(&device);
        pdf.setResolution(kResolution);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 10, 12, 10),
                                      QPageLayout::Millimeter));
        pdf.setCreator(QStringLiteral("mirabos-rendo"));
        pdf.setTitle(QStringLiteral("減価償却資産明細表 %1 %2").arg(header.Company, header.FiscalYear));
        stopped = !DrawPages(pdf, review, header, progress, stop);
    }
    // DrawPages gives the same false for a stop and for a drawing failure, so stop is asked again
    // to choose the message. It must therefore keep answering true once it has done so.
    if (stopped) {
        // The writer goes without commit: the scratch file goes with it.
        errorText = stop && stop() ? QStringLiteral("明細表の作成を中断しました。")
                                   : Failed(path, QStringLiteral("ページを描画できませんでした。"));
        return false;
    }
    // Up to 64 KiB may still wait in the device. A write that failed while the pages were drawn is
    // also reported here, because the device keeps its first failure.
    if (!device.flushBuffer()) {
        errorText = Failed(path, FailureText(device.failure().error));
        return false;
    }
    device.close();
    const AtomicFileWriter::Result committed = writer.commit();
    if (!committed.replaced()) {
        errorText = Failed(path, FailureText(committed.error));
        return false;
    }
    return true;
}

} // namespace rendo
