#include "export/TXmlSaveDoc.h"

#include "ExportTestSupport.h"
#include "SharedSettingsGuard.h"
#include "data/SharedSettings.h"
#include "export/XmlSaveError.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sys/stat.h>

namespace rendo {
namespace {

using testing::folderEntries;
using testing::readBytes;
using testing::runInChild;
using testing::writeBytes;

// "ソ" in CP932: its second byte is a backslash; "㈱" is an NEC extension (0x87 0x8A).
const std::string kSo = "\x83\x5c";
const std::string kKabu = "\x87\x8a";

class TXmlSaveDocTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path().toStdString();
        std::filesystem::create_directory(spoolFolder());
        Shared().TempFolder = spoolFolder();
    }
    void TearDown() override { m_settings.restore(); }

    std::string spoolFolder() const { return m_folder + "/spool"; }
    std::string pathOf(const std::string& name) const { return m_folder + "/" + name; }

    QTemporaryDir m_dir;
    std::string m_folder;
    SharedSettingsGuard m_settings;
};

TEST(TXmlSaveDocEscape, ReplacesTheFiveCharactersEverywhere)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"plain", "plain"},
        {"a&b&c", "a&amp;b&amp;c"},
        {"<>\"'", "&lt;&gt;&quot;&apos;"},
        // '&' goes first, so an entity in the text is escaped as text, not kept.
        {"&amp;", "&amp;amp;"},
        {kSo + "&" + kKabu, kSo + "&amp;" + kKabu},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(TXmlSaveDoc::EscapeText(text), expected) << text;
    }
}

TEST_F(TXmlSaveDocTest, WritesTheTreeInDocumentOrderWithDoubleEscaping)
{
    TXmlSaveDoc doc(pathOf("out.xml"), "1.0", "Shift_JIS", "yes");
    const auto root = doc.CreateRootNode("ROOT", "urn:x");
    const auto a = doc.AddNode({}, "A", "line", "1");
    const auto b = doc.AddNode(a, "B");
    doc.AddTextNode(b, "T", "x<y & \"z\"", "k", "v\"&");
    doc.AddTextNode(b, "E", "");
    // Writing under A again closes B first; a node without parent goes under the root.
    doc.AddTextNode(a, "U", kKabu + kSo);
    doc.AddNode({}, "C");
    doc.AddTextNode(root, "D", "'");
    doc.Save();

    EXPECT_EQ(readBytes(pathOf("out.xml")),
              "<?xml version=\"1.0\" encoding=\"Shift_JIS\" standalone=\"yes\"?>\r\n"
              "<ROOT xmlns=\"urn:x\">\r\n"
              "<A line=\"1\">\r\n"
              "<B>\r\n"
              "<T k=\"v&amp;quot;&amp;amp;\">x&amp;lt;y &amp;amp; &amp;quot;z&amp;quot;</T>\r\n"
              "<E></E>\r\n"
              "</B>\r\n"
              "<U>" +
                  kKabu + kSo +
                  "</U>\r\n"
                  "</A>\r\n"
                  "<C>\r\n"
                  "</C>\r\n"
                  "<D>&amp;apos;</D>\r\n"
                  "</ROOT>\r\n");

    // A reader sees the entity texts the layer made, and the CP932 bytes untouched.
    pugi::xml_document read;
    ASSERT_TRUE(read.load_file(pathOf("out.xml").c_str(), pugi::parse_default, pugi::encoding_utf8));
    const pugi::xml_node t = read.child("ROOT").child("A").child("B").child("T");
    EXPECT_STREQ(t.text().get(), "x&lt;y &amp; &quot;z&quot;");
    EXPECT_STREQ(t.attribute("k").value(), "v&quot;&amp;");
    EXPECT_EQ(std::string(read.child("ROOT").child("A").child("U").text().get()), kKabu + kSo);
    EXPECT_STREQ(read.child("ROOT").child("D").text().get(), "&apos;");
}

