#include "platform/ProtectedFileOps.h"

#include "platform/MachineLayout.h"
#include "util/RecordingMessageService.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace rendo {
namespace {

namespace fs = std::filesystem;

std::string upper(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string lower(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

void writeFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::optional<std::string> readFile(const std::string& path)
{
    if (!fs::is_regular_file(path)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A machine under a temporary root: the root stands for the system drive, with a system
// folder holding a file that must survive every refused operation.
class ProtectedFileOpsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        std::optional<MachineLayout> layout = MachineLayout::underRoot(m_dir.path().toStdString(), &error);
        ASSERT_TRUE(layout) << error.toStdString();
        m_layout = *layout;
        m_root = m_layout->root();
        m_system = m_layout->systemFolder();
        writeFile(m_system + "/kernel.dll", "system");
        writeFile(m_root + "/Documents/report.txt", "report");
    }

    std::string rootMessage(const std::string& path) const
    {
        return "ルート・システムディレクトリは、削除できません。<" + path + "> \r";
    }

    void expectUntouched() const
    {
        EXPECT_EQ(readFile(m_system + "/kernel.dll"), "system");
        EXPECT_EQ(readFile(m_root + "/Documents/report.txt"), "report");
    }

    QTemporaryDir m_dir;
    std::optional<MachineLayout> m_layout;
    std::string m_root;
    std::string m_system;
    RecordingMessageService m_messages;
};

TEST_F(ProtectedFileOpsTest, IsSafePathRefusesRootsAndTheSystemFolderInAnyForm)
{
    std::string upToRoot = ".";
    for (const auto& part : fs::current_path()) {
        if (part != "/") {
            upToRoot += "/..";
        }
    }
    const std::string unsafe[] = {
        "",
        " ",
        "\t\r\n",
        "C:\\",
        "c:\\",
        "C:",
        "z:",
        "C:/",
        "C:\\\\",
        "C:\\.",
        "C:\\..\\",
        "C:\\*",
        "c:*.*",
        "/",
        "//",
        "///",
        "/./",
        "/tmp/..",
        "/tmp/../",
        "/..",
        "/*",
        "//*.*",
        "/tmp/../*",
        upToRoot,
        upToRoot + "/*",
        m_root,
        m_root + "/",
        m_root + "//",
        m_root + "/.",
        m_root + "/Documents/..",
        m_root + "/*",
        m_root + "/*.*",
        m_system,
        upper(m_system),
        lower(m_system),
        m_system + "/",
        m_system + "/*",
        m_system + "/../System32",
        // Folders holding the system folder take it with them.
        m_root + "/Windows",
        m_root + "/Windows/Sys*",
        m_root + "/Documents" + std::string(1, '\0') + "x",
    };
    for (const std::string& path : unsafe) {
        EXPECT_FALSE(IsSafePath(path, *m_layout)) << "path: " << path;
    }
    const std::string safe[] = {
        m_root + "/Documents",
        m_root + "/Documents/*",
        m_root + "/Windows/Fonts",
        m_system + "/sub",
        m_system + "x",
        m_system + "/../Fonts",
        "C:\\data",
        "C:\\data\\*",
        "CC:",
        "1:\\",
    };
    for (const std::string& path : safe) {
        EXPECT_TRUE(IsSafePath(path, *m_layout)) << "path: " << path;
    }
}

TEST_F(ProtectedFileOpsTest, IsSafePathOfThisMachine)
{
    EXPECT_FALSE(IsSafePath("/"));
    EXPECT_FALSE(IsSafePath(MachineLayout::current().systemFolder()));
    EXPECT_FALSE(IsSafePath(MachineLayout::current().systemDriveRoot() + "/*"));
    EXPECT_TRUE(IsSafePath(m_root + "/Documents/report.txt"));
}

TEST_F(ProtectedFileOpsTest, DeleteOfARootShowsTheMessageAndTouchesNothing)
{
    for (const std::string& path :
         {m_root, m_root + "/", m_root + "/*", m_system, m_system + "/*", std::string("C:\\")}) {
        for (const bool showErrors : {true, false}) {
            SCOPED_TRACE(path + (showErrors ? " showing errors" : " quietly"));
            m_messages.clear();
            EXPECT_FALSE(ProtectedDelete(path, false, showErrors, *m_layout));
            ASSERT_EQ(m_messages.shown().size(), 1u);
            EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Error);
            EXPECT_EQ(m_messages.shown()[0].text.toStdString(), rootMessage(path));
            EXPECT_EQ(m_messages.shown()[0].buttons, mbOK);
            expectUntouched();
        }
    }
}

TEST_F(ProtectedFileOpsTest, DeleteReportsOtherFailuresOnlyWhenAsked)
{
    const std::string missing = m_root + "/Documents/missing.txt";
    EXPECT_FALSE(ProtectedDelete(missing, false, false, *m_layout));
    EXPECT_TRUE(m_messages.shown().empty());

    EXPECT_FALSE(ProtectedDelete(missing, false, true, *m_layout));
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Error);
    EXPECT_EQ(m_messages.shown()[0].buttons, mbOK);
    EXPECT_TRUE(m_messages.shown()[0].text.contains(QStringLiteral("missing.txt")));
}

TEST_F(ProtectedFileOpsTest, DeleteOfASafePathDeletesIt)
{
    writeFile(m_root + "/Documents/old/a.txt", "a");
    EXPECT_TRUE(ProtectedDelete(m_root + "/Documents/old", false, true, *m_layout));
    EXPECT_FALSE(fs::exists(m_root + "/Documents/old"));
    EXPECT_TRUE(m_messages.shown().empty());
    expectUntouched();
}

TEST_F(ProtectedFileOpsTest, CopyToOrFromARootIsRefused)
{
    const std::string file = m_root + "/Documents/report.txt";
    const struct
    {
        std::string source;
        std::string destination;
        std::string leftOut;
    } cases[] = {
        {file, m_root, m_root + "/report.txt"},
        {file, m_system + "/", m_system + "/report.txt"},
        {m_system, m_root + "/Documents", m_root + "/Documents/System32"},
        {m_system + "/*", m_root + "/Documents/copy", m_root + "/Documents/copy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.destination);
        m_messages.clear();
        EXPECT_FALSE(ProtectedCopy(c.source, c.destination, *m_layout));
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Error);
        EXPECT_EQ(m_messages.shown()[0].text.toStdString(),
                  "指定ディレクトリ[" + c.source + "->" + c.destination + "]の複写・移動はできません。 \r");
        EXPECT_FALSE(fs::exists(c.leftOut));
        expectUntouched();
    }
}

TEST_F(ProtectedFileOpsTest, CopyCopiesAndShowsItsFailures)
{
    EXPECT_TRUE(ProtectedCopy(m_root + "/Documents", m_root + "/Backup/today", *m_layout));
    EXPECT_EQ(readFile(m_root + "/Backup/today/report.txt"), "report");
    EXPECT_TRUE(m_messages.shown().empty());

    EXPECT_FALSE(ProtectedCopy(m_root + "/Documents/missing.txt", m_root + "/Backup", *m_layout));
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].kind, MessageKind::Error);
    EXPECT_TRUE(m_messages.shown()[0].text.contains(QStringLiteral("missing.txt")));
}

