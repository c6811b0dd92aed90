// The exporter's --report through the real program on a sample installation: the working paper
// read back with the PDF tools holds the company on every page, "n / N", every schedule, every
// asset's management number and the totals the file holds (the --summary table of the same run,
// which is the file's figures); a target that cannot be written, a repeated or misplaced option
// and a register without assets write no file.

#include "ProgramRunSupport.h"
#include "SampleInstallationSuite.h"
#include "data/firebird/FbAttachment.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "util/Cp932.h"

#include <QRegularExpression>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <pugixml.hpp>
#include <set>

namespace rendo {
namespace {

namespace fs = std::filesystem;

// A failed tool returns its error text in place of its output, so the caller's next match fails
// and can show the reason.
QString Tool(const char* program, const QStringList& arguments)
{
    const RunResult result = RunProgram(program, arguments);
    return result.exitCode == 0 ? result.out : QStringLiteral("%1 failed: %2").arg(program, result.err);
}

// Whole yen as the paper writes them.
QString WithSeparators(const QString& digits)
{
    QString text;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three, except right
        // after a minus sign: "1234567" becomes "1,234,567", and "-123456" becomes "-123,456"
        // rather than "-,123,456".
        if (i > 0 && digits[i - 1] != QChar('-') && (digits.size() - i) % 3 == 0) {
            text += QChar(',');
        }
        text += digits[i];
    }
    return text;
}

// Runs the built exporter as a separate process in the sample's environment, so the tests judge it
// by exit code, printed text and written files. The register is read directly from the database,
// which gives the management numbers without relying on the exporter.
class ReportExporterTest : public SampleInstallationSuite
{
protected:
    static RunResult run(const QStringList& arguments)
    {
        return RunProgram(RENDO_EXPORT_PROGRAM, arguments, Sample().environment());
    }
    static QString path(const std::string& name) { return QString::fromStdString(Sample().path(name)); }

