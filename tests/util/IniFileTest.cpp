#include "util/IniFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rendo {
namespace {

class IniFileTest : public ::testing::Test
{
protected:
    std::string pathOf(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }

    static void writeBytes(const std::string& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    static std::string readBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.path().toStdString())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static mode_t modeOf(const std::string& path)
    {
        struct stat st
        {
        };
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return st.st_mode & 07777;
    }

    QTemporaryDir m_dir;
};

struct ReadCase
{
    const char* what;
    std::string content;
    std::string section;
    std::string key;
    std::optional<std::string> expected;
};

TEST_F(IniFileTest, ReadsValuesAsWindowsProfilesDo)
{
    const std::vector<ReadCase> cases = {
        {"plain CR LF", "[A]\r\nk=v\r\n", "A", "k", "v"},
        {"names ignore ASCII case", "[Sec]\nKey=v\n", "sEC", "kEY", "v"},
        {"blanks around names and values", "  [ S ]  \n \t k  =  v w \t\n", "S", "k", "v w"},
        {"names given with blanks", "[S]\nk=v\n", " S ", " k ", "v"},
        {"last line without newline", "[S]\nk=last", "S", "k", "last"},
        {"BOM skipped", "\xEF\xBB\xBF[S]\nk=v", "S", "k", "v"},
        {"LF line among CR LF lines", "[S]\r\nA=1\nB=2\r\n", "S", "A", "1"},
        {"CR LF line among LF lines", "[S]\nA=1\r\nB=2\n", "S", "A", "1"},
        {"first duplicate key wins", "[S]\nk=first\nK=second\n", "S", "k", "first"},
        {"first duplicate section wins", "[S]\nx=1\n[s]\nk=second\n", "S", "k", std::nullopt},
        {"comment line", "[S]\n;k=comment\n", "S", "k", std::nullopt},
        {"indented comment line", "[S]\n  ; k=comment\nk=v\n", "S", "k", "v"},
        {"junk line without =", "[S]\njunk line\nk=v\n", "S", "junk line", std::nullopt},
        {"junk line does not end the section", "[S]\n[broken\nk=v\n", "S", "k", "v"},
        {"key before any section", "k=v\n[S]\n", "S", "k", std::nullopt},
        {"empty value", "[S]\nk=\n", "S", "k", ""},
        {"= inside value", "[S]\nk=a=b\n", "S", "k", "a=b"},
        {"inline ; is part of the value", "[S]\nk=v ; not a comment\n", "S", "k", "v ; not a comment"},
        {"double quotes stripped once", "[S]\nk=\"  q  \"\n", "S", "k", "  q  "},
        {"single quotes stripped", "[S]\nk='x'\n", "S", "k", "x"},
        {"nested quotes", "[S]\nk=\"\"x\"\"\n", "S", "k", "\"x\""},
        {"unmatched quotes kept", "[S]\nk=\"x'\n", "S", "k", "\"x'"},
        {"lone quote kept", "[S]\nk=\"\n", "S", "k", "\""},
        {"text after ] ignored", "[S] old name\nk=v\n", "S", "k", "v"},
        {"missing section", "[S]\nk=v\n", "T", "k", std::nullopt},
        // 0x83 0x41 and 0x83 0x61 are different katakana: their second bytes are not letters.
        {"CP932 trail byte not folded (section)", "[\x83\x41]\nk=a\n[\x83\x61]\nk=b\n", "\x83\x61", "k", "b"},
        {"CP932 trail byte not folded (key)", "[S]\n\x83\x41=upper\n\x83\x61=lower\n", "S", "\x83\x61", "lower"},
        {"CP932 trail byte not folded (miss)", "[\x83\x41]\nk=a\n", "\x83\x61", "k", std::nullopt},
        {"ASCII after a double-byte character folds", "[\x83\x41x]\nk=v\n", "\x83\x41X", "k", "v"},
        // 0x83 0x5D is one character whose second byte is ']'.
        {"] as trail byte inside a section name", "[\x83\x5D]\nk=v\n", "\x83\x5D", "k", "v"},
        {"CP932 value kept byte for byte", "[S]\nk=\x87\x40\x83\x5C\x81\x40\n", "S", "k", "\x87\x40\x83\x5C\x81\x40"},
    };
    const std::string path = pathOf("read.ini");
    const IniFile ini(path);
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(path, c.content);
        EXPECT_EQ(ini.valueExists(c.section, c.key), c.expected.has_value());
        EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), c.expected.value_or("<default>"));
    }
}

