// The intermediate file of a fixture company data set, compared byte for byte with files whose
// values were worked out by hand from the schedule rules (tests/main/golden/README.md shows the
// working). The fixture covers every schedule and the cases of each; it is read under the three
// rounding modes of depreciation amounts, which change only the lump-sum share.

#include "SharedSettingsGuard.h"
#include "TestDatabase.h"
#include "calendar/EraTable.h"
#include "data/AccInfo.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "export/THojinZeiGenkaDataExport.h"
#include "export/TXmlSaveDoc.h"
#include "platform/MachineLayout.h"
#include "shell/DataSetOpening.h"
#include "util/Cp932.h"
#include "util/RecordingMessageService.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sstream>

namespace rendo {
namespace {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        end = end == std::string::npos ? bytes.size() : end + 1;
        lines.push_back(bytes.substr(start, end - start));
        start = end;
    }
    return lines;
}

// A line of the file for people: UTF-8, its line end shown when asked for (a difference may
// lie there).
std::string Readable(const std::string& line, bool showEnd)
{
    std::string out;
    for (const char c : FromCp932(line).toStdString()) {
        if (c == '\r' || c == '\n') {
            if (showEnd) {
                out += c == '\r' ? "\\r" : "\\n";
            }
            continue;
        }
        out += c;
    }
    return out;
}

// Empty when equal; else the first differing line of both, with the form and row it lies in.
std::string FirstDifference(const std::string& actual, const std::string& expected)
{
    if (actual == expected) {
        return {};
    }
    const std::vector<std::string> got = Lines(actual);
    const std::vector<std::string> want = Lines(expected);
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) {
        ++i;
    }
    std::string form;
    std::string row;
    for (std::size_t j = 0; j < i && j < want.size(); ++j) {
        if (want[j].rfind("<HJK", 0) == 0) {
            form = want[j];
            row.clear();
        } else if (want[j].find(" line=\"") != std::string::npos || want[j].rfind("<LEASE_OTHER>", 0) == 0 ||
                   want[j].rfind("<IKKATU_TOUKI>", 0) == 0) {
            row = want[j];
        }
    }
    std::ostringstream text;
    text << "first difference at line " << (i + 1);
    if (!form.empty()) {
        text << " in " << Readable(form, false) << ' ' << Readable(row, false);
    }
    text << "\n  expected: " << (i < want.size() ? Readable(want[i], true) : std::string("(end of file)"))
         << "\n  written:  " << (i < got.size() ? Readable(got[i], true) : std::string("(end of file)"));
    return text.str();
}

class GoldenFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetEraTable({});
        m_savedInfo = AccInfo();
        ASSERT_TRUE(m_dir.isValid());
        Shared().TempFolder = m_dir.path().toStdString();
        QString error;
        m_layout = MachineLayout::underRoot(m_dir.path().toStdString(), &error);
        ASSERT_TRUE(m_layout) << error.toStdString();
        // The accounting product's entries as the sample installation registers them.
        const std::string product = ToCp932(QStringLiteral("Quendra財務"));
        std::string registry;
        for (const char* const entry : {"14]\r\nVersion=14.2.0", "15]\r\nVersion=15.0.3"}) {
            registry += std::string("[SOFTWARE\\Stelko\\QuendraZaimu") + entry + "\r\nProduct=" + product + "\r\n";
        }
        WriteBytes(m_layout->registryFile(), registry);
    }
    void TearDown() override
    {
        DM().IBDatabaseDAT.detach();
        AccInfo() = m_savedInfo;
        m_settings.restore();
        ClearEraTable();
    }

    // A fresh fixture data set with its rounding mode, opened as the company database.
    void openFixture(int roundingMode)
    {
        const std::string schema = RENDO_SCHEMA_DIR;
        const std::string fileName = "fixture" + std::to_string(roundingMode) + ".fdb";
        const std::string path =
            m_db.create(fileName, schema + "/company.sql", std::string(RENDO_GOLDEN_DIR) + "/fixture-company.sql");
        {
            FbAttachment attachment = m_db.attach(fileName);
            FbTransaction transaction(attachment);
            transaction.start();
            {
                FbStatement sql(attachment, transaction);
                sql.setSql("UPDATE ACCDEF1 SET SDAI_HASUU1 = :MODE");
                sql.param("MODE").setInteger(roundingMode);
                sql.execute();
            }
            transaction.commit();
        }
        DM().IBDatabaseDAT.detach();
        DM().IBDatabaseDAT.attach(path, TestDatabase::options());
    }

    // The file of the export run on the open data set, as its bytes.
    std::string exportRun(const std::string& fileName)
    {
        const TProductKeys keys{"SOFTWARE\\Stelko", "QuendraZaimu", "QuendraZaimu"};
        THojinZeiGenkaDataExport descriptor("/opt/rendo/bin/mirabos-rendo", 0, "", keys, TLinkKind(), *m_layout);
        descriptor.setWritesLinkSettings(false);
        FillRunValues(descriptor);
        const std::string path = m_dir.path().toStdString() + "/" + fileName;
        TXmlSaveDoc document(path, "1.0", "Shift_JIS");
        descriptor.SetSystemNode(document);
        descriptor.SetBasicNode(document);
        descriptor.WriteData(document);
        document.Save();
        return ReadBytes(path);
    }

    TestDatabase m_db;
    ScopedDataModule m_module;
    RecordingMessageService m_messages;
    QTemporaryDir m_dir;
    std::optional<MachineLayout> m_layout;
    TAccInfoRec m_savedInfo;
    SharedSettingsGuard m_settings;
};

TEST_F(GoldenFileTest, FixtureFileMatchesTheHandWorkedFileUnderEachRoundingMode)
{
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE("rounding mode " + std::to_string(mode));
        openFixture(mode);
        ASSERT_TRUE(fnGetAccInfo());
        ASSERT_EQ(AccInfo().SdaiHasuu1, mode);
        const std::string name = "fixture-expected-mode" + std::to_string(mode) + ".xml";
        const std::string expected = ReadBytes(std::string(RENDO_GOLDEN_DIR) + "/" + name);
        ASSERT_FALSE(expected.empty()) << name;
        const std::string written = exportRun("mode" + std::to_string(mode) + ".xml");
        const std::string difference = FirstDifference(written, expected);
        EXPECT_TRUE(difference.empty()) << name << ": " << difference;
        EXPECT_TRUE(m_messages.shown().empty());
    }
}

} // namespace
} // namespace rendo