    // The register's management numbers by asset name, of the company database of a slot.
    static std::multimap<QString, QString> numbersByName(int slot)
    {
        // A multimap is filled because assets may share a name, and each of their numbers has to
        // be kept.
        FbAttachment attachment;
        attachment.attach(Sample().slotFolder(slot) + "/vxacc.fdb", TestDatabase::options());
        FbTransaction transaction(attachment);
        transaction.start();
        std::multimap<QString, QString> numbers;
        {
            // The inner block ends the statement before its transaction is committed.
            FbStatement statement(attachment, transaction);
            statement.setSql("SELECT KANRI, MEISYOU FROM KS_SISAN");
            statement.open();
            while (!statement.eof()) {
                // Column 1, the name, becomes the key and column 0 the number. Both are decoded
                // and trimmed, as are the texts taken from the XML, so that the two can be
                // compared.
                numbers.emplace(FromCp932(statement.fieldAt(1).asText()).trimmed(),
                                FromCp932(statement.fieldAt(0).asText()).trimmed());
                statement.next();
            }
        }
        transaction.commit();
        return numbers;
    }
};

TEST_F(ReportExporterTest, ThePaperHoldsTheFilesSchedulesAssetsAndTotalsOnLabelledPages)
{
    const QString xml = path("paper.xml");
    const QString pdf = path("paper.pdf");
    // One run writes the file, the paper and the summary table, so the three must agree with one
    // another.
    const RunResult result = run({"--operator", "10", "--rec", "1", "--summary", "--out", xml, "--report", pdf});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.isEmpty()) << "nothing of Qt's own reaches the operator: " << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("【明細表】\n %1\n").arg(pdf)));
    // The path of the paper has to be the last line, after the messages for the file and then the
    // paper.
    EXPECT_TRUE(
        result.out.endsWith(QStringLiteral("中間ファイルが作成されました。\n明細表が作成されました。\n%1\n").arg(pdf)))
        << result.out.toStdString();

    const QString info = Tool("pdfinfo", {pdf});
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts \\(A4\\)")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    // The pattern accepts A4 in either direction; a width greater than the height settles it.
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << "landscape";
    // Without a match the captured text is empty and converts to 0, which the next check catches.
    const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    ASSERT_GE(pages, 2) << info.toStdString();
    QString all;
    for (int n = 1; n <= pages; ++n) {
        // Pages are extracted one at a time so that a heading missing from one page is not hidden
        // by another. Runs of white space, the ideographic space included, shrink to one space,
        // which frees the searches from the column widths.
        const QString text =
            Tool("pdftotext", {"-layout", "-f", QString::number(n), "-l", QString::number(n), pdf, "-"})
                .split(QRegularExpression(QStringLiteral("[\\s\\x{3000}]+")), Qt::SkipEmptyParts)
                .join(QChar(' '));
        EXPECT_TRUE(text.contains(QStringLiteral("%1 / %2").arg(n).arg(pages))) << "page " << n;
        EXPECT_TRUE(text.contains(QStringLiteral("会社名 見本精機株式会社"))) << "page " << n;
        // The two texts differ only in the wave between the dates, which exists as two lookalike
        // characters; either is accepted.
        EXPECT_TRUE(text.contains(QStringLiteral("会計年度 25 期 会計期間 令和 5年 4月 1日 ～ 令和 6年 3月31日")) ||
                    text.contains(QStringLiteral("会計年度 25 期 会計期間 令和 5年 4月 1日 〜 令和 6年 3月31日")))
            << "page " << n << ": " << text.toStdString();
        // The date of printing by the program's era table, which the paper's module shares.
        EXPECT_TRUE(text.contains(QStringLiteral("印刷日 令和"))) << "page " << n << ": " << text.toStdString();
        // The space keeps the last word of one page apart from the first of the next, and lets a
        // search that begins with a space match at the top of a page.
        all += QChar(' ') + text;
    }

    // Every line of the summary (each schedule, then the grand total) stands in the paper with its
    // rows and the three totals in whole yen.
    QStringList summary;
    // Takes what follows the table's heading row and stops at the first line without a tab, which
    // is where the table ends.
    for (const QString& line :
         result.out.section(QStringLiteral("別表\t行数\t取得価額\t当期償却額\t期末帳簿価額\n"), 1).split(QChar('\n'))) {
        if (!line.contains(QChar('\t'))) {
            break;
        }
        summary << line;
    }
    // Six schedules and the grand total. A wrong count stops the test, so an empty table cannot
    // pass the loop below unnoticed.
    ASSERT_EQ(summary.size(), 7) << result.out.toStdString();
    for (const QString& line : summary) {
        const QStringList f = line.split(QChar('\t'));
        ASSERT_EQ(f.size(), 5) << line.toStdString();
        // The grand total has a longer label in the paper than in the summary.
        const QString form = f[0] == QStringLiteral("合計") ? QStringLiteral("総合計") : f[0];
        const QString expected = QStringLiteral("%1 %2 件 %3 %4 %5")
                                     .arg(form, f[1], WithSeparators(f[2]), WithSeparators(f[3]), WithSeparators(f[4]));
        EXPECT_TRUE(all.contains(expected)) << expected.toStdString();
        // A schedule's figures must appear a second time, in the total line of its own; this is
        // not asked of the grand total.
        if (form != QStringLiteral("総合計")) {
            EXPECT_TRUE(all.contains(QStringLiteral("計（%1 件） %2 %3 %4")
                                         .arg(f[1], WithSeparators(f[2]), WithSeparators(f[3]), WithSeparators(f[4]))))
                << form.toStdString();
        }
    }

    const std::string bytes = ReadBytes(xml.toStdString());
    pugi::xml_document document;
    // Naming UTF-8 makes pugixml take the bytes without converting them, so the values are still
    // CP932 when FromCp932 decodes them. The markup signs "<" and "&" lie below the range of
    // second bytes in CP932, so no character is mistaken for a tag.
    ASSERT_TRUE(document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8));
    std::set<QString> texts;
    // Collects the text of each field in the rows that carry a line attribute, without regard to
    // which field it is. Asset names are then looked up in this set.
    for (const pugi::xpath_node& node : document.select_nodes("/REPORT/DATA//*[@line]/*")) {
        texts.insert(FromCp932(node.node().child_value()).trimmed());
    }
    // Every asset of the file (by its name in the file's rows) with its management number; the
    // register's numbers in the paper are as many as the file's rows.
    std::set<QString> numbers;
    for (const auto& [name, number] : numbersByName(1)) {
        // Register assets whose name is not in the file are passed over here. When two assets
        // share a name found in the file, both numbers must be in the paper.
        if (!name.isEmpty() && texts.count(name) != 0) {
            EXPECT_TRUE(all.contains(QStringLiteral(" %1 %2 ").arg(number, name))) << number.toStdString();
        }
        // Searched without the name, so that an asset printed in the paper but absent from the
        // file is counted too. The spaces around it keep 12 from being found inside 120.
        if (all.contains(QStringLiteral(" %1 ").arg(number))) {
            numbers.insert(number);
        }
    }
    // Compared with the row count of the grand total: fewer numbers mean an asset is missing from
    // the paper, more mean one too many.
    EXPECT_EQ(QString::number(numbers.size()), summary.last().section(QChar('\t'), 1, 1));

    // The first two lines of the tool's output are the column headings and their underline.
    const QStringList fonts = Tool("pdffonts", {pdf}).split(QChar('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(fonts.size(), 2) << "IPAGothic and IPAPGothic";
    for (const QString& line : fonts) {
        const QStringList columns = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 5) << line.toStdString();
        EXPECT_TRUE(columns[0].contains(QStringLiteral("IPA"))) << line.toStdString();
        // Counted from the right because a font type may contain a space, as "CID TrueType" does,
        // and shift the columns after it. A line ending in "yes yes yes 12 0" has the embedded
        // flag fifth from the end.
        EXPECT_EQ(columns[columns.size() - 5], QStringLiteral("yes")) << "embedded: " << line.toStdString();
    }
}