TEST_F(IniFileTest, MissingFileGivesDefaultsWithoutError)
{
    const IniFile ini(pathOf("absent.ini"));
    EXPECT_FALSE(ini.fileExists());
    EXPECT_EQ(ini.readString("S", "k", "dflt"), "dflt");
    EXPECT_EQ(ini.readInteger("S", "k", 7), 7);
    EXPECT_FALSE(ini.sectionExists("S"));
    EXPECT_TRUE(ini.sectionNames().empty());
    EXPECT_TRUE(ini.errorString().isEmpty());
}

TEST_F(IniFileTest, EveryCallReadsTheFileAfresh)
{
    const std::string path = pathOf("fresh.ini");
    const IniFile ini(path);
    writeBytes(path, "[S]\nk=one\n");
    EXPECT_EQ(ini.readString("S", "k", ""), "one");
    writeBytes(path, "[S]\nk=two\n");
    EXPECT_EQ(ini.readString("S", "k", ""), "two");
}

// A held copy answers every read of its object from one state of the file, also an unreadable one
// with its error, until a write through the object, which reads the file afresh and drops the copy.
TEST_F(IniFileTest, AHeldCopyAnswersFromOneStateOfTheFileUntilAWrite)
{
    const std::string path = pathOf("held.ini");
    writeBytes(path, "[S]\nk=one\nn=5\n[T]\nx=1\n");
    IniFile ini(path);
    ini.holdContent();
    writeBytes(path, "[S]\nk=two\nn=6\n[T]\nx=2\n[U]\n");
    EXPECT_EQ(ini.readString("S", "k", ""), "one");
    EXPECT_EQ(ini.readInteger("S", "n", 0), 5);
    EXPECT_EQ(ini.readSection("T"), (std::vector<IniFile::KeyValue>{{"x", "1"}}));
    EXPECT_FALSE(ini.sectionExists("U"));
    EXPECT_TRUE(ini.valueExists("T", "x"));

    ASSERT_TRUE(ini.writeString("S", "w", "3"));
    EXPECT_EQ(ini.readString("S", "k", ""), "two") << "the write started from the file as it was";
    EXPECT_TRUE(ini.sectionExists("U"));
    EXPECT_EQ(readBytes(path), "[S]\nk=two\nn=6\nw=3\r\n[T]\nx=2\n[U]\n");

    const std::string folder = pathOf("folder-held.ini");
    std::filesystem::create_directory(folder);
    IniFile unreadable(folder);
    unreadable.holdContent();
    EXPECT_EQ(unreadable.readString("S", "k", "d"), "d");
    EXPECT_FALSE(unreadable.errorString().isEmpty());
}

TEST_F(IniFileTest, ListsSectionsAndKeysInFileOrderFirstDuplicateWins)
{
    const std::string path = pathOf("list.ini");
    writeBytes(path, "[B]\nz=1\na=2\nZ=3\njunk\n;c=4\n[A]\nq=5\n[b]\nextra=6\n");
    const IniFile ini(path);
    EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(ini.keyNames("b"), (std::vector<std::string>{"z", "a"}));
    EXPECT_EQ(ini.readSection("B"), (std::vector<IniFile::KeyValue>{{"z", "1"}, {"a", "2"}}));
    EXPECT_TRUE(ini.readSection("C").empty());
    EXPECT_TRUE(ini.sectionExists("a"));
}

