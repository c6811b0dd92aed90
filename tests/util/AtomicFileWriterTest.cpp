#include "util/AtomicFileWriter.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace rendo {
namespace {

namespace fs = std::filesystem;
using Step = AtomicFileWriter::Step;

class AtomicFileWriterTest : public ::testing::Test
{
protected:
    std::string pathOf(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }

    static void writeBytes(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string readBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static mode_t modeOf(const std::string& path)
    {
        struct stat st = {};
        return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 01000u;
    }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir.path().toStdString())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static AtomicFileWriter::Result replace(const std::string& target, FileModeRule rule, const std::string& bytes)
    {
        AtomicFileWriter writer(target, rule);
        AtomicFileWriter::Result result = writer.open();
        if (result.ok()) {
            result = writer.write(bytes);
        }
        return result.ok() ? writer.commit() : result;
    }

    QTemporaryDir m_dir;
};

// The mode rules: a new file as the umask allows (or exactly as given), a replaced plain file
// keeping its own, whatever stood in its place otherwise replaced by a new file.
TEST_F(AtomicFileWriterTest, TheNewFileGetsTheModeItsRuleSays)
{
    struct Case
    {
        const char* what;
        FileModeRule rule;
        std::optional<mode_t> earlier; // the mode of an earlier plain file, none for a new file
        mode_t umask;
        mode_t expected;
    };
    const Case cases[] = {
        {"new, usual mode", FileModeRule::keepOrCreate(), std::nullopt, 027, 0640},
        {"new, owner only", FileModeRule::keepOrCreate(0600), std::nullopt, 022, 0600},
        {"new, umask off", FileModeRule::keepOrCreate(0644), std::nullopt, 0, 0644},
        {"replaced keeps", FileModeRule::keepOrCreate(), 0604, 077, 0604},
        {"replaced keeps, with group", FileModeRule::keepWithGroupOrCreate(0600), 0640, 022, 0640},
        {"exactly, new", FileModeRule::exactly(0751), std::nullopt, 077, 0751},
        {"exactly, over another mode", FileModeRule::exactly(0000), 0644, 022, 0000},
    };
    for (const Case& c : cases) {
        const std::string target = pathOf("mode.txt");
        fs::remove(target);
        if (c.earlier) {
            writeBytes(target, "earlier");
            ::chmod(target.c_str(), *c.earlier);
        }
        const mode_t saved = ::umask(c.umask);
        const AtomicFileWriter::Result result = replace(target, c.rule, "new");
        ::umask(saved);
        EXPECT_TRUE(result.ok()) << c.what << ": step " << static_cast<int>(result.step);
        EXPECT_EQ(modeOf(target), c.expected) << c.what;
        ::chmod(target.c_str(), 0600);
        EXPECT_EQ(readBytes(target), "new") << c.what;
        EXPECT_EQ(entries(), std::vector<std::string>{"mode.txt"}) << c.what;
    }
}

// A link in the target's place is replaced by the file, never written through, and what it
// pointed at keeps its bytes and mode.
TEST_F(AtomicFileWriterTest, ALinkAtTheTargetIsReplacedNotFollowed)
{
    const std::string pointee = pathOf("pointee.txt");
    writeBytes(pointee, "theirs");
    ::chmod(pointee.c_str(), 0604);
    fs::create_symlink(pointee, pathOf("link.txt"));
    const mode_t saved = ::umask(022);
    EXPECT_TRUE(replace(pathOf("link.txt"), FileModeRule::keepOrCreate(), "ours").ok());
    ::umask(saved);
    EXPECT_FALSE(fs::is_symlink(pathOf("link.txt")));
    EXPECT_EQ(readBytes(pathOf("link.txt")), "ours");
    EXPECT_EQ(modeOf(pathOf("link.txt")), 0644u);
    EXPECT_EQ(readBytes(pointee), "theirs");
    EXPECT_EQ(modeOf(pointee), 0604u);
}

// While it is written the new contents sit in an owner-only scratch file beside the target
// and the target is the earlier file; a writer given up (or failing) leaves exactly that.
TEST_F(AtomicFileWriterTest, UntilCommitTheEarlierFileStaysAndNothingIsLeftBehind)
{
    const std::string target = pathOf("data.ini");
    writeBytes(target, "earlier");
    {
        AtomicFileWriter writer(target, FileModeRule::keepOrCreate());
        ASSERT_TRUE(writer.open().ok());
        ASSERT_TRUE(writer.write("half of the new").ok());
        const std::string scratch = fs::path(writer.scratchPath()).filename().string();
        EXPECT_EQ(scratch.size(), std::string(".data.ini.rendo-tmp.").size() + 10) << scratch;
        EXPECT_EQ(scratch.rfind(".data.ini.rendo-tmp.", 0), 0u) << scratch;
        EXPECT_EQ(fs::path(writer.scratchPath()).parent_path(), fs::path(m_dir.path().toStdString()));
        EXPECT_EQ(modeOf(writer.scratchPath()), 0600u);
        EXPECT_EQ(readBytes(target), "earlier");
    }
    EXPECT_EQ(readBytes(target), "earlier");
    EXPECT_EQ(entries(), std::vector<std::string>{"data.ini"});

    // Failures without the fault shim: a folder that is missing, a folder in the file's place.
    const AtomicFileWriter::Result missing = replace(pathOf("none/data.ini"), FileModeRule::keepOrCreate(), "x");
    EXPECT_EQ(missing.step, Step::Create);
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_FALSE(missing.replaced());
    fs::create_directories(pathOf("busy.ini/inside"));
    const AtomicFileWriter::Result folder = replace(pathOf("busy.ini"), FileModeRule::keepOrCreate(), "x");
    EXPECT_EQ(folder.step, Step::Rename);
    EXPECT_FALSE(folder.replaced());
    EXPECT_TRUE(fs::is_directory(pathOf("busy.ini/inside")));
    EXPECT_EQ(entries(), (std::vector<std::string>{"busy.ini", "data.ini"}));
}

// The first size bytes of the source go in, also past one copy block; a source shorter than
// that is a failure that leaves the earlier file.
TEST_F(AtomicFileWriterTest, CopyFromTakesExactlyTheGivenBytes)
{
    std::string big(9 << 20, 'a');
    for (std::size_t i = 0; i < big.size(); i += 4093) {
        big[i] = static_cast<char>('b' + i % 20);
    }
    writeBytes(pathOf("source"), big + "tail not copied");
    const int source = ::open(pathOf("source").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(source, 0);
    const std::string target = pathOf("copy");
    writeBytes(target, "earlier");
    {
        AtomicFileWriter writer(target, FileModeRule::keepOrCreate());
        ASSERT_TRUE(writer.open().ok());
        ASSERT_TRUE(writer.copyFrom(source, big.size()).ok());
        ASSERT_TRUE(writer.commit().ok());
    }
    EXPECT_TRUE(readBytes(target) == big);

    AtomicFileWriter shorter(target, FileModeRule::keepOrCreate());
    ASSERT_TRUE(shorter.open().ok());
    const AtomicFileWriter::Result result = shorter.copyFrom(source, big.size() + 1000);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error, EIO);
    EXPECT_TRUE(readBytes(target) == big);
    EXPECT_EQ(entries(), (std::vector<std::string>{"copy", "source"}));
    ::close(source);
}

// A file past several flushing steps, written as the export writes it or copied, comes out
// whole; a writer dropped while its flusher runs (an export cancelled) leaves the earlier file
// and nothing else.
TEST_F(AtomicFileWriterTest, ALargeFileFlushedAsItGrowsIsWholeOrAbsent)
{
    std::string piece(1 << 20, 'a');
    std::string big;
    for (int i = 0; i < 40; ++i) {
        piece[static_cast<std::size_t>(i) * 997] = static_cast<char>('b' + i % 20);
        big += piece;
    }
    const std::string target = pathOf("large.xml");
    writeBytes(target, "earlier");
    {
        AtomicFileWriter writer(target, FileModeRule::keepOrCreate());
        ASSERT_TRUE(writer.open().ok());
        for (std::size_t at = 0; at < big.size(); at += piece.size()) {
            ASSERT_TRUE(writer.write(std::string_view(big).substr(at, piece.size())).ok());
        }
        EXPECT_EQ(readBytes(target), "earlier");
    }
    EXPECT_EQ(readBytes(target), "earlier");
    EXPECT_EQ(entries(), std::vector<std::string>{"large.xml"});

    EXPECT_TRUE(replace(target, FileModeRule::keepOrCreate(), big).ok());
    EXPECT_TRUE(readBytes(target) == big);
    const int source = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(source, 0);
    AtomicFileWriter copy(pathOf("copy.xml"), FileModeRule::keepOrCreate());
    ASSERT_TRUE(copy.open().ok());
    ASSERT_TRUE(copy.copyFrom(source, big.size()).ok());
    ASSERT_TRUE(copy.commit().ok());
    ::close(source);
    EXPECT_TRUE(readBytes(pathOf("copy.xml")) == big);
    EXPECT_EQ(entries(), (std::vector<std::string>{"copy.xml", "large.xml"}));
}

// Abandoned scratch files of any target in the folder go (a run killed while writing one
// name leaves it for a run writing another); one being written now stays, and so do names
// without the scratch marker (a user's hidden file of the look ".NAME." and ten characters
// among them), look-alikes and other users' files.
TEST_F(AtomicFileWriterTest, RemoveLeftoversTakesOnlyAbandonedScratchFiles)
{
    const std::string target = pathOf("out.xml");
    writeBytes(pathOf(".out.xml.rendo-tmp.abandoned0"), "left by a crash");
    writeBytes(pathOf(".other.xml.rendo-tmp.abandoned0"), "another target's, left by a crash");
    std::vector<std::string> expected{
        ".out.xml.abandoned0",           // a user's hidden file
        ".notes.k9Zq1Xw0Pa",             // the same
        ".out.xml.rendo-tmp.short",      // too short a random part
        ".out.xml.rendo-tmp.abandoned!", // not letters and digits
        "out.xml.rendo-tmp.abandoned0",  // not hidden
        ".rendo-tmp.abandoned0",         // no target's name
        ".out.xml.rendo-tmpXabandoned0", // the marker is not there
    };
    for (const std::string& name : expected) {
        writeBytes(pathOf(name), "not ours");
    }
    if (::geteuid() == 0) {
        writeBytes(pathOf(".theirs.xml.rendo-tmp.abandoned0"), "another user's");
        ASSERT_EQ(::chown(pathOf(".theirs.xml.rendo-tmp.abandoned0").c_str(), 65534, 65534), 0);
        expected.push_back(".theirs.xml.rendo-tmp.abandoned0");
    }
    AtomicFileWriter live(target, FileModeRule::keepOrCreate());
    ASSERT_TRUE(live.open().ok());
    AtomicFileWriter liveOther(pathOf("other.xml"), FileModeRule::keepOrCreate());
    ASSERT_TRUE(liveOther.open().ok());
    expected.push_back(fs::path(live.scratchPath()).filename().string());
    expected.push_back(fs::path(liveOther.scratchPath()).filename().string());

    AtomicFileWriter::removeLeftovers(target);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(), expected);
}

