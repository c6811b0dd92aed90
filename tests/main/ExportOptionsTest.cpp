// The exporter's command line as a table: what each combination is taken as or why it is refused.

#include "main/ExportOptions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace rendo {
namespace {

// Turns lists of strings into the argc and argv form a program receives and checks what
// ParseExportOptions makes of them. The program name goes in front, as a real command line has it,
// and the pointers are collected only after that insertion, because it can move the strings. They
// stay valid for the call since the list is the function's own copy. One test compares the refusal
// of many combinations, the other follows the values into their fields.
ParsedOptions Parse(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "mirabos-rendo-export");
    std::vector<char*> argv;
    for (std::string& each : arguments) {
        argv.push_back(each.data());
    }
    return ParseExportOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(ExportOptionsTest, EachCombinationIsTakenOrRefusedWithItsReason)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* refusal; // empty: taken
    };
    // A value can be missing in two ways, and both get the same refusal: --out as the last
    // argument and --out followed by an empty string. The source of the data must be named exactly
    // once, so giving none and giving two are refused with one text. --check needs no operator.
    const Case cases[] = {
        {{"--operator", "10", "--rec", "1", "--out", "a.xml"}, ""},
        {{"--operator", "10", "--data", "/d", "--summary"}, ""},
        {{"--operator", "10", "--rec", "2", "--report", "a.pdf"}, ""},
        {{"--operator", "10", "--all", "--out-dir", "/o"}, ""},
        {{"--operator", "10", "--list", "--client-server", "--password-stdin"}, ""},
        {{"--check"}, ""},
        {{"--check", "--client-server"}, ""},
        {{}, "--operator を指定して下さい。"},
        {{"--operator", "ten", "--list"}, "--operator にはオペレータコードを数字で指定して下さい。"},
        {{"--operator"}, "--operator にはオペレータコードを数字で指定して下さい。"},
        {{"--operator", "10", "--rec", "0", "--out", "a"}, "--rec にはデータリストの番号(1以上)を指定して下さい。"},
        {{"--operator", "10", "--rec", "1", "--out"}, "--out には中間ファイルのパスを指定して下さい。"},
        {{"--operator", "10", "--rec", "1", "--out", ""}, "--out には中間ファイルのパスを指定して下さい。"},
        {{"--operator", "10", "--rec", "1", "--report"}, "--report には明細表（PDF）のパスを指定して下さい。"},
        {{"--operator", "10", "--out", "a"}, "--data、--rec、--list、--all のうち一つを指定して下さい。"},
        {{"--operator", "10", "--rec", "1", "--data", "/d", "--out", "a"},
         "--data、--rec、--list、--all のうち一つを指定して下さい。"},
        {{"--operator", "10", "--list", "--all"}, "--data、--rec、--list、--all のうち一つを指定して下さい。"},
        {{"--operator", "10", "--all"}, "--all と --out-dir は組み合わせて指定して下さい。"},
        {{"--operator", "10", "--rec", "1", "--out-dir", "/o"}, "--all と --out-dir は組み合わせて指定して下さい。"},
        {{"--operator", "10", "--list", "--summary"},
         "--summary は --data または --rec と組み合わせて指定して下さい。"},
        {{"--operator", "10", "--list", "--report", "a.pdf"},
         "--report は --data または --rec と組み合わせて指定して下さい。"},
        {{"--operator", "10", "--rec", "1"}, "--out、--summary、--report のいずれかを指定して下さい。"},
        {{"--operator", "10", "--list", "--out", "a"}, "--out は --data または --rec と組み合わせて指定して下さい。"},
        {{"--check", "--rec", "1"}, "--check は --client-server とだけ組み合わせて指定して下さい。"},
        {{"--operator", "10", "--rec", "1", "--rec", "3", "--out", "a"},
         "--rec が二度以上指定されています。一度だけ指定して下さい。"},
        {{"--operator", "10", "--list", "--verbose"}, "不明な引数です: --verbose"},
    };
    for (const Case& c : cases) {
        std::string line;
        // The arguments are joined into one line only to identify the failing case in the output.
        for (const std::string& each : c.arguments) {
            line += each + ' ';
        }
        const ParsedOptions parsed = Parse(c.arguments);
        EXPECT_EQ(parsed.Error.toStdString(), c.refusal) << line;
        // Options are present exactly when there is no refusal, so a caller may test either one.
        EXPECT_EQ(parsed.Options.has_value(), *c.refusal == '\0') << line;
    }
}

TEST(ExportOptionsTest, ValuesLandInTheirFields)
{
    // The operator code is kept twice: 0010 becomes the number 10, while its text keeps the
    // leading zeros.
    const ParsedOptions parsed =
        Parse({"--operator", "0010", "--rec", "7", "--data-password-env", "PW", "--out", "a.xml", "--report", "b.pdf",
               "--summary", "--clear-damage", "--client-server"});
    // Must be fatal, because the options are dereferenced on the next line.
    ASSERT_TRUE(parsed.Options) << parsed.Error.toStdString();
    const ExportOptions& options = *parsed.Options;
    EXPECT_EQ(options.OperatorCode, 10);
    EXPECT_EQ(options.OperatorCodeText, "0010");
    EXPECT_EQ(options.Rec, 7);
    EXPECT_EQ(options.DataPasswordVariable, "PW");
    EXPECT_EQ(options.OutFile, "a.xml");
    EXPECT_EQ(options.ReportFile, "b.pdf");
    EXPECT_TRUE(options.Summary);
    EXPECT_TRUE(options.ClearDamage);
    EXPECT_TRUE(options.ClientServer);
    // Switches that were not given stay false, so none of the given ones sets another by accident.
    EXPECT_FALSE(options.List || options.All || options.Check || options.PasswordFromStdin);
}

} // namespace
} // namespace rendo