TEST_F(IniFileTest, ReadsIntegers)
{
    struct Case
    {
        std::string value;
        long long expected;
    };
    const std::vector<Case> cases = {
        {"42", 42},
        {" -7 ", -7},
        {"+5", 5},
        {"0x1F", 31},
        {"0X10", 16},
        {"-0x10", -16},
        {"9223372036854775807", LLONG_MAX},
        {"-9223372036854775808", LLONG_MIN},
        {"9223372036854775808", -1},
        {"99999999999999999999", -1},
        {"abc", -1},
        {"12abc", -1},
        {"1 2", -1},
        {"", -1},
        {"0x", -1},
        {"--1", -1},
        {"0xG", -1},
    };
    const std::string path = pathOf("int.ini");
    const IniFile ini(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        writeBytes(path, "[S]\nn=" + c.value + "\n");
        EXPECT_EQ(ini.readInteger("S", "n", -1), c.expected);
    }
    EXPECT_EQ(ini.readInteger("S", "absent", 99), 99);
}

TEST_F(IniFileTest, WritingKeepsEveryOtherByteOfTheFile)
{
    const std::string path = pathOf("keep.ini");
    // BOM, a comment, LF endings, a junk line, a blank line and a last line without newline.
    writeBytes(path, "\xEF\xBB\xBF; header\n[A]\nx=1\njunk\n\n; about B\n[B]\r\ny=2");
    IniFile ini(path);

    ASSERT_TRUE(ini.writeString("a", "X", "9")) << ini.errorString().toStdString();
    EXPECT_EQ(readBytes(path), "\xEF\xBB\xBF; header\n[A]\nX=9\r\njunk\n\n; about B\n[B]\r\ny=2");

    ASSERT_TRUE(ini.writeString("A", "new", "n"));
    EXPECT_EQ(readBytes(path), "\xEF\xBB\xBF; header\n[A]\nX=9\r\nnew=n\r\njunk\n\n; about B\n[B]\r\ny=2");

    ASSERT_TRUE(ini.writeString("B", "z", "3"));
    EXPECT_EQ(readBytes(path), "\xEF\xBB\xBF; header\n[A]\nX=9\r\nnew=n\r\njunk\n\n; about B\n[B]\r\ny=2\r\nz=3\r\n");

    ASSERT_TRUE(ini.writeString("C", "k", "v"));
    EXPECT_EQ(readBytes(path),
              "\xEF\xBB\xBF; header\n[A]\nX=9\r\nnew=n\r\njunk\n\n; about B\n[B]\r\ny=2\r\nz=3\r\n\r\n[C]\r\nk=v\r\n");
}

// Writing a value as the file already holds it alters nothing: the file is not replaced (the same
// file stays, untouched); another value replaces it.
TEST_F(IniFileTest, AValueWrittenAsItStandsLeavesTheFileUntouched)
{
    const std::string path = pathOf("same.ini");
    writeBytes(path, "[S]\r\nk=v\r\nn=1\r\n");
    const auto inode = [&path] {
        struct stat st
        {
        };
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return st.st_ino;
    };
    const ino_t before = inode();
    IniFile ini(path);
    ASSERT_TRUE(ini.writeValues({{"S", {{"k", "v"}, {"n", "1"}}}})) << ini.errorString().toStdString();
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(readBytes(path), "[S]\r\nk=v\r\nn=1\r\n");
    ASSERT_TRUE(ini.writeInteger("S", "n", 2));
    EXPECT_NE(inode(), before);
    EXPECT_EQ(readBytes(path), "[S]\r\nk=v\r\nn=2\r\n");
}

TEST_F(IniFileTest, NewKeyGoesIntoTheFirstOfDuplicateSections)
{
    const std::string path = pathOf("dup.ini");
    writeBytes(path, "[S]\r\na=1\r\n[T]\r\n[S]\r\nb=2\r\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.writeString("s", "c", "3"));
    EXPECT_EQ(readBytes(path), "[S]\r\na=1\r\nc=3\r\n[T]\r\n[S]\r\nb=2\r\n");
    ASSERT_TRUE(ini.writeString("T", "d", "4"));
    EXPECT_EQ(readBytes(path), "[S]\r\na=1\r\nc=3\r\n[T]\r\nd=4\r\n[S]\r\nb=2\r\n");
}

TEST_F(IniFileTest, WrittenValuesReadBackExactly)
{
    const std::vector<std::string> values = {
        "plain",
        "",
        " padded ",
        "\ttab",
        "\"quoted\"",
        "'single'",
        "\"",
        "a=b",
        "; not a comment",
        "\x87\x40\x83\x5D\x81\x40", // CP932 bytes, one ending in a full-width space
    };
    const std::string path = pathOf("values.ini");
    IniFile ini(path);
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(ini.writeString("S", "k", value)) << ini.errorString().toStdString();
        EXPECT_EQ(ini.readString("S", "k", "<default>"), value);
    }
    ASSERT_TRUE(ini.writeInteger("S", "n", -123));
    EXPECT_EQ(ini.readInteger("S", "n", 0), -123);
    EXPECT_EQ(ini.readString("S", "n", ""), "-123");
}