TEST_F(ProtectedFileOpsTest, CopyFileOverwriteReplacesQuietly)
{
    writeFile(m_root + "/Documents/new.txt", "new");
    EXPECT_TRUE(CopyFileOverwrite(m_root + "/Documents/new.txt", m_root + "/Documents/report.txt"));
    EXPECT_EQ(readFile(m_root + "/Documents/report.txt"), "new");
    EXPECT_FALSE(CopyFileOverwrite(m_root + "/Documents/missing.txt", m_root + "/Documents/report.txt"));
    EXPECT_EQ(readFile(m_root + "/Documents/report.txt"), "new");
    EXPECT_TRUE(m_messages.shown().empty());
}

// Run in a fresh process, where the machine layout is read for the first time and fails.
int deleteAndCopyWithAnUnusableRoot()
{
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/keep.txt";
    writeFile(file, "keep");
    setenv("MBRENDO_ROOT", (dir.path().toStdString() + "/no-such-root").c_str(), 1);
    RecordingMessageService messages;

    int faults = 0;
    if (ProtectedDelete(file, false, false) || !messages.shown().empty()) {
        faults |= 1;
    }
    if (ProtectedDelete(file, false, true) || messages.shown().size() != 1 ||
        messages.shown()[0].kind != MessageKind::Error ||
        !messages.shown()[0].text.contains(QStringLiteral("MBRENDO_ROOT"))) {
        faults |= 2;
    }
    messages.clear();
    if (ProtectedCopy(file, dir.path().toStdString() + "/copy.txt") || messages.shown().size() != 1 ||
        fs::exists(dir.path().toStdString() + "/copy.txt")) {
        faults |= 4;
    }
    if (IsSafePath(file) || readFile(file) != "keep") {
        faults |= 8;
    }
    return faults;
}

TEST(ProtectedFileOpsFailureTest, AnExceptionIsShownNotPassedOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(deleteAndCopyWithAnUnusableRoot()), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace rendo