// A company, account or asset name may hold control characters that no XML reader accepts.
TEST_F(TXmlSaveDocTest, ControlCharactersXmlForbidsBecomeSpacesEverywhereAndAreCounted)
{
    std::string forbidden;
    for (char c = 0; c < 0x20; ++c) {
        if (c != '\t' && c != '\n' && c != '\r') {
            forbidden += c;
        }
    }
    ASSERT_EQ(forbidden.size(), 29u);
    const std::string one(1, '\x01');
    const std::string nul(1, '\0');

    TXmlSaveDoc doc(pathOf("out.xml"), "1.0", "Shift_JIS");
    const auto root = doc.CreateRootNode("R");
    doc.AddTextNode(root, "T", "a" + forbidden + "b\t\r\n" + kSo + "\x7f");
    doc.AddNode(root, "A", "k", "x" + one + "y");
    doc.AddTextNode(root, "U", nul + "&", "k", "\x1f");
    const std::string_view itemNames[] = {"P", "Q"};
    const TXmlSaveDoc::NameList names(itemNames);
    const std::string texts[] = {"\x0b" + kKabu, "plain"};
    doc.AddTextNodes(root, names, std::vector<std::string_view>{texts[0], texts[1]});
    EXPECT_EQ(doc.ReplacedControlCharacters(), 29u + 1 + 2 + 1);
    doc.Save();

    // Tab, line feed and carriage return stay, and so do DEL and double-byte characters.
    EXPECT_EQ(readBytes(pathOf("out.xml")), "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
                                            "<R>\r\n"
                                            "<T>a" +
                                                std::string(29, ' ') + "b\t\r\n" + kSo +
                                                "\x7f</T>\r\n"
                                                "<A k=\"x y\">\r\n"
                                                "</A>\r\n"
                                                "<U k=\" \"> &amp;amp;</U>\r\n"
                                                "<P> " +
                                                kKabu +
                                                "</P>\r\n"
                                                "<Q>plain</Q>\r\n"
                                                "</R>\r\n");
    pugi::xml_document read;
    EXPECT_TRUE(read.load_file(pathOf("out.xml").c_str(), pugi::parse_default, pugi::encoding_utf8));

    TXmlSaveDoc clean(pathOf("clean.xml"), "1.0", "Shift_JIS");
    clean.AddTextNode(clean.CreateRootNode("R"), "T", "a\tb\r\n", "k", "v\t");
    EXPECT_EQ(clean.ReplacedControlCharacters(), 0u);
}

TEST_F(TXmlSaveDocTest, MisuseOfTheOpenElementStackIsAProgrammingError)
{
    TXmlSaveDoc doc(pathOf("closed.xml"), "1.0", "Shift_JIS");
    EXPECT_THROW(doc.AddNode({}, "A"), std::logic_error); // no document element yet
    const auto root = doc.CreateRootNode("R");
    EXPECT_THROW(doc.CreateRootNode("R2"), std::logic_error);
    const auto a = doc.AddNode(root, "A");
    const auto b = doc.AddNode(a, "B");
    doc.AddNode(root, "C"); // closes B and A
    EXPECT_THROW(doc.AddNode(a, "X"), std::logic_error);
    EXPECT_THROW(doc.AddTextNode(b, "X", "t"), std::logic_error);
    EXPECT_THROW(doc.AddNode(TXmlSaveDoc::Element{999}, "X"), std::logic_error);
    doc.Save();
    // Saving closed the document element, and the document is spent.
    EXPECT_THROW(doc.AddNode({}, "X"), std::logic_error);
    EXPECT_THROW(doc.AddTextNode(root, "X", "t"), std::logic_error);
    EXPECT_THROW(doc.Save(), std::logic_error);

    pugi::xml_document read;
    ASSERT_TRUE(read.load_file(pathOf("closed.xml").c_str()));
    EXPECT_TRUE(read.child("R").child("A").child("B"));
    EXPECT_TRUE(read.child("R").child("C"));
    EXPECT_FALSE(read.child("R").child("X"));
}