TEST_F(IniFileTest, RefusesNamesThatWouldBreakTheFile)
{
    struct Case
    {
        const char* what;
        std::string section, key, value;
    };
    const std::vector<Case> cases = {
        {"= in key", "S", "a=b", "v"},
        {"empty key", "S", " ", "v"},
        {"key read back as comment", "S", ";k", "v"},
        {"key read back as section", "S", "[k", "v"},
        {"line break in key", "S", "k\nx", "v"},
        {"] in section", "S]x", "k", "v"},
        {"empty section", "", "k", "v"},
        {"line break in section", "S\n", "k", "v"},
        // Read back, the lone lead byte would take the closing bracket as its trail.
        {"section ending in a lead byte", "S\xf7", "k", "v"},
    };
    const std::string path = pathOf("refuse.ini");
    const std::string original = "[S]\r\nk=old\r\n";
    writeBytes(path, original);
    IniFile ini(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ini.writeString(c.section, c.key, c.value));
        EXPECT_FALSE(ini.errorString().isEmpty());
        EXPECT_EQ(readBytes(path), original);
    }
    // A refused name costs only its own key: the rest of the batch is written.
    EXPECT_FALSE(ini.writeValues({{"S", {{"k", "new"}, {"a=b", "x"}}}, {"T]", {{"y", "1"}}}, {"U", {{"z", "2"}}}}));
    EXPECT_TRUE(ini.errorString().contains(QStringLiteral("a=b")));
    EXPECT_EQ(readBytes(path), "[S]\r\nk=new\r\n\r\n[U]\r\nz=2\r\n");
}

// A value cannot span lines; each line break (CR LF, CR or LF) is stored as one space
// rather than the value, and the other keys written with it, being lost.
TEST_F(IniFileTest, LineBreaksInValuesAreStoredAsSpaces)
{
    const std::string path = pathOf("breaks.ini");
    IniFile ini(path);
    ASSERT_TRUE(ini.writeValues({{"S", {{"DATA", "0001"}, {"NAME", "a\r\n[Other]\rx=1\nb"}, {"END", "e\r\n"}}}}))
        << ini.errorString().toStdString();
    EXPECT_EQ(readBytes(path), "[S]\r\nDATA=0001\r\nNAME=a [Other] x=1 b\r\nEND=\"e \"\r\n");
    EXPECT_EQ(ini.readString("S", "NAME", ""), "a [Other] x=1 b");
    EXPECT_EQ(ini.readString("S", "END", ""), "e ");
    EXPECT_FALSE(ini.sectionExists("Other"));
}

TEST_F(IniFileTest, WriteValuesChangesSeveralSectionsInOneReplacement)
{
    const std::string path = pathOf("batch.ini");
    writeBytes(path, "[A]\r\nx=1\r\n");
    const std::string keep = pathOf("keep.ini");
    ASSERT_EQ(::link(path.c_str(), keep.c_str()), 0);
    IniFile ini(path);
    ASSERT_TRUE(ini.writeValues({{"A", {{"x", "2"}, {"y", "3"}}}, {"B", {{"z", "4"}}}}));
    EXPECT_EQ(readBytes(path), "[A]\r\nx=2\r\ny=3\r\n\r\n[B]\r\nz=4\r\n");
    // The name now points at a new file; the old one was never written in place.
    EXPECT_EQ(readBytes(keep), "[A]\r\nx=1\r\n");
}

