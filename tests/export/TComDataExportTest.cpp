/*
 * Checks the descriptor of a link run: the names and folders it reports, the SYSTEM and BASIC
 * nodes it writes, and the link settings it carries from one run to the next. Each fixture test
 * works under a temporary root with a made-up registry file. make() builds a descriptor there,
 * Run() holds the values of the run, and saveDocument() turns them into a file that is compared as
 * bytes or parsed again. Settings are in Run() once the descriptor exists and go back to the ini
 * file when it is destroyed, so tests of the written settings end its scope before they read the
 * file.
 */
#include "export/TComDataExport.h"

#include "ExportTestSupport.h"
#include "SharedSettingsGuard.h"
#include "data/SharedSettings.h"
#include "export/EDataExportError.h"
#include "export/ProductRegistry.h"
#include "export/TXmlSaveDoc.h"
#include "util/Cp932.h"
#include "util/IniFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <pugixml.hpp>

namespace rendo {
namespace {

using testing::folderEntries;
using testing::readBytes;
using testing::runInChild;
using testing::writeBytes;

// Literals here are Unicode, while names in the registry, the ini file and the XML are CP932
// bytes; an expected value has to pass through this before it is compared.
std::string sjis(const QString& text)
{
    return ToCp932(text);
}

// Keeps the base class's constructors and reduces the data part to an empty DATA node directly
// under REPORT, so a saved document shows what the base class writes and needs no register.
class TestExport : public TComDataExport
{
public:
    using TComDataExport::TComDataExport;
    void WriteData(TXmlSaveDoc& document) override { document.AddNode({}, "DATA"); }
};

// The registry file is rebuilt in SetUp for every test, so a test may overwrite or remove it.
// Tests that need remembered link settings write the ini file themselves, since SetUp leaves none
// behind.
class TComDataExportTest : public ::testing::Test
{
protected:
    // The assertions here are fatal: if the folder or the layout is missing, googletest skips the
    // test body, which dereferences m_layout without asking again.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path().toStdString();
        QString error;
        m_layout = MachineLayout::underRoot(m_root, &error);
        ASSERT_TRUE(m_layout.has_value()) << error.toStdString();
        std::filesystem::create_directory(m_root + "/tmp");
        // Shared() outlives this fixture, so the change is visible to whatever runs later in the
        // same process until TearDown puts the settings back.
        Shared().TempFolder = m_root + "/tmp";
        // Sub-keys of two majors; of the two that match 15 the one listed last counts.
        writeBytes(m_layout->registryFile(), "[SOFTWARE\\Stelko\\QuendraZaimu14]\r\n"
                                             "Product=" +
                                                 sjis(QStringLiteral("Quendra財務 旧")) +
                                                 "\r\n"
                                                 "Version=14.9.9\r\n"
                                                 "[SOFTWARE\\Stelko\\QUENDRAZAIMU15]\r\n"
                                                 "Product=old\r\n"
                                                 "Type=first\r\n"
                                                 "Version=15.0.0\r\n"
                                                 "[SOFTWARE\\Stelko\\QuendraZaimu15 Client]\r\n"
                                                 "Product=" +
                                                 sjis(QStringLiteral("Quendra財務")) +
                                                 "\r\n"
                                                 "Version=15.0.1\r\n"
                                                 "[SOFTWARE\\Stelko\\QuendraSuitocho15]\r\n"
                                                 "Product=other\r\n"
                                                 "Version=9.9.9\r\n");
    }
    // Without this the next test in the process would be left with a TempFolder inside a directory
    // that m_dir deletes together with the fixture.
    void TearDown() override { m_settings.restore(); }

    // Returns a pointer because the moment of destruction matters: that is when the link settings
    // are written. A caller parameter of 0 stands for a start by the user, other values for a
    // launch by another program. The default kind is GC_G with prefix RC25, whose settings live in
    // the section GROUPTSUSAN_G.
    std::unique_ptr<TestExport> make(int callerParameter, const std::string& exportFile = {},
                                     const TLinkKind& kind = TLinkKind())
    {
        return std::make_unique<TestExport>("/opt/rendo/bin/mirabos-rendo", callerParameter, exportFile, m_keys, kind,
                                            *m_layout);
    }
    // Spelled out here instead of being asked from a descriptor, so a test can prepare the file
    // before one exists and can check LinkSettingsFile() against an independent value.
    std::string settingsFile() const { return m_root + "/ProgramData/QuendraZaimu/ini/Mirabos.ini"; }

    // SYSTEM, BASIC and DATA of a descriptor, saved and read back.
    std::string saveDocument(const TComDataExport& exporter, TestExport* data, const std::string& name)
    {
        // The calls follow the order in which the nodes must stand in the file: SYSTEM, BASIC,
        // then DATA. A null data leaves DATA out. The path is returned only after Save(), so
        // callers can read the file at once.
        const std::string path = m_root + "/" + name;
        TXmlSaveDoc doc(path, "1.0", "Shift_JIS");
        exporter.SetSystemNode(doc);
        exporter.SetBasicNode(doc);
        if (data != nullptr) {
            data->WriteData(doc);
        }
        doc.Save();
        return path;
    }