TEST_F(TXmlSaveDocTest, NamesThatAreNoXmlNamesAreRefused)
{
    TXmlSaveDoc doc(pathOf("names.xml"), "1.0", "Shift_JIS");
    const auto root = doc.CreateRootNode("R");
    for (const std::string name : {"", "A&B", "1A", "A B", "A<"}) {
        EXPECT_THROW(doc.AddNode(root, name), XmlSaveError) << name;
        if (!name.empty()) { // an empty attribute name means no attribute
            EXPECT_THROW(doc.AddTextNode(root, "T", "x", name, "v"), XmlSaveError) << name;
        }
    }
    // The document stays usable: nothing half-written got in.
    doc.AddTextNode(root, "ok", "1", "line", "2");
    doc.Save();
    pugi::xml_document read;
    ASSERT_TRUE(read.load_file(pathOf("names.xml").c_str()));
    EXPECT_STREQ(read.child("R").child("ok").attribute("line").value(), "2");
    EXPECT_EQ(std::distance(read.child("R").begin(), read.child("R").end()), 1);
}

// The document goes straight into a scratch file beside the target, closed to others, and
// nothing into the temporary folder.
TEST_F(TXmlSaveDocTest, SaveReplacesAnExistingFileFromAScratchFileBesideIt)
{
    const std::string path = pathOf("out.xml");
    writeBytes(path, "old and longer than the new document will be, to show nothing of it stays behind");
    ::chmod(path.c_str(), 0640);
    {
        TXmlSaveDoc doc(path, "1.0", "Shift_JIS");
        doc.CreateRootNode("R");
        const std::vector<std::string> entries = folderEntries(m_folder);
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_TRUE(entries[0].starts_with(".out.xml.rendo-tmp.")) << entries[0];
        struct stat scratch = {};
        ASSERT_EQ(::stat(pathOf(entries[0]).c_str(), &scratch), 0);
        EXPECT_EQ(scratch.st_mode & 0777, 0600u) << "others cannot read the file while it is written";
        EXPECT_EQ(readBytes(path).substr(0, 3), "old") << "the target is untouched until the save";
        doc.Save();
    }
    EXPECT_EQ(readBytes(path), "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<R>\r\n</R>\r\n");
    struct stat st = {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its mode";
    EXPECT_EQ(folderEntries(m_folder), (std::vector<std::string>{"out.xml", "spool"}));
    EXPECT_TRUE(folderEntries(spoolFolder()).empty());
}

// Failures: the earlier file stays as it was and no temporary file is left, whether the
// folder cannot be written or the disk fills, at the save or part-way through the document
// (the file size limit of a child process stands for a full disk).
TEST_F(TXmlSaveDocTest, AFailedSaveLeavesTheEarlierFileAndNoTemporaryFile)
{
    const std::string target = pathOf("target.xml");
    const std::string original = "<?xml version=\"1.0\"?><OLD/>";
    auto fill = [](TXmlSaveDoc& doc, int rows) {
        const auto root = doc.CreateRootNode("R");
        for (int i = 0; i < rows; ++i) {
            doc.AddTextNode(root, "ROW", std::string(100, 'x'), "line", std::to_string(i + 1));
        }
    };
    const mode_t folderMode = 0700;

    struct Case
    {
        const char* what;
        std::function<int()> child;
    };
    // The file size limit counts from the start of the scratch file: at 512 kB, 6,000 rows
    // (about 750 kB) fail when Save writes the rest, 20,000 rows (about 2.5 MB) part-way,
    // while the document is still being built.
    const std::vector<Case> cases = {
        {"folder not writable",
         [&] {
             if (!testing::becomeOutsider()) {
                 return 10;
             }
             TXmlSaveDoc doc(target, "1.0", "Shift_JIS");
             try {
                 fill(doc, 10); // the refusal waits for Save, after what the data have to say
             } catch (const XmlSaveError&) {
                 return 4;
             }
             try {
                 doc.Save();
             } catch (const XmlSaveError& e) {
                 return e.text().contains(QString::fromStdString(target)) ? 0 : 2;
             }
             return 1;
         }},
        {"the disk fills at the save",
         [&] {
             {
                 TXmlSaveDoc whole(pathOf("complete.xml"), "1.0", "Shift_JIS");
                 fill(whole, 6000);
                 whole.Save();
             }
             testing::limitFileSize(512 << 10);
             TXmlSaveDoc doc(target, "1.0", "Shift_JIS");
             try {
                 fill(doc, 6000);
             } catch (const XmlSaveError&) {
                 return 3;
             }
             try {
                 doc.Save();
             } catch (const XmlSaveError& e) {
                 return e.text().contains(QString::fromStdString(target)) ? 0 : 2;
             }
             return 1;
         }},
        {"the disk fills part-way",
         [&] {
             testing::limitFileSize(512 << 10);
             TXmlSaveDoc doc(target, "1.0", "Shift_JIS");
             try {
                 fill(doc, 20000);
                 return 3; // the write should have failed on the way
             } catch (const XmlSaveError& e) {
                 if (!e.text().contains(QString::fromStdString(target))) {
                     return 2;
                 }
             }
             try {
                 doc.Save();
             } catch (const XmlSaveError&) {
                 return 0;
             }
             return 1;
         }},
    };
    for (const Case& c : cases) {
        writeBytes(target, original);
        std::filesystem::remove(pathOf("complete.xml"));
        if (::geteuid() != 0) {
            ::chmod(m_folder.c_str(), std::string(c.what) == "folder not writable" ? 0500 : folderMode);
        }
        const int status = runInChild(c.child);
        ::chmod(m_folder.c_str(), folderMode);
        EXPECT_EQ(status, 0) << c.what
                             << " (1: saved anyway, 2: message without the path, 3: failed late or not at all, 4: "
                                "failed early)";
        EXPECT_EQ(readBytes(target), original) << c.what;
        std::vector<std::string> entries = folderEntries(m_folder);
        std::erase(entries, "complete.xml");
        EXPECT_EQ(entries, (std::vector<std::string>{"spool", "target.xml"})) << c.what;
        EXPECT_TRUE(folderEntries(spoolFolder()).empty()) << c.what;
    }
}

// A link of this user's is followed; one of another user's could send the file anywhere this
// user may write (another user's file, which would then be replaced), so it is refused.
TEST_F(TXmlSaveDocTest, SavingThroughALinkFollowsOnlyLinksOfThisUser)
{
    auto save = [](const std::string& path) {
        TXmlSaveDoc doc(path, "1.0", "Shift_JIS");
        doc.CreateRootNode("NEW");
        doc.Save();
    };
    const std::string newDocument = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<NEW>\r\n</NEW>\r\n";
    std::filesystem::create_directory(pathOf("real"));
    writeBytes(pathOf("real/target.xml"), "old");
    ASSERT_EQ(::symlink("real/target.xml", pathOf("mine.xml").c_str()), 0);
    ASSERT_EQ(::symlink("mine.xml", pathOf("chain.xml").c_str()), 0);
    save(pathOf("chain.xml"));
    EXPECT_EQ(readBytes(pathOf("real/target.xml")), newDocument);
    EXPECT_TRUE(std::filesystem::is_symlink(pathOf("chain.xml")));
    EXPECT_TRUE(std::filesystem::is_symlink(pathOf("mine.xml")));

    if (::geteuid() != 0) {
        return; // only root can give a link away
    }
    writeBytes(pathOf("real/target.xml"), "old");
    ASSERT_EQ(::symlink("real/target.xml", pathOf("theirs.xml").c_str()), 0);
    ASSERT_EQ(::lchown(pathOf("theirs.xml").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::symlink("theirs.xml", pathOf("mine-to-theirs.xml").c_str()), 0);
    for (const char* name : {"theirs.xml", "mine-to-theirs.xml"}) {
        try {
            save(pathOf(name));
            ADD_FAILURE() << name << ": saved through another user's link";
        } catch (const XmlSaveError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromStdString(pathOf(name)))) << e.text().toStdString();
        }
        EXPECT_EQ(readBytes(pathOf("real/target.xml")), "old") << name;
        EXPECT_TRUE(std::filesystem::is_symlink(pathOf(name))) << name;
    }
    EXPECT_EQ(folderEntries(pathOf("real")), (std::vector<std::string>{"target.xml"})) << "no temporary file left";
}