// New files get the create mode less the process's umask; a replaced file keeps its mode.
TEST_F(IniFileTest, NewFileGetsCreateModeUnderTheUmaskAndExistingFileKeepsItsMode)
{
    struct UmaskScope
    {
        explicit UmaskScope(mode_t mask) : saved(::umask(mask)) {}
        ~UmaskScope() { ::umask(saved); }
        mode_t saved;
    };
    struct Case
    {
        const char* name;
        mode_t umask;
        std::optional<mode_t> createMode;
        mode_t expected;
    };
    const Case cases[] = {
        {"plain022.ini", 022, std::nullopt, 0644}, {"plain027.ini", 027, std::nullopt, 0640},
        {"plain002.ini", 002, std::nullopt, 0664}, {"secret002.ini", 002, 0600, 0600},
        {"secret077.ini", 077, 0640, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UmaskScope mask(c.umask);
        IniFile ini(pathOf(c.name));
        if (c.createMode) {
            ini.setCreateMode(*c.createMode);
        }
        ASSERT_TRUE(ini.writeString("S", "k", "v"));
        EXPECT_EQ(readBytes(pathOf(c.name)), "[S]\r\nk=v\r\n");
        EXPECT_EQ(modeOf(pathOf(c.name)), c.expected);
    }

    const std::string shared = pathOf("shared.ini");
    writeBytes(shared, "[S]\r\n");
    ASSERT_EQ(::chmod(shared.c_str(), 0664), 0);
    const UmaskScope mask(077);
    IniFile other(shared);
    other.setCreateMode(0600);
    ASSERT_TRUE(other.writeString("S", "k", "v"));
    EXPECT_EQ(modeOf(shared), 0664u);
}

TEST_F(IniFileTest, WritingThroughASymlinkUpdatesItsTarget)
{
    const std::string target = pathOf("target.ini");
    const std::string link = pathOf("link.ini");
    writeBytes(target, "[S]\r\nk=old\r\n");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    IniFile ini(link);
    ASSERT_TRUE(ini.writeString("S", "k", "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readBytes(target), "[S]\r\nk=new\r\n");
}

TEST_F(IniFileTest, WriteIntoAMissingFolderFailsAndCreatesNothing)
{
    IniFile ini(pathOf("missing/settings.ini"));
    EXPECT_FALSE(ini.writeString("S", "k", "v"));
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_FALSE(std::filesystem::exists(pathOf("missing")));
}

TEST_F(IniFileTest, WriteIntoAReadOnlyFolderLeavesTheOldFile)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    const std::string path = pathOf("ro.ini");
    const std::string original = "; keep\n[S]\nk=old\n";
    writeBytes(path, original);
    ASSERT_EQ(::chmod(m_dir.path().toLocal8Bit().constData(), 0500), 0);
    IniFile ini(path);
    const bool written = ini.writeString("S", "k", "new");
    const std::vector<std::string> entries = folderEntries();
    ::chmod(m_dir.path().toLocal8Bit().constData(), 0700);
    EXPECT_FALSE(written);
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_EQ(readBytes(path), original);
    EXPECT_EQ(entries, std::vector<std::string>{"ro.ini"});
}

// A write that fails halfway (here the file size limit of the process) removes its
// temporary file and leaves the old file as it was. Runs in a child process so that the
// limit does not touch the test program.
TEST_F(IniFileTest, WriteFailingHalfwayLeavesTheOldFileAndNoTemporaryFile)
{
    const std::string path = pathOf("big.ini");
    const std::string original = "; keep\n[S]\nk=old\n";
    writeBytes(path, original);

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        IniFile ini(path);
        const bool written = ini.writeString("S", "k", std::string(100000, 'x'));
        ::_exit(written ? 1 : (ini.errorString().isEmpty() ? 2 : 0));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: write reported success, 2: no error text";
    EXPECT_EQ(readBytes(path), original);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"big.ini"});
}

