// The headless exporter on the sample's full register with its fiscal year cut to seven months (1 April to
// 31 October 2023), as after a moved year end: the written depreciation schedules against the file of the
// twelve-month year (tests/main/golden/demo-slot1.xml), item by item.

#include "ProgramRunSupport.h"
#include "SampleInstallation.h"
#include "TestDatabase.h"
#include "calendar/DateCalc.h"
#include "data/firebird/FbAttachment.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "util/Cp932.h"

#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <pugixml.hpp>
#include <set>
#include <string>

namespace rendo {
namespace {

void Change(const std::string& database, const std::string& sql, const std::function<void(FbStatement&)>& bind)
{
    FbAttachment attachment;
    attachment.attach(database, TestDatabase::options());
    FbTransaction transaction(attachment);
    transaction.start();
    {
        FbStatement statement(attachment, transaction);
        statement.setSql(sql);
        bind(statement);
        statement.execute();
    }
    transaction.commit();
}

// "asset name: item twelve-month value -> written value" for every item of the schedule's rows that differs,
// the name in UTF-8 without its padding.
std::set<std::string> Differences(const pugi::xml_node& fullYear, const pugi::xml_node& shortYear,
                                  const std::string& row, const std::string& nameItem)
{
    std::set<std::string> differences;
    pugi::xml_node written = shortYear.child(row.c_str());
    for (pugi::xml_node expected = fullYear.child(row.c_str()); expected;
         expected = expected.next_sibling(row.c_str()), written = written.next_sibling(row.c_str())) {
        if (!written) {
            differences.insert("row missing");
            break;
        }
        const std::string name = FromCp932(expected.child_value(nameItem.c_str())).trimmed().toStdString();
        for (const pugi::xml_node item : expected.children()) {
            const std::string was = item.child_value();
            const std::string now = written.child_value(item.name());
            if (was != now) {
                differences.insert(name + ": " + std::string(item.name()).substr(row.size() + 1) + " " + was + " -> " +
                                   now);
            }
        }
    }
    return differences;
}

TEST(ShortYearExportTest, ASevenMonthYearProratesTheRevisedRatesAndNothingTakenFromTheRegister)
{
    SampleInstallation sample;
    const RunResult demo = sample.build();
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    const std::string company = sample.slotFolder(1) + "/vxacc.fdb";
    Change(company, "UPDATE ACCDEF1 SET KIMATU = :KIMATU",
           [](FbStatement& sql) { sql.param("KIMATU").setDate(EncodeDate(2023, 10, 31)); });
    // The grinder (life 10, 200 %, guarantee amount 163,800) with a base of 1,000,000 at a stored rate
    // prorated for the seven months, 0.200 × 7 / 12: its 117,000 before adjustment falls short of the
    // guarantee amount, but 200,000 at the full rate does not, so it keeps its rate.
    Change(company, "UPDATE KS_SISAN SET KISOKIN = 1000000, SYOURITU = 0.117 WHERE MEISYOU = :NAME",
           [](FbStatement& sql) { sql.param("NAME").setText(ToCp932(QStringLiteral("研磨機"))); });

    const std::string out = sample.path("short-year.xml");
    const RunResult run =
        RunProgram(RENDO_EXPORT_PROGRAM, {"--operator", "10", "--rec", "1", "--out", QString::fromStdString(out)},
                   sample.environment());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    pugi::xml_document written;
    ASSERT_TRUE(written.load_file(out.c_str(), pugi::parse_default, pugi::encoding_utf8));
    pugi::xml_document golden;
    const std::string goldenFile = std::string(RENDO_GOLDEN_DIR) + "/demo-slot1.xml";
    ASSERT_TRUE(golden.load_file(goldenFile.c_str(), pugi::parse_default, pugi::encoding_utf8)) << goldenFile;
    const pugi::xml_node fullData = golden.child("REPORT").child("DATA");
    const pugi::xml_node shortData = written.child("REPORT").child("DATA");

    // Declining balance: the revised rate × 7 / 12 rounded up at the third place (0.200 → 0.11667,
    // 0.250 → 0.14583, 0.143 → 0.08342, 0.334 → 0.19483, 0.167 → 0.09742); the guarantee rates and
    // amounts stay; 0550 holds the year's accounting months.
    const std::set<std::string> teiritu = {
        "旧型プレス機: 0550 12 -> 7",
        "印刷機: 0550 12 -> 7",
        "旧複合機: 0550 12 -> 7",
        "包装機: 0550 12 -> 7",
        "包装機: 3000 0.200 -> 0.117",
        "自動検査装置: 0550 12 -> 7",
        "自動検査装置: 3000 0.250 -> 0.146",
        "梱包機: 0550 12 -> 7",
        "梱包機: 3000 0.250 -> 0.146",
        "配送用トラック: 0550 12 -> 7",
        "配送用トラック: 3000 0.250 -> 0.146",
        "溶接ロボット: 0550 12 -> 7",
        "溶接ロボット: 3000 0.143 -> 0.084",
        "サーバー機器: 0550 12 -> 7",
        "サーバー機器: 3000 0.334 -> 0.195",
        "研磨機: 0550 12 -> 7",
        "研磨機: 1800 1766666 -> 1000000",
        "研磨機: 2500 0.200 -> 0.117",
        "研磨機: 2600 353333 -> 117000",
        "パソコン: 0550 12 -> 7",
        "射出成形機: 0550 12 -> 7",
        "射出成形機: 3000 0.167 -> 0.098",
    };
    EXPECT_EQ(Differences(fullData.child("HJK160219"), shortData.child("HJK160219"), "TEIRITU_MEISAI_19",
                          "TEIRITU_MEISAI_19_0300"),
              teiritu);

    // Straight line writes the register's rates: only the months change, in every row.
    const pugi::xml_node teigaku = fullData.child("HJK160119");
    const std::set<std::string> differences =
        Differences(teigaku, shortData.child("HJK160119"), "TEIGAKU_MEISAI_19", "TEIGAKU_MEISAI_19_0300");
    EXPECT_EQ(differences.size(), static_cast<std::size_t>(std::distance(teigaku.children("TEIGAKU_MEISAI_19").begin(),
                                                                         teigaku.children("TEIGAKU_MEISAI_19").end())));
    for (const std::string& difference : differences) {
        EXPECT_NE(difference.find(": 0550 12 -> 7"), std::string::npos) << difference;
    }
}

} // namespace
} // namespace rendo