// A folder of the path reached through a link follows the file's own rule: a link of this
// user's leads to the folder it names, which is written and flushed (the save succeeds); one
// of another user's is refused before anything is written, also behind a link of this user's.
TEST_F(TXmlSaveDocTest, FoldersReachedThroughLinksFollowTheFilesRule)
{
    struct Case
    {
        const char* path;
        bool saved;
    };
    const Case cases[] = {
        {"mine/out.xml", true},
        {"mine/../mine/out.xml", true},
        {"theirs/out.xml", false},
        {"mine-to-theirs/out.xml", false},
        {"theirs/../real/out.xml", false},
    };
    std::filesystem::create_directory(pathOf("real"));
    ASSERT_EQ(::symlink("real", pathOf("mine").c_str()), 0);
    const bool asRoot = ::geteuid() == 0; // only root can give a link away
    if (asRoot) {
        ASSERT_EQ(::symlink(pathOf("real").c_str(), pathOf("theirs").c_str()), 0);
        ASSERT_EQ(::lchown(pathOf("theirs").c_str(), 65534, 65534), 0);
        ASSERT_EQ(::symlink("theirs", pathOf("mine-to-theirs").c_str()), 0);
    }
    const std::string newDocument = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<NEW>\r\n</NEW>\r\n";
    for (const Case& c : cases) {
        if (!c.saved && !asRoot) {
            continue;
        }
        writeBytes(pathOf("real/out.xml"), "old");
        try {
            TXmlSaveDoc doc(pathOf(c.path), "1.0", "Shift_JIS");
            doc.CreateRootNode("NEW");
            doc.Save();
            EXPECT_TRUE(c.saved) << c.path << ": saved through another user's link";
        } catch (const XmlSaveError& e) {
            EXPECT_FALSE(c.saved) << c.path << ": " << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromStdString(pathOf(c.path)))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QStringLiteral("他のユーザーのシンボリックリンク")))
                << e.text().toStdString();
        }
        EXPECT_EQ(readBytes(pathOf("real/out.xml")), c.saved ? newDocument : "old") << c.path;
        EXPECT_EQ(folderEntries(pathOf("real")), (std::vector<std::string>{"out.xml"})) << c.path;
        EXPECT_TRUE(std::filesystem::is_symlink(pathOf("mine"))) << c.path;
    }
}