TEST_F(IniFileTest, EraseSectionRemovesEveryDuplicateWithItsLines)
{
    const std::string path = pathOf("erase.ini");
    writeBytes(path, "; top\n[A]\nx=1\n[S]\nk=1\n; inside S\n[B]\ny=2\n[s]\nk=2\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.eraseSection("S"));
    EXPECT_EQ(readBytes(path), "; top\n[A]\nx=1\n[B]\ny=2\n");
    EXPECT_FALSE(ini.sectionExists("S"));

    // Nothing to erase: no change, no new file.
    ASSERT_TRUE(ini.eraseSection("S"));
    EXPECT_EQ(readBytes(path), "; top\n[A]\nx=1\n[B]\ny=2\n");
    IniFile absent(pathOf("absent.ini"));
    EXPECT_TRUE(absent.eraseSection("S"));
    EXPECT_FALSE(absent.fileExists());
}

TEST_F(IniFileTest, DeleteKeyRemovesEveryDuplicateInTheFirstSection)
{
    const std::string path = pathOf("delete.ini");
    writeBytes(path, "[S]\nk=1\nother=x\nK=2\n[T]\nk=3\n[S]\nk=4\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.deleteKey("s", "k"));
    // Reads look only at the first [S], so the key is gone for every reader.
    EXPECT_EQ(readBytes(path), "[S]\nother=x\n[T]\nk=3\n[S]\nk=4\n");
    EXPECT_FALSE(ini.valueExists("S", "k"));
    EXPECT_EQ(ini.readString("T", "k", ""), "3");

    ASSERT_TRUE(ini.deleteKey("S", "absent"));
    EXPECT_EQ(readBytes(path), "[S]\nother=x\n[T]\nk=3\n[S]\nk=4\n");
}

TEST_F(IniFileTest, UnreadableFileIsAnErrorNotAnEmptyFile)
{
    const std::string path = pathOf("folder.ini");
    std::filesystem::create_directory(path);
    IniFile ini(path);
    EXPECT_EQ(ini.readString("S", "k", "d"), "d");
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_FALSE(ini.writeString("S", "k", "v"));
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

// Files in folders that others can write to (data folders) are read and written without
// following links, and only regular files are read, so that a link or a special file
// planted there can neither redirect a write nor stall a read.
TEST_F(IniFileTest, WithoutFollowingLinksALinkIsNeitherReadNorWrittenThrough)
{
    const std::string victim = pathOf("victim.ini");
    const std::string original = "[S]\r\nk=victim\r\nsecret=1\r\n";
    writeBytes(victim, original);
    const std::string link = pathOf("link.ini");
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);

    IniFile ini(link);
    ini.setFollowLinks(false);
    EXPECT_FALSE(ini.fileExists());
    EXPECT_EQ(ini.readString("S", "secret", "none"), "none");
    EXPECT_FALSE(ini.errorString().isEmpty());
    // A write replaces the link itself with a file of its own.
    ASSERT_TRUE(ini.writeString("S", "k", "new")) << ini.errorString().toStdString();
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readBytes(link), "[S]\r\nk=new\r\n");
    EXPECT_EQ(readBytes(victim), original);
    EXPECT_TRUE(ini.fileExists());
}

// A FIFO, a device or an oversized file is an error, not something to wait on or read
// to the end. Runs in a child process with an alarm, so that a hang fails the test.
TEST_F(IniFileTest, OnlyRegularFilesOfAModestSizeAreRead)
{
    const std::string fifo = pathOf("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = pathOf("zero.ini");
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    const std::string huge = pathOf("huge.ini");
    writeBytes(huge, "[S]\r\nk=v\r\n");
    ASSERT_EQ(::truncate(huge.c_str(), 64L * 1024 * 1024), 0); // sparse, takes no space

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::alarm(20);
        int failures = 0;
        for (const std::string& path : {fifo, zero, huge}) {
            IniFile ini(path);
            // An oversized file is still a file; the others are not.
            if (ini.readString("S", "k", "d") != "d" || ini.errorString().isEmpty() ||
                ini.fileExists() != (path == huge) || ini.writeString("S", "k", "w")) {
                ++failures;
            }
        }
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "hung or crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "files read, written or called present";
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace
} // namespace rendo
