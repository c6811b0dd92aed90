#pragma once

#include "util/AtomicFileWriter.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rendo {

// The document layer of the intermediate file. The file of a large data set holds millions
// of elements, so the tree is never kept in memory: elements are written in document order,
// as they are added, straight into the scratch file beside the target (AtomicFileWriter), and
// Save renames it over the target; the bytes are written once, and their writeback starts
// while the document grows.
//
// The open elements form a stack. Adding under an element first closes the open elements
// below it, so an element can only be written to while it is open; a handle of an element
// that is already closed is a programming error (std::logic_error). Names and texts are
// CP932 bytes and reach the file as they are, after EscapeText and the writer's own
// escaping of '&', '<', '>' (and '"' in attributes), so those characters come out twice
// escaped and read back as the entity text EscapeText made of them. Control characters
// that XML forbids (0x00-0x08, 0x0B, 0x0C, 0x0E-0x1F) are written as a space in texts and
// attribute values alike, and counted, so that the file stays readable and the run can
// say that it changed something. A failure to write raises XmlSaveError (the scratch file
// is then gone and the earlier file as it was); the document then refuses further work.
class TXmlSaveDoc
{
public:
    // Names an element of this document; the default value names none.
    struct Element
    {
        std::uint64_t id = 0;
        explicit operator bool() const { return id != 0; }
    };

    // A document that Save writes to path; the declaration's version and encoding, standalone
    // only when not empty. The scratch file is made at once; a target that cannot be written
    // (a refused link, a folder of that name, no scratch file) is said by Save, after the
    // document was built, so that a failure of the data is reported first, as it comes first.
    TXmlSaveDoc(std::string path, std::string_view version, std::string_view encoding,
                std::string_view standalone = {});
    ~TXmlSaveDoc();
    TXmlSaveDoc(const TXmlSaveDoc&) = delete;
    TXmlSaveDoc& operator=(const TXmlSaveDoc&) = delete;

    // '&' → "&amp;", then '<', '>', '"' and '\'' to their entities, every occurrence.
    static std::string EscapeText(std::string_view text);

    // The document element; a namespace becomes its xmlns attribute. Only one per document.
    Element CreateRootNode(std::string_view name, std::string_view nameSpace = {});
    // A child of parent, or of the document element when parent names none; the attribute
    // only when its name is not empty.
    Element AddNode(Element parent, std::string_view name, std::string_view attributeName = {},
                    std::string_view attributeValue = {});
    // A child holding text (an empty text gives an empty element).
    void AddTextNode(Element parent, std::string_view name, std::string_view text, std::string_view attributeName = {},
                     std::string_view attributeValue = {});
    // Element names checked once (XmlSaveError for one that is no XML name) and kept with
    // their start and end tags built, for the many rows of one item table.
    class NameList
    {
    public:
        explicit NameList(std::span<const std::string_view> names);
        std::size_t size() const { return m_starts.size(); }

    private:
        friend class TXmlSaveDoc;
        std::vector<std::string> m_starts; // "<NAME>"
        std::vector<std::string> m_ends;   // "</NAME>" and the line end
        std::size_t m_tagBytes = 0;        // of all of them
    };
    // The same as AddTextNode(parent, names[i], texts[i]) for each i in order: one call per row
    // of a schedule instead of one per item, the buffer grown at most once for it. The counts
    // must agree (std::invalid_argument, nothing written).
    void AddTextNodes(Element parent, const NameList& names, std::span<const std::string_view> texts);

    // Closes the open elements and replaces the file at the document's path with it: the
    // scratch file is flushed to disk and renamed over it, so a failure leaves an earlier file
    // as it was and no partial file. A new file gets the user's usual mode (0666 less the
    // umask), a replaced one keeps its mode. One rule for links anywhere in the path, the
    // folders and the file alike: a symbolic link of this user's or of root's is followed (the
    // file it leads to is replaced, in the folder it leads to, which is the folder flushed); a
    // link of another user's is refused (XmlSaveError), and nothing is written. Nothing can be
    // added afterwards.
    void Save();
    // The path with every link of it resolved under that rule (XmlSaveError for a refused
    // one): absolute, free of links, the components from the first missing one on as given.
    static std::string ResolveSaveTarget(const std::string& path);

    // How many forbidden control characters were written as a space so far.
    std::uint64_t ReplacedControlCharacters() const { return m_replacedCharacters; }

private:
    // An open element; its tag is m_openTags from tagStart to the next one's start.
    struct OpenElement
    {
        std::uint64_t id;
        std::size_t tagStart;
    };

    // Closes the elements above parent (the document element for none); throws
    // std::logic_error when it is not open.
    void openUnder(Element parent);
    void closeAbove(std::size_t depth);
    // The start tag of a new element; raises XmlSaveError for a name or attribute name that
    // is no XML name, before anything is written. Names that are XML names hold none of the
    // escaped characters, so they are written as they are.
    void writeStartTag(std::string_view tag, std::string_view attributeName, std::string_view attributeValue);
    static void checkNames(std::string_view tag, std::string_view attributeName);
    void pushOpen(std::string_view tag);
    // An element holding text, without attribute, of a tag already checked.
    void writeTextElement(std::string_view tag, std::string_view text);
    void flushWhenFull();
    void openTarget();
    void checkUsable() const;
    void flush();
    [[noreturn]] void fail(const QString& text);

    std::string m_path;
    std::unique_ptr<AtomicFileWriter> m_writer; // none when the target was refused
    QString m_refusal;                          // why, said by Save
    std::string m_buffer;
    std::vector<OpenElement> m_open;
    std::string m_openTags;
    std::uint64_t m_lastId = 0;
    std::uint64_t m_replacedCharacters = 0;
    bool m_hasRoot = false;
    bool m_failed = false;
    bool m_saved = false;
};

} // namespace rendo