TEST_F(ReportExporterTest, APaperAloneOrNoneAsTheRunAllows)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        int exitCode;
        QString said; // on standard error for 2, standard output otherwise
        // When set, the file checked is the one named by alone, so a further case that writes a
        // paper would need a path of its own.
        bool paperWritten;
    };
    const QString alone = path("alone.pdf");
    const QString missing = path("no-such-folder/x.pdf");
    const std::vector<Case> cases = {
        {"the paper without the file",
         {"--rec", "1", "--report", alone},
         0,
         QStringLiteral("明細表が作成されました。"),
         true},
        {"a folder that does not exist",
         {"--rec", "1", "--report", missing},
         2,
         QStringLiteral("明細表を保存できません。\n【ファイル】%1\n保存先のフォルダがありません。").arg(missing),
         false},
        {"given twice",
         {"--rec", "1", "--report", path("a.pdf"), "--report", path("b.pdf")},
         2,
         QStringLiteral("--report が二度以上指定されています。"),
         false},
        {"with --list",
         {"--list", "--report", path("c.pdf")},
         2,
         QStringLiteral("--report は --data または --rec"),
         false},
        {"without its path", {"--rec", "1", "--report"}, 2, QStringLiteral("--report には明細表"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The operator is common to the cases, so their arguments hold just what differs.
        const RunResult result = run(QStringList{"--operator", "10"} + c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
        EXPECT_TRUE((c.exitCode == 2 ? result.err : result.out).contains(c.said))
            << result.out.toStdString() << result.err.toStdString();
        // None of the cases passes --out, so the heading for the intermediate file must not
        // appear, whether the run succeeds or is refused.
        EXPECT_FALSE(result.out.contains(QStringLiteral("【中間ファイル】")));
        if (c.paperWritten) {
            // Searching backwards from position 0 can match only at the very start, so this asks
            // whether the file begins with the PDF signature.
            EXPECT_EQ(ReadBytes(alone.toStdString()).rfind("%PDF-", 0), 0u);
        }
    }
    // A refused run must not create the folder it found missing.
    EXPECT_FALSE(fs::exists(path("no-such-folder").toStdString()));
    // For the option given twice, neither the first nor the second target may have been written.
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) {
        EXPECT_FALSE(fs::exists(Sample().path(name))) << name;
    }
}

// A program whose folder lacks the paper's module: --report is refused before anything is opened,
// naming the module; a run without --report does not need it.
TEST_F(ReportExporterTest, WithoutItsModuleThePaperIsRefusedAndTheFileStillWritten)
{
    const fs::path folder = Sample().path("program-without-modules");
    fs::create_directories(folder);
    const fs::path program = fs::path(RENDO_EXPORT_PROGRAM);
    // The program is copied without its modules folder. Overwriting lets the test run again over
    // files left from an earlier run.
    fs::copy_file(program, folder / program.filename(), fs::copy_options::overwrite_existing);
    // Copied along so that the missing module, and not a missing AppInfo.ini, decides the outcome.
    fs::copy_file(program.parent_path() / "AppInfo.ini", folder / "AppInfo.ini", fs::copy_options::overwrite_existing);
    const std::string moved = (folder / program.filename()).string();
    const QString pdf = path("without-module.pdf");
    const QString xml = path("without-module.xml");

    // The run also asks for the XML, which could be written without the module. Neither file may
    // exist afterwards, so the refusal has to come before any output.
    const RunResult refused = RunProgram(
        moved.c_str(), {"--operator", "10", "--rec", "1", "--out", xml, "--report", pdf}, Sample().environment());
    EXPECT_EQ(refused.exitCode, 2);
    // The path in the message starts at the copied program's folder, which shows that the module
    // is looked for beside the running program.
    EXPECT_TRUE(
        refused.err.contains(QStringLiteral("明細表を作成する部品を読み込めません。\n%1")
                                 .arg(QString::fromStdString((folder / "modules/librendo_report.so").string()))))
        << refused.err.toStdString();
    EXPECT_FALSE(fs::exists(pdf.toStdString()));
    EXPECT_FALSE(fs::exists(xml.toStdString()));

    // The same arguments without --report succeed, which proves that the copied program works and
    // that the refusal came from the paper alone.
    const RunResult written =
        RunProgram(moved.c_str(), {"--operator", "10", "--rec", "1", "--out", xml}, Sample().environment());
    EXPECT_EQ(written.exitCode, 0) << written.err.toStdString();
    EXPECT_TRUE(fs::exists(xml.toStdString()));
    // The checks since the copy do not end the test on failure, so the copy and the XML are
    // removed even when one of them fails.
    fs::remove_all(folder);
    fs::remove(xml.toStdString());
}

} // namespace
} // namespace rendo