// A link is put in place the same way: over a file, never into a folder in its place.
TEST_F(AtomicFileWriterTest, ReplaceWithLinkSwapsTheEntryWhole)
{
    writeBytes(pathOf("entry"), "a file");
    EXPECT_TRUE(AtomicFileWriter::replaceWithLink(pathOf("entry"), "somewhere/else").ok());
    EXPECT_EQ(fs::read_symlink(pathOf("entry")), fs::path("somewhere/else"));

    fs::create_directories(pathOf("folder/inside"));
    const AtomicFileWriter::Result result = AtomicFileWriter::replaceWithLink(pathOf("folder"), "x");
    EXPECT_EQ(result.step, Step::Rename);
    EXPECT_TRUE(fs::is_directory(pathOf("folder/inside")));
    EXPECT_EQ(entries(), (std::vector<std::string>{"entry", "folder"}));
}

// Flushing a folder: one that is there, and one that is missing.
TEST_F(AtomicFileWriterTest, FlushFolderSaysWhatFailed)
{
    fs::create_directories(pathOf("real"));
    EXPECT_EQ(AtomicFileWriter::flushFolder(pathOf("real")), 0);
    EXPECT_EQ(AtomicFileWriter::flushFolder(pathOf("missing")), ENOENT);
}

} // namespace
} // namespace rendo