    // Declared first and therefore destroyed last: the directory is removed after the other
    // members are gone.
    QTemporaryDir m_dir;
    std::string m_root;
    std::optional<MachineLayout> m_layout;
    SharedSettingsGuard m_settings;
    const TProductKeys m_keys{"SOFTWARE\\Stelko", "QuendraZaimu", "QuendraZaimu"};
};

TEST_F(TComDataExportTest, DescribesThisLinkProgram)
{
    const auto exporter = make(0);
    // Name and folder both come from the program path given in make(): the part after the last
    // slash in upper case, and the part before it.
    EXPECT_EQ(exporter->ProgramFileName(), "MIRABOS-RENDO");
    EXPECT_EQ(exporter->ProgramFolder(), "/opt/rendo/bin");
    EXPECT_EQ(exporter->DataFolder(), m_root + "/ProgramData/QuendraZaimu");
    EXPECT_EQ(exporter->SettingsFolder(), m_root + "/ProgramData/QuendraZaimu/ini");
    // SetUp itself creates only tmp under the root, so this checks that the settings folder is
    // there as soon as a descriptor is, before any settings are saved.
    EXPECT_TRUE(std::filesystem::is_directory(exporter->SettingsFolder()));
    EXPECT_EQ(exporter->LinkSettingsFile(), settingsFile());
    // Both the "QUENDRAZAIMU15" and the "QuendraZaimu15 Client" sub-key match here. The later one
    // supplies product and version, hence 15.0.1 and not the 15.0.0 of the first.
    EXPECT_EQ(exporter->ProductName(), sjis(QStringLiteral("Quendra財務")));
    EXPECT_EQ(exporter->ProductVersion(), "15.0.1");
    EXPECT_EQ(exporter->RequiredVersion(), "15.0.0");
    EXPECT_EQ(exporter->Title(),
              QStringLiteral("グループ通算のミラボス（令和04年度版 以降） from Quendra財務（減価償却）"));
    EXPECT_EQ(exporter->TargetProduct(), QStringLiteral("グループ通算のミラボス（減価償却）"));
    EXPECT_EQ(exporter->KindCode(), "GC_G");
    EXPECT_EQ(exporter->BusinessPrefix(), "RC25");
    EXPECT_EQ(exporter->SelectionParameterStyle(), 1);
    // From here on the values of a run that nobody has filled in yet: there is no settings file,
    // so the company name is empty as well.
    EXPECT_EQ(exporter->Run().ClosingDay, 99);
    EXPECT_EQ(exporter->Run().FiscalYearNumber, 0);
    EXPECT_TRUE(exporter->Run().CompanyName.empty());
}

TEST_F(TComDataExportTest, SelectionParameterStyleFollowsTheKindCode)
{
    // ST and ST_G share style 2 and SY has 0, while HJ and RC_G give 1, the same as the default
    // kind GC_G above. The business prefix stays the same throughout, so the differences come from
    // the kind code alone.
    const std::vector<std::pair<std::string, int>> cases = {{"ST", 2}, {"ST_G", 2}, {"SY", 0}, {"HJ", 1}, {"RC_G", 1}};
    for (const auto& [kindCode, style] : cases) {
        EXPECT_EQ(make(1, {}, TLinkKind{kindCode, "RC25"})->SelectionParameterStyle(), style) << kindCode;
    }
}

TEST_F(TComDataExportTest, WritesSystemAndBasicOfThisProgram)
{
    const auto exporter = make(3, "/x/out.xml");
    exporter->Run().CompanyName = "A&B<C";
    exporter->Run().PeriodStart = EncodeDate(2023, 4, 1);
    exporter->Run().PeriodEnd = EncodeDate(2024, 3, 31);
    EXPECT_EQ(exporter->FunctionId(), 3);
    const std::string path = saveDocument(*exporter, exporter.get(), "rc25.xml");
    // The whole file is compared, which also fixes what a parser would not notice: CRLF line ends,
    // no indentation, the order of the elements, and an empty node written as an opening and a
    // closing tag on two lines. Dates appear as eight digits, so 1 April 2023 becomes 20230401.
    // The registry version 15.0.1 is written twice, as CONNECTEDPROGRAMVER and as PROGRAMVER.
    EXPECT_EQ(readBytes(path), "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
                               "<REPORT>\r\n"
                               "<SYSTEM>\r\n"
                               "<GYOUMUPREFIX>RC25</GYOUMUPREFIX>\r\n"
                               "<VERSION>1</VERSION>\r\n"
                               "<FUNCTIONID>3</FUNCTIONID>\r\n"
                               "<CONNECTEDPROGRAMVER>15.0.1</CONNECTEDPROGRAMVER>\r\n"
                               "<PROGRAMNAME>" +
                                   sjis(QStringLiteral("Quendra財務")) +
                                   "</PROGRAMNAME>\r\n"
                                   "<PROGRAMVER>15.0.1</PROGRAMVER>\r\n"
                                   "</SYSTEM>\r\n"
                                   "<BASIC>\r\n"
                                   "<KOMONSAKINAME>A&amp;amp;B&amp;lt;C</KOMONSAKINAME>\r\n"
                                   "<JIGYOUNENDOFROM>20230401</JIGYOUNENDOFROM>\r\n"
                                   "<JIGYOUNENDOTO>20240331</JIGYOUNENDOTO>\r\n"
                                   "<PATTERN>\r\n"
                                   "<BS>\r\n"
                                   "<CA>\r\n"
                                   "<Doubtful>A2</Doubtful>\r\n"
                                   "</CA>\r\n"
                                   "<PPE>\r\n"
                                   "<DepImp>B6</DepImp>\r\n"
                                   "</PPE>\r\n"
                                   "<IOA>\r\n"
                                   "<Doubtful>C2</Doubtful>\r\n"
                                   "<DepImp>D6</DepImp>\r\n"
                                   "</IOA>\r\n"
                                   "</BS>\r\n"
                                   "<PL>\r\n"
                                   "<Sales>E3</Sales>\r\n"
                                   "<Cos>F1</Cos>\r\n"
                                   "<Sga>G1</Sga>\r\n"
                                   "</PL>\r\n"
                                   "</PATTERN>\r\n"
                                   "</BASIC>\r\n"
                                   "<DATA>\r\n"
                                   "</DATA>\r\n"
                                   "</REPORT>\r\n");
}

TEST_F(TComDataExportTest, CompanyNamesReachTheFileAsTheirBytes)
{
    // "㈱" is an NEC extension; "ソ" ends in a backslash byte.
    const std::string name = sjis(QStringLiteral("㈱ソフト工房"));
    // Makes sure the conversion really gave the two special characters, 87 8A and 83 5C. With
    // other bytes the comparisons below could pass without testing a backslash byte inside a
    // character.
    ASSERT_EQ(name.substr(0, 4), "\x87\x8a\x83\x5c");
    struct Case
    {
        int caller;
        std::string company;
        const char* functionId;
    };
    // Caller parameter 0 is written as function 1, while the launched callers 3 and 2 keep their
    // number.
    const std::vector<Case> cases = {{0, name, "1"}, {3, "", "3"}, {2, "O'Brien \"&\"", "2"}};
    for (const Case& c : cases) {
        const auto exporter = make(c.caller, "/x/out.xml");
        exporter->Run().CompanyName = c.company;
        const std::string path = saveDocument(*exporter, nullptr, "names.xml");
        const std::string bytes = readBytes(path);
        // Only this name has no character that gets escaped, so only it can be searched for in the
        // raw bytes as it stands.
        if (c.company == name) {
            EXPECT_NE(bytes.find("<KOMONSAKINAME>" + name + "</KOMONSAKINAME>"), std::string::npos);
        }
        pugi::xml_document read;
        // Reading as UTF-8 makes pugixml hand the bytes on without converting them, so CP932 text
        // comes back unchanged. The markup stays intact because the second byte of a CP932
        // character is 0x40 or higher and so cannot be "<" or "&".
        ASSERT_TRUE(read.load_file(path.c_str(), pugi::parse_default, pugi::encoding_utf8));
        const pugi::xml_node report = read.child("REPORT");
        // The parser undoes one of the two escapes, so what it returns equals the company name
        // escaped once.
        EXPECT_EQ(std::string(report.child("BASIC").child("KOMONSAKINAME").text().get()),
                  TXmlSaveDoc::EscapeText(c.company));
        // Needs its own check because text().get() gives an empty string for a missing element as
        // well as for an empty one.
        EXPECT_TRUE(report.child("BASIC").child("KOMONSAKINAME")) << "present also when empty";
        EXPECT_STREQ(report.child("SYSTEM").child("FUNCTIONID").text().get(), c.functionId);
    }
}

// Each of the five characters reaches the file escaped twice: once by the layer, once more
// by the writer; a reader gets the entity text back.
TEST_F(TComDataExportTest, CompanyNameCharactersAreEscapedTwiceInTheFile)
{
    struct Case
    {
        std::string name;
        std::string inFile;
        std::string readBack;
    };
    // In the last case the name already looks like an entity and gets no special treatment: "&lt;"
    // becomes "&amp;lt;" in the first pass and "&amp;amp;lt;" in the second, and the reader gets
    // "&amp;lt;" back.
    const std::vector<Case> cases = {
        {"A&B", "A&amp;amp;B", "A&amp;B"},    {"A<B", "A&amp;lt;B", "A&lt;B"},
        {"A>B", "A&amp;gt;B", "A&gt;B"},      {"A\"B", "A&amp;quot;B", "A&quot;B"},
        {"A'B", "A&amp;apos;B", "A&apos;B"},  {"&&", "&amp;amp;&amp;amp;", "&amp;&amp;"},
        {"&lt;", "&amp;amp;lt;", "&amp;lt;"},
    };
    for (const Case& c : cases) {
        const auto exporter = make(0);
        exporter->Run().CompanyName = c.name;
        const std::string path = saveDocument(*exporter, nullptr, "escape.xml");
        EXPECT_NE(readBytes(path).find("<KOMONSAKINAME>" + c.inFile + "</KOMONSAKINAME>"), std::string::npos) << c.name;
        pugi::xml_document read;
        ASSERT_TRUE(read.load_file(path.c_str())) << c.name;
        EXPECT_EQ(std::string(read.child("REPORT").child("BASIC").child("KOMONSAKINAME").text().get()), c.readBack)
            << c.name;
    }
}

// BASIC of every business prefix, as (element, text) pairs in order.
TEST_F(TComDataExportTest, BasicLayoutOfEveryBusinessPrefix)
{
    using Children = std::vector<std::pair<std::string, std::string>>;
    const Children period = {{"KOMONSAKINAME", "K"}, {"JIGYOUNENDOFROM", "20230401"}, {"JIGYOUNENDOTO", "20240331"}};
    // Appends to a copy of the common three elements. Two of the ST14 cases cannot use it, because
    // AOSIROKUBUN stands between the company name and the dates, so they list their elements in
    // full.
    auto with = [&](Children more) {
        Children all = period;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    struct Case
    {
        std::string prefix;
        int caller;
        std::function<void(TExportRunValues&)> setUp;
        Children expected;
    };
    const auto none = [](TExportRunValues&) {};
    // PATTERN is expected with empty text because it holds only child elements; two of its leaves
    // are checked further down. For ST14 the function decides the layout: 1 and 3 write the income
    // kind, 2 and 4 the rounding. There RoundingMode 1 gives HASUU_SYOUKYAKU 3, mode 2 gives 2,
    // and an untouched mode gives 1.
    const std::vector<Case> cases = {
        {"HJ13", 0, none, period},
        {"HJ16", 0, none, period},
        {"HJ18", 0, none, period},
        {"HJ19", 0, none, period},
        {"UG13", 0, none, period},
        {"UG16", 0, none, period},
        {"HJ21", 0, none, with({{"PATTERN", ""}})},
        {"RC25", 5, none, with({{"PATTERN", ""}})},
        {"GC34", 0, none, with({{"PATTERN", ""}})},
        {"SY13", 0,
         [](TExportRunValues& r) {
             // Simplified taxation gives KAZEIKUBUN 2 and leaves SHIIREZEIGAKUKEISAN present but
             // empty, even though AccumulationMethod 1 still turns URIAGEZEIGAKUKEISAN into 2.
             // Compare SY31, where the same method without simplified taxation fills both elements
             // with 2.
             r.DataType = 2;
             r.SimplifiedTaxation = true;
             r.AccumulationMethod = 1;
         },
         with({{"HOUJINKOJINKUBUN", "2"},
               {"KAZEIKUBUN", "2"},
               {"KEIKASHOCHIKAZEISHISAN", "2"},
               {"URIAGEZEIGAKUKEISAN", "2"},
               {"SHIIREZEIGAKUKEISAN", ""}})},
        {"SY26", 0, [](TExportRunValues& r) { r.DataType = 1; },
         with({{"HOUJINKOJINKUBUN", "1"},
               {"KAZEIKUBUN", "1"},
               {"KEIKASHOCHIKAZEISHISAN", "1"},
               {"URIAGEZEIGAKUKEISAN", "1"},
               {"SHIIREZEIGAKUKEISAN", "1"}})},
        {"SY31", 0,
         [](TExportRunValues& r) {
             // Data type 3 is written as HOUJINKOJINKUBUN 1, just like type 1 in the SY26 case;
             // among these cases only type 2 yields 2.
             r.DataType = 3;
             r.AccumulationMethod = 1;
         },
         with({{"HOUJINKOJINKUBUN", "1"},
               {"KAZEIKUBUN", "1"},
               {"KEIKASHOCHIKAZEISHISAN", "1"},
               {"URIAGEZEIGAKUKEISAN", "2"},
               {"SHIIREZEIGAKUKEISAN", "2"}})},
        {"ST14",
         1,
         [](TExportRunValues& r) { r.IncomeKind = 3; },
         {{"KOMONSAKINAME", "K"},
          {"AOSIROKUBUN", "1"},
          {"JIGYOUNENDOFROM", "20230401"},
          {"JIGYOUNENDOTO", "20240331"},
          {"SYOTOKUSYURUI", "3"}}},
        {"ST14",
         3,
         [](TExportRunValues& r) { r.IncomeKind = 4; },
         {{"KOMONSAKINAME", "K"},
          {"AOSIROKUBUN", "1"},
          {"JIGYOUNENDOFROM", "20230401"},
          {"JIGYOUNENDOTO", "20240331"},
          {"SYOTOKUSYURUI", "4"}}},
        {"ST14", 2, [](TExportRunValues& r) { r.RoundingMode = 1; }, with({{"HASUU_SYOUKYAKU", "3"}})},
        {"ST14", 4, [](TExportRunValues& r) { r.RoundingMode = 2; }, with({{"HASUU_SYOUKYAKU", "2"}})},
        {"ST14", 2, none, with({{"HASUU_SYOUKYAKU", "1"}})},
    };
    for (const Case& c : cases) {
        const std::string label = c.prefix + " function " + std::to_string(c.caller);
        // The kind code stays GC_G while the prefix changes, so the layouts found here depend on
        // prefix, function and run values and not on the kind.
        const auto exporter = make(c.caller, "/x/out.xml", TLinkKind{"GC_G", c.prefix});
        // Set anew in every round: the descriptor of the round before has saved its settings on
        // destruction, and this one starts with them.
        exporter->Run().CompanyName = "K";
        exporter->Run().PeriodStart = EncodeDate(2023, 4, 1);
        exporter->Run().PeriodEnd = EncodeDate(2024, 3, 31);
        c.setUp(exporter->Run());
        const std::string path = saveDocument(*exporter, nullptr, "basic.xml");
        pugi::xml_document read;
        ASSERT_TRUE(read.load_file(path.c_str())) << label;
        EXPECT_STREQ(read.child("REPORT").child("SYSTEM").child("GYOUMUPREFIX").text().get(), c.prefix.c_str());
        Children found;
        // Collects the direct children in document order. Comparing the complete list catches a
        // missing, an additional and a misplaced element alike.
        for (const pugi::xml_node child : read.child("REPORT").child("BASIC").children()) {
            found.emplace_back(child.name(), child.text().get());
        }
        EXPECT_EQ(found, c.expected) << label;
        if (c.expected.back().first == "PATTERN") {
            const pugi::xml_node pattern = read.child("REPORT").child("BASIC").child("PATTERN");
            EXPECT_STREQ(pattern.child("BS").child("IOA").child("DepImp").text().get(), "D6") << label;
            EXPECT_STREQ(pattern.child("PL").child("Sga").text().get(), "G1") << label;
        }
    }
}

TEST_F(TComDataExportTest, PrefixWithoutBasicLayoutStopsBeforeWritingBasic)
{
    // Apart from an unknown and an empty prefix, these are a known prefix with a function that has
    // no layout (ST14 with 5) and a known prefix in lower case, which does not count as RC25.
    const std::vector<std::pair<std::string, int>> cases = {{"XX99", 0}, {"ST14", 5}, {"rc25", 0}, {"", 0}};
    for (const auto& [prefix, caller] : cases) {
        const auto exporter = make(caller, "/x/out.xml", TLinkKind{"GC_G", prefix});
        const std::string path = m_root + "/error.xml";
        TXmlSaveDoc doc(path, "1.0", "Shift_JIS");
        // Succeeds for these prefixes too: SYSTEM takes the prefix as it is, and only BASIC
        // depends on knowing it.
        exporter->SetSystemNode(doc);
        try {
            exporter->SetBasicNode(doc);
            // Records the failure without leaving the loop, so the remaining prefixes are still
            // tried.
            ADD_FAILURE() << prefix << ": no error";
        } catch (const EDataExportError& e) {
            EXPECT_EQ(e.code(), 256) << prefix;
            EXPECT_EQ(e.message(), QStringLiteral("業務Prefixが条件に加えられていません。"));
            EXPECT_EQ(e.detail(), QStringLiteral("SetBasicNode(BASICﾉｰﾄﾞを作成)"));
        }
        // Saving after the error shows how far the document got. If the prefix were checked only
        // after the node had been added, an empty BASIC would be found in the file.
        doc.Save();
        EXPECT_EQ(readBytes(path).find("BASIC"), std::string::npos) << prefix;
    }
}

TEST(ProductRegistry, ContainsComparesWholeCharactersWithoutAsciiCase)
{
    struct Case
    {
        std::string text;
        std::string part;
        bool expected;
    };
    // The match is containment, not equality, which is why "QuendraZaimu150" matches as well; an
    // empty part is contained in any text. The literals with \x5c are split before "15" because a
    // hex escape takes in every hex digit that follows it, and "\x5c15" would be read as a single
    // escape.
    const std::vector<Case> cases = {
        {"QuendraZaimu15 Client", "quendrazaimu15", true},
        {"xQUENDRAZAIMU15", "QuendraZaimu15", true},
        {"QuendraZaimu150", "QuendraZaimu15", true},
        {"QuendraZaimu14", "QuendraZaimu15", false},
        {"Quendra", "QuendraZaimu15", false},
        // 0x83 0x41 is one character; its 'A' byte is neither folded nor a match of its own.
        {"\x83\x41", "a", false},
        {"\x83\x41", "A", false},
        {"\x83\x5c"
         "15",
         "\\15", false},
        {"\x83\x5c"
         "15",
         "\x83\x5c"
         "15",
         true},
        {"x", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContainsAsciiCase(c.text, c.part), c.expected) << c.text << " / " << c.part;
    }
}

TEST_F(TComDataExportTest, ProductRegistryTakesTheLastMatchingSubKey)
{
    // Created once and kept while the file beneath it is rewritten further down; the lookup of 5.1
    // passes only if the new content is seen.
    const MachineRegistry registry(m_layout->registryFile());
    struct Case
    {
        std::string makerKey;
        std::string stem;
        std::string value;
        int major;
        std::string expected;
    };
    // The second row shows that maker key, stem and value name are compared without case and that
    // a backslash at the end of the maker key does no harm.
    const std::vector<Case> cases = {
        {"SOFTWARE\\Stelko", "QuendraZaimu", "Version", 15, "15.0.1"},
        {"software\\stelko\\", "quendrazaimu", "VERSION", 15, "15.0.1"},
        {"SOFTWARE\\Stelko", "QuendraZaimu", "Version", 14, "14.9.9"},
        {"SOFTWARE\\Stelko", "QuendraZaimu", "Type", 15, ""},     // the last match lacks it: no fallback
        {"SOFTWARE\\Stelko", "QuendraZaimu", "Version", 16, ""},  // no sub-key for the major
        {"SOFTWARE\\Missing", "QuendraZaimu", "Version", 15, ""}, // no maker key
        {"SOFTWARE\\Stelko", "QuendraSuitocho", "Version", 15, "9.9.9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProductRegistryValue(registry, c.makerKey, c.stem, c.value, c.major), c.expected)
            << c.makerKey << " " << c.stem << " " << c.major;
    }
    // A major below 10 is written with two digits.
    writeBytes(m_layout->registryFile(), "[SOFTWARE\\Stelko\\QuendraZaimu05]\r\nVersion=5.1\r\n");
    // The stem is joined with "05", so the sub-key QuendraZaimu05 is found for major 5.
    EXPECT_EQ(ProductRegistryValue(registry, "SOFTWARE\\Stelko", "QuendraZaimu", "Version", 5), "5.1");
    // Without the registry file nothing is found, and the descriptor's names stay empty.
    std::filesystem::remove(m_layout->registryFile());
    const auto exporter = make(0);
    EXPECT_TRUE(exporter->ProductName().empty());
    EXPECT_TRUE(exporter->ProductVersion().empty());
}

// The link settings of a run started by a user: the remembered file wins over the argument,
// and all three values go back to the kind's section, other sections untouched.
TEST_F(TComDataExportTest, UserStartReadsAndWritesTheKindsSection)
{
    const std::string oldCompany = sjis(QStringLiteral("㈱ソフト工房"));
    const QString oldPath = QStringLiteral("/home/経理/中間.xml");
    std::filesystem::create_directories(m_root + "/ProgramData/QuendraZaimu/ini");
    const std::string other = "[HOJINZEI]\r\nDATA=h\r\nKOMONSAKI=hj\r\nEXPORTFILE=/h.xml\r\n";
    // The section under test stands after the foreign one, so the start of the file can later be
    // compared byte for byte to show that the foreign section was left alone.
    writeBytes(settingsFile(), other + "[GROUPTSUSAN_G]\r\nDATA=key1\r\nKOMONSAKI=" + oldCompany +
                                   "\r\nEXPORTFILE=" + sjis(oldPath) + "\r\n");
    {
        const auto exporter = make(0, "/arg/ignored.xml");
        // Encodings differ by field: the path is CP932 in the ini file and UTF-8 in Run(), while
        // the company name has the same CP932 bytes in both.
        EXPECT_EQ(exporter->Run().ExportFile, oldPath.toStdString());
        EXPECT_EQ(exporter->Run().CompanyName, oldCompany);
        EXPECT_EQ(exporter->Run().DataKey, "key1");
        exporter->Run().CompanyName = "New";
        exporter->Run().ExportFile = QStringLiteral("/work/新しい.xml").toStdString();
    }
    // Read only after the block has ended, since the destructor does the writing. DATA was not
    // changed in the run and must come back as it was.
    IniFile ini(settingsFile());
    EXPECT_EQ(ini.readString("GROUPTSUSAN_G", "DATA", "-"), "key1");
    EXPECT_EQ(ini.readString("GROUPTSUSAN_G", "KOMONSAKI", "-"), "New");
    EXPECT_EQ(ini.readString("GROUPTSUSAN_G", "EXPORTFILE", "-"), sjis(QStringLiteral("/work/新しい.xml")));
    EXPECT_EQ(readBytes(settingsFile()).substr(0, other.size()), other);

    // A path that CP932 cannot hold is not stored as some other path.
    {
        const auto exporter = make(0);
        // The bytes are a UTF-8 emoji, which has no CP932 counterpart. The key ends up empty,
        // replacing the path stored by the run before, so no altered path can be remembered.
        exporter->Run().ExportFile = "/work/\xF0\x9F\x98\x80.xml";
    }
    EXPECT_EQ(ini.readString("GROUPTSUSAN_G", "EXPORTFILE", "-"), "");
}

TEST_F(TComDataExportTest, ExportFileOfTheSettingsOnlyWhenNotLaunched)
{
    std::filesystem::create_directories(m_root + "/ProgramData/QuendraZaimu/ini");
    IniFile ini(settingsFile());
    // Launched: the argument is the file and EXPORTFILE stays as it was.
    ASSERT_TRUE(ini.writeValues({{"GROUPTSUSAN_G", {{"KOMONSAKI", "c"}, {"EXPORTFILE", "/old.xml"}}}}));
    {
        // The changed path must not reach the file while the changed company name must: for a
        // launched run only EXPORTFILE is kept out of the write.
        const auto exporter = make(3, "/arg/launched.xml");
        EXPECT_EQ(exporter->Run().ExportFile, "/arg/launched.xml");
        EXPECT_EQ(exporter->Run().CompanyName, "c");
        exporter->Run().CompanyName = "d";
        exporter->Run().ExportFile = "/other.xml";
    }
    EXPECT_EQ(ini.readString("GROUPTSUSAN_G", "EXPORTFILE", "-"), "/old.xml");
    EXPECT_EQ(ini.readString("GROUPTSUSAN_G", "KOMONSAKI", "-"), "d");

    // Started by a user without a remembered file: the path is empty despite the argument.
    ASSERT_TRUE(ini.deleteKey("GROUPTSUSAN_G", "EXPORTFILE"));
    // The temporary descriptor lives until the end of the statement, so the reference into its run
    // values is still valid when it is compared.
    EXPECT_EQ(make(0, "/arg/given.xml")->Run().ExportFile, "");
}

TEST_F(TComDataExportTest, KindOutsideTheTableNeitherReadsNorWrites)
{
    // No file: none is made.
    make(0, {}, TLinkKind{"XX", "RC25"})->Run().CompanyName = "x";
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));

    // Gives values both to a section named after the unknown kind and to that of the default kind,
    // so falling back to either would show up in Run().
    const std::string content = "[XX]\r\nKOMONSAKI=a\r\n[GROUPTSUSAN_G]\r\nKOMONSAKI=b\r\nEXPORTFILE=/b.xml\r\n";
    writeBytes(settingsFile(), content);
    {
        const auto exporter = make(0, "/arg.xml", TLinkKind{"XX", "RC25"});
        EXPECT_EQ(exporter->Run().CompanyName, "");
        EXPECT_EQ(exporter->Run().ExportFile, "");
        // Changes a value so that a write on destruction would alter the file; otherwise the byte
        // comparison could pass by accident.
        exporter->Run().CompanyName = "changed";
    }
    EXPECT_EQ(readBytes(settingsFile()), content);
}

// A write that fails (here the file size limit of a child process) leaves the old settings
// and no temporary file, and the destructor does not throw.
TEST_F(TComDataExportTest, FailedSettingsWriteLeavesTheOldFile)
{
    std::filesystem::create_directories(m_root + "/ProgramData/QuendraZaimu/ini");
    const std::string content = "[GROUPTSUSAN_G]\r\nKOMONSAKI=b\r\n";
    writeBytes(settingsFile(), content);
    // The size limit holds for a whole process, so it is set in a child and the test program
    // itself can go on writing files. A status of 0 means the child got past the destructor to its
    // return.
    const int status = runInChild([&] {
        auto exporter = make(0);
        exporter->Run().CompanyName = std::string(100000, 'x');
        // Set after the descriptor has read its settings and taken a name of 100,000 characters,
        // far above the 4,096 bytes allowed, so the write on reset() is the step that runs into
        // it.
        testing::limitFileSize(4096);
        exporter.reset();
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readBytes(settingsFile()), content);
    // Lists the whole folder, since a leftover temporary file beside the settings would not show
    // in their content.
    EXPECT_EQ(folderEntries(m_root + "/ProgramData/QuendraZaimu/ini"), std::vector<std::string>{"Mirabos.ini"});
}

// The descriptor always asks for major 15: a sub-key of major 14 is never taken for it,
// wherever it is listed, and the lookup for 14 never takes one of 15.
TEST_F(TComDataExportTest, RegistryEntriesOfMajors14And15AreKeptApart)
{
    const std::string entry14 = "[SOFTWARE\\Stelko\\QuendraZaimu14]\r\nProduct=P14\r\nVersion=14.9.9\r\n";
    const std::string entry15 = "[SOFTWARE\\Stelko\\QuendraZaimu15]\r\nProduct=P15\r\nVersion=15.0.2\r\n";
    struct Case
    {
        const char* what;
        std::string registry;
        std::string version14;
        std::string version15;
    };
    // Both orders are tried because the last matching sub-key wins: if the major were not part of
    // the match, one of the two orders would return the wrong version.
    const std::vector<Case> cases = {
        {"14 listed first", entry14 + entry15, "14.9.9", "15.0.2"},
        {"14 listed last", entry15 + entry14, "14.9.9", "15.0.2"},
        {"only 14", entry14, "14.9.9", ""},
        {"only 15", entry15, "", "15.0.2"},
    };
    const MachineRegistry registry(m_layout->registryFile());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(m_layout->registryFile(), c.registry);
        EXPECT_EQ(ProductRegistryValue(registry, "SOFTWARE\\Stelko", "QuendraZaimu", "Version", 14), c.version14);
        EXPECT_EQ(ProductRegistryValue(registry, "SOFTWARE\\Stelko", "QuendraZaimu", "Version", 15), c.version15);
        const auto exporter = make(0);
        EXPECT_EQ(exporter->ProductVersion(), c.version15);
        // With only major 14 registered the name must be empty and not "P14"; name and version
        // come from the same sub-key or are both missing.
        EXPECT_EQ(exporter->ProductName(), c.version15.empty() ? "" : "P15");
    }
}

// Started by a user (caller parameter 0) the remembered EXPORTFILE replaces the argument,
// also when it is empty or absent; launched, the argument stands.
TEST_F(TComDataExportTest, ExportFileArgumentAgainstTheRememberedOne)
{
    // The settings text has three states: nullptr for no file, an empty string for a file whose
    // section lacks EXPORTFILE, and a line with the key, whose value may itself be empty.
    struct Case
    {
        const char* what;
        const char* settings; // nullptr: no settings file
        int caller;
        std::string expected;
    };
    const std::string section = "[GROUPTSUSAN_G]\r\nKOMONSAKI=c\r\n";
    const std::vector<Case> cases = {
        {"no file, user", nullptr, 0, ""},
        {"no key, user", "", 0, ""},
        {"empty value, user", "EXPORTFILE=\r\n", 0, ""},
        {"remembered, user", "EXPORTFILE=/kept.xml\r\n", 0, "/kept.xml"},
        {"no file, launched", nullptr, 3, "/arg/given.xml"},
        {"empty value, launched", "EXPORTFILE=\r\n", 3, "/arg/given.xml"},
        {"remembered, launched", "EXPORTFILE=/kept.xml\r\n", 1, "/arg/given.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file of the case before; the cases with nullptr depend on there being none.
        std::filesystem::remove(settingsFile());
        if (c.settings != nullptr) {
            std::filesystem::create_directories(m_root + "/ProgramData/QuendraZaimu/ini");
            writeBytes(settingsFile(), section + c.settings);
        }
        const auto exporter = make(c.caller, "/arg/given.xml");
        // Turns off the write on destruction, so each case is about reading only.
        exporter->setWritesLinkSettings(false);
        EXPECT_EQ(exporter->Run().ExportFile, c.expected);
        EXPECT_EQ(exporter->Run().CompanyName, c.settings != nullptr ? "c" : "");
    }
}

// What one run of a kind leaves in its section the next run of that kind starts with, for
// every kind code, with values that an ini line would otherwise change.
TEST_F(TComDataExportTest, LinkSettingsRoundTripThroughTwoRunsOfEachKind)
{
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"HJ", "HOJINZEI"},          {"HJ_G", "HOJINZEI_G"}, {"SY", "SYOUHIZEI"},       {"UG", "UTIWAKESYO"},
        {"UG_G", "GAIKYOUSYO"},      {"ST", "SYOTOKUZEI"},   {"ST_G", "SYOTOKUZEI_G"},  {"RC", "RENKETUNOUZEI"},
        {"RC_G", "RENKETUNOUZEI_G"}, {"GC", "GROUPTSUSAN"},  {"GC_G", "GROUPTSUSAN_G"},
    };
    // Values that a simple ini reader would trim, strip of their quotes or cut at "=" or ";",
    // together with a double-byte name and an empty one.
    const std::vector<std::string> companies = {
        sjis(QStringLiteral("㈱ソフト工房")), "  blanks around  ", "\"quoted\"", "a=b ; c", "",
    };
    // Even positions get "#" and the kind code appended, odd ones keep the plain text. With five
    // companies and eleven kinds each text occurs both ways: blanks at the end stay exposed for
    // HJ_G (position 1), while for ST_G (position 6) "#ST_G" follows them.
    auto companyOf = [&](std::size_t i) {
        return companies[i % companies.size()] + (i % 2 ? "" : "#" + kinds[i].first);
    };
    // The number makes the path different for each kind, so a value read from another kind's
    // section would be noticed.
    auto fileOf = [&](std::size_t i) { return QStringLiteral("/work/中間 %1.xml").arg(i).toStdString(); };

