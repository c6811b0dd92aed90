// The exporter's --summary and its errors that name the asset, run as a process on a sample
// installation of its own (one test changes a register).

#include "ProgramRunSupport.h"
#include "SampleInstallationSuite.h"
#include "TestDatabase.h"
#include "WrittenFormFigures.h"
#include "data/firebird/FbAttachment.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "util/Cp932.h"

#include <QDir>
#include <QTemporaryDir>
#include <array>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <pugixml.hpp>

namespace rendo {
namespace {

namespace fs = std::filesystem;

// The forms' names in the summary, in the file's order.
const char* const kFormNames[] = {"定額法 (別表十六(一))",   "定率法 (別表十六(二))", "リース (別表十六(四))",
                                  "均等償却 (別表十六(六))", "少額 (別表十六(七))",   "一括償却 (別表十六(八))"};
// TableOf() compares whole lines with this text, so a changed column name or a space in place of a
// tab makes it find no table at all.
const QString kHeader = QStringLiteral("別表\t行数\t取得価額\t当期償却額\t期末帳簿価額");

// The table the run printed: from the header line to the total line.
QStringList TableOf(const QString& out)
{
    const QStringList lines = out.split(QChar('\n'));
    // A missing header gives -1, and the loop's start >= 0 test then leaves the table empty
    // instead of reading lines[-1].
    const qsizetype start = lines.indexOf(kHeader);
    QStringList table;
    for (qsizetype i = start; start >= 0 && i < lines.size(); ++i) {
        table << lines[i];
        // The total line is taken in before the loop stops. Without one, the rest of the output
        // lands in the table and the comparison with the file's table fails.
        if (lines[i].startsWith(QStringLiteral("合計\t"))) {
            break;
        }
    }
    return table;
}

// The table the file's items give, as the summary prints it.
QStringList TableOfFile(const std::string& path)
{
    pugi::xml_document document;
    // EXPECT rather than ASSERT, because ASSERT_* returns without a value and this function has to
    // return a list.
    EXPECT_TRUE(document.load_file(path.c_str()));
    QStringList table{kHeader};
    long long total[4] = {0, 0, 0, 0};
    // The index into this array also picks the name from kFormNames, so both must keep the same
    // order of forms.
    const std::array<WrittenFormFigures, 6> figures = ReadWrittenFigures(document);
    for (std::size_t kind = 0; kind < figures.size(); ++kind) {
        const WrittenFormFigures& form = figures[kind];
        // A form without rows gets no line, while the total is added regardless: a file with two
        // filled forms gives four lines.
        if (form.rows == 0) {
            continue;
        }
        // Same order as the columns after the name in kHeader; total[] is added up by the same
        // index.
        const long long sums[4] = {static_cast<long long>(form.rows), form.cost, form.depreciation, form.bookValueEnd};
        QStringList fields{QString::fromUtf8(kFormNames[kind])};
        for (int i = 0; i < 4; ++i) {
            fields << QString::number(sums[i]);
            total[i] += sums[i];
        }
        table << fields.join(QChar('\t'));
    }
    // Each arg() replaces the lowest-numbered marker still left, so the order of the calls is the
    // order of the columns.
    table << QStringLiteral("合計\t%1\t%2\t%3\t%4").arg(total[0]).arg(total[1]).arg(total[2]).arg(total[3]);
    return table;
}

// The tests export different data sets (--rec 1, 7 and 2), so the rows that two of them delete or
// update do not disturb the figures the first one compares.
class ExporterSummaryTest : public SampleInstallationSuite
{
protected:
    static RunResult run(const QStringList& arguments, const std::string& workingFolder = std::string())
    {
        return RunProgram(RENDO_EXPORT_PROGRAM, arguments, Sample().environment(), workingFolder);
    }
    static void execute(int slot, const std::string& sql, const std::function<void(FbStatement&)>& bind = {})
    {
        Sample().execute(slot, sql, bind);
    }
};

// The printed table is checked against sums worked out again from the written XML, then serves as
// the expected table for the run without --out.
TEST_F(ExporterSummaryTest, TheSummaryIsTheFilesFiguresWithOrWithoutTheFile)
{
    const std::string out = Sample().path("summary.xml");
    const RunResult withFile =
        run({"--operator", "10", "--rec", "1", "--summary", "--out", QString::fromStdString(out)});
    ASSERT_EQ(withFile.exitCode, 0) << withFile.err.toStdString();
    EXPECT_TRUE(withFile.err.isEmpty()) << withFile.err.toStdString();
    // Eight lines are the header, one for each of the six forms, and the total.
    const QStringList printed = TableOf(withFile.out);
    // The sample's register fills all six schedules.
    EXPECT_EQ(printed.size(), 8) << withFile.out.toStdString();
    EXPECT_EQ(printed, TableOfFile(out)) << withFile.out.toStdString();
    EXPECT_TRUE(withFile.out.endsWith(QStringLiteral("中間ファイルが作成されました。\n")));

    // Without --out: the same table, the data named, no file block and nothing written.
    QTemporaryDir working;
    ASSERT_TRUE(working.isValid());
    // Run in a fresh, empty folder, so that a file written there under a relative name would show.
    const RunResult alone = run({"--operator", "10", "--rec", "1", "--summary"}, working.path().toStdString());
    ASSERT_EQ(alone.exitCode, 0) << alone.err.toStdString();
    EXPECT_EQ(TableOf(alone.out), printed);
    EXPECT_TRUE(alone.out.contains(QStringLiteral(" 会社名        : 見本精機株式会社\n")));
    EXPECT_FALSE(alone.out.contains(QStringLiteral("【中間ファイル】")));
    EXPECT_FALSE(alone.out.contains(QStringLiteral("中間ファイルが作成されました。")));
    // Hidden is included so that a leftover whose name starts with a dot counts too.
    EXPECT_TRUE(QDir(working.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    // The summary belongs to one data set.
    const RunResult listed = run({"--operator", "10", "--list", "--summary"});
    EXPECT_EQ(listed.exitCode, 2);
    EXPECT_TRUE(
        listed.err.startsWith(QStringLiteral("--summary は --data または --rec と組み合わせて指定して下さい。\n")))
        << listed.err.toStdString();
}

TEST_F(ExporterSummaryTest, ADataSetWithoutAssetsGivesTheNoticeAfterAnEmptyTable)
{
    // With no assets no form has rows, so only the header and a total of zeros remain, and the
    // exit status is 1 rather than the 2 of a refusal.
    execute(7, "DELETE FROM KS_SISAN");
    const RunResult result = run({"--operator", "10", "--rec", "7", "--summary"});
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(TableOf(result.out), (QStringList{kHeader, QStringLiteral("合計\t0\t0\t0\t0")}))
        << result.out.toStdString();
    EXPECT_TRUE(result.out.endsWith(QStringLiteral("対象の減価償却資産が登録されていません。\n")))
        << result.out.toStdString();
}

TEST_F(ExporterSummaryTest, AnAssetWithoutAnAcquisitionDateIsNamed)
{
    // Slot 2's first straight-line asset loses its date.
    execute(2, "UPDATE KS_SISAN SET SYUTODATE=NULL WHERE REC=(SELECT FIRST 1 REC FROM KS_SISAN WHERE GSHOUHOU=1 "
               "ORDER BY KANRI, REC)");
    // Finds the asset by the date just cleared, so it must run second. The name is bound as a
    // parameter because it goes in as CP932 bytes, not as the UTF-8 of the source.
    execute(2, "UPDATE KS_SISAN SET KANRI='A-001', MEISYOU=:MEISYOU WHERE SYUTODATE IS NULL AND GSHOUHOU=1",
            [](FbStatement& sql) { sql.param("MEISYOU").setText(ToCp932(QStringLiteral("営業車"))); });
    // Message and asset are matched as one text, so the asset's line must follow the message
    // directly.
    const QString named = QStringLiteral("取得年月が設定されていません。\n管理番号 A-001 「営業車」\n");
    const std::string out = Sample().path("undated.xml");
    const struct
    {
        const char* what;
        QStringList arguments;
    } cases[] = {
        {"export", {"--operator", "10", "--rec", "2", "--out", QString::fromStdString(out)}},
        {"summary", {"--operator", "10", "--rec", "2", "--summary"}},
        {"summary and export", {"--operator", "10", "--rec", "2", "--summary", "--out", QString::fromStdString(out)}},
    };
    for (const auto& c : cases) {
        const RunResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.what;
        EXPECT_TRUE(result.err.contains(named)) << c.what << ": " << result.err.toStdString();
        // Unlike an empty register, an undated asset ends the run before even the header is
        // printed.
        EXPECT_FALSE(result.out.contains(kHeader)) << c.what;
        // Two cases share this path, so a file left by the first would also fail the later ones.
        EXPECT_FALSE(fs::exists(out)) << c.what;
    }
}

} // namespace
} // namespace rendo