// A new file gets what the user's umask allows; a replaced one keeps its own mode.
TEST_F(TXmlSaveDocTest, ANewFileFollowsTheUmask)
{
    for (const mode_t mask : {mode_t(0), mode_t(027), mode_t(077)}) {
        const std::string path = pathOf("new-" + std::to_string(mask) + ".xml");
        const int status = runInChild([&] {
            ::umask(mask);
            TXmlSaveDoc doc(path, "1.0", "Shift_JIS");
            doc.CreateRootNode("R");
            doc.Save();
            return 0;
        });
        ASSERT_EQ(status, 0);
        struct stat st = {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << "umask " << mask;
    }
}

TEST_F(TXmlSaveDocTest, SavingIntoAMissingFolderFails)
{
    TXmlSaveDoc doc(pathOf("missing/out.xml"), "1.0", "Shift_JIS");
    doc.CreateRootNode("R");
    EXPECT_THROW(doc.Save(), XmlSaveError);
    EXPECT_FALSE(std::filesystem::exists(pathOf("missing")));
}

long peakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// The file of a large data set: millions of elements written without the tree in memory.
TEST_F(TXmlSaveDocTest, ALargeDocumentIsWrittenInSmallMemory)
{
    // Large enough that the file outweighs what the process holds anyway (a sanitized build's
    // threads among it).
    constexpr int kRows = 300000;
    constexpr int kItems = 10;
    const std::string path = pathOf("large.xml");
    {
        TXmlSaveDoc doc(path, "1.0", "Shift_JIS");
        doc.CreateRootNode("REPORT");
        const auto data = doc.AddNode({}, "DATA");
        const auto form = doc.AddNode(data, "FORM");
        for (int row = 1; row <= kRows; ++row) {
            const auto line = doc.AddNode(form, "ROW", "line", std::to_string(row));
            for (int item = 0; item < kItems; ++item) {
                doc.AddTextNode(line, "ITEM" + std::to_string(item), kKabu + std::to_string(row * kItems + item));
            }
        }
        doc.Save();
    }
    const long peakKb = peakResidentKb();
    ASSERT_GT(peakKb, 0);
    // Well under the budget, and below the size of the file itself: the document was
    // never held in memory, neither as a tree nor as one text.
    const std::uintmax_t fileSize = std::filesystem::file_size(path);
    EXPECT_LT(peakKb, 100 * 1024) << "peak resident memory " << peakKb << " kB";
    EXPECT_LT(std::uintmax_t(peakKb) * 1024 * 3 / 2, fileSize) << "peak " << peakKb << " kB, file " << fileSize;

    pugi::xml_document read;
    ASSERT_TRUE(read.load_file(path.c_str(), pugi::parse_default, pugi::encoding_utf8));
    const pugi::xml_node form = read.child("REPORT").child("DATA").child("FORM");
    EXPECT_EQ(std::distance(form.begin(), form.end()), kRows);
    const pugi::xml_node last = form.last_child();
    EXPECT_STREQ(last.attribute("line").value(), std::to_string(kRows).c_str());
    EXPECT_EQ(std::string(last.child("ITEM9").text().get()), kKabu + std::to_string(kRows * kItems + 9));
}

} // namespace
} // namespace rendo