    // Every kind is written before the first one is checked, so a write that damaged the sections
    // already there would be found. Each kind must also start empty, although others have saved
    // their values before it.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const auto exporter = make(0, {}, TLinkKind{kinds[i].first, "RC25"});
        EXPECT_EQ(exporter->Run().CompanyName, "") << kinds[i].first;
        exporter->Run().DataKey = "key-" + kinds[i].first;
        exporter->Run().CompanyName = companyOf(i);
        exporter->Run().ExportFile = fileOf(i);
    }
    const IniFile ini(settingsFile());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const auto& [kind, section] = kinds[i];
        SCOPED_TRACE(kind);
        EXPECT_EQ(ini.readString(section, "DATA", "-"), "key-" + kind);
        EXPECT_EQ(ini.readString(section, "KOMONSAKI", "-"), companyOf(i));
        EXPECT_EQ(FromCp932(ini.readString(section, "EXPORTFILE", "-")).toStdString(), fileOf(i));
        // The next run of the kind, started by a user, then launched.
        {
            // Ends before the launched run begins and writes back what it has read, so the
            // launched run also shows that an unchanged run keeps the company name.
            const auto next = make(0, "/arg.xml", TLinkKind{kind, "RC25"});
            EXPECT_EQ(next->Run().DataKey, "key-" + kind);
            EXPECT_EQ(next->Run().CompanyName, companyOf(i));
            EXPECT_EQ(next->Run().ExportFile, fileOf(i));
        }
        const auto launched = make(2, "/arg.xml", TLinkKind{kind, "RC25"});
        EXPECT_EQ(launched->Run().CompanyName, companyOf(i));
        EXPECT_EQ(launched->Run().ExportFile, "/arg.xml");
    }
    // Exactly one section per kind: no two kinds share one, and no additional section has
    // appeared.
    EXPECT_EQ(ini.sectionNames().size(), kinds.size());
}

} // namespace
} // namespace rendo