namespace rendo {
namespace {

// A row written in one call gives the bytes of its items written one by one, escaping and
// CP932 bytes included; a bad name or a count that does not fit writes nothing.
TEST_F(TXmlSaveDocTest, ARowInOneCallWritesTheBytesOfItsItemsOneByOne)
{
    const std::vector<std::string_view> names = {"I1", "I2", "I3", "I4", "I5"};
    const std::vector<std::string> texts = {"", "a&b<c>d\"e'f", kSo + kKabu, "&amp;", "12345"};
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    const TXmlSaveDoc::NameList list(names);

    TXmlSaveDoc byItem(pathOf("item.xml"), "1.0", "Shift_JIS");
    TXmlSaveDoc byRow(pathOf("row.xml"), "1.0", "Shift_JIS");
    byItem.CreateRootNode("R");
    byRow.CreateRootNode("R");
    for (int row = 1; row <= 2; ++row) {
        const auto itemLine = byItem.AddNode({}, "ROW", "line", std::to_string(row));
        const auto rowLine = byRow.AddNode({}, "ROW", "line", std::to_string(row));
        for (std::size_t i = 0; i < names.size(); ++i) {
            byItem.AddTextNode(itemLine, names[i], views[i]);
        }
        byRow.AddTextNodes(rowLine, list, views);
        EXPECT_THROW(byRow.AddTextNodes(rowLine, list, std::span(views).first(4)), std::invalid_argument);
    }
    byItem.Save();
    byRow.Save();
    const std::string written = readBytes(pathOf("row.xml"));
    EXPECT_EQ(written, readBytes(pathOf("item.xml")));
    EXPECT_NE(written.find("<I2>a&amp;amp;b&amp;lt;c&amp;gt;d&amp;quot;e&amp;apos;f</I2>\r\n<I3>" + kSo + kKabu +
                           "</I3>\r\n<I4>&amp;amp;amp;</I4>"),
              std::string::npos)
        << written;

    for (const std::string_view bad : {"", "A&B", "1A", "A B"}) {
        const std::vector<std::string_view> withBad = {"OK", bad};
        EXPECT_THROW(TXmlSaveDoc::NameList{withBad}, XmlSaveError) << bad;
    }
}

// A document over many flushes and writeback steps (about 20 MB) reaches the file byte for
// byte as it was added, its end included.
TEST_F(TXmlSaveDocTest, ALargeDocumentReachesTheFileByteForByte)
{
    const std::string path = pathOf("large.xml");
    std::string expected = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<R>\r\n";
    {
        TXmlSaveDoc doc(path, "1.0", "Shift_JIS");
        const auto root = doc.CreateRootNode("R");
        for (int row = 0; row < 120000; ++row) {
            const std::string text = kKabu + std::string(150, static_cast<char>('a' + row % 26));
            const std::string line = std::to_string(row + 1);
            doc.AddTextNode(root, "ROW", text, "line", line);
            expected += "<ROW line=\"" + line + "\">" + text + "</ROW>\r\n";
        }
        doc.Save();
    }
    expected += "</R>\r\n";
    const std::string written = readBytes(path);
    EXPECT_GT(written.size(), std::size_t{16} << 20);
    EXPECT_TRUE(written == expected);
    EXPECT_EQ(folderEntries(m_folder), (std::vector<std::string>{"large.xml", "spool"}));
}

} // namespace
} // namespace rendo
