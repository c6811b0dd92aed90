#include "export/TXmlSaveDoc.h"

#include "export/XmlSaveError.h"
#include "util/AtomicFileWriter.h"
#include "util/Cp932.h"
#include "util/ErrnoText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace rendo {

namespace {

constexpr std::size_t kFlushSize = 1 << 20;
constexpr std::string_view kLineEnd = "\r\n";

QString pathText(const std::string& path)
{
    return QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size()));
}

// The message of a failed step of replacing the file at path.
QString saveErrorText(const std::string& path, const AtomicFileWriter::Result& result)
{
    using Step = AtomicFileWriter::Step;
    const QString file = pathText(path);
    const QString reason = ErrnoText(result.error);
    switch (result.step) {
    case Step::Inspect:
    case Step::Create:
        return QStringLiteral("ファイル「%1」を保存できません。一時ファイルを作成できません。(%2)").arg(file, reason);
    case Step::OpenFolder:
    case Step::FlushFolder:
        return QStringLiteral("ファイル「%1」を保存しましたが、フォルダの書き出しに失敗しました。(%2)")
            .arg(file, reason);
    default:
        break;
    }
    const char* step = result.step == Step::SetMode  ? "ファイルの属性を設定できません。"
                       : result.step == Step::Flush  ? "ディスクへの書き出しに失敗しました。"
                       : result.step == Step::Rename ? "ファイルを置き換えられません。"
                                                     : "書き込みに失敗しました。";
    return QStringLiteral("ファイル「%1」を保存できません。%2(%3)").arg(file, QString::fromUtf8(step), reason);
}

// Byte classes of XML names as the reader accepts them: letters, '_' and ':' may start a
// name, digits, '.' and '-' may follow; bytes of double-byte characters count as letters.
constexpr unsigned char kNameStart = 1;
constexpr unsigned char kNameOther = 2;
constexpr std::array<unsigned char, 256> kNameClass = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80) {
            table[static_cast<std::size_t>(c)] = kNameStart;
        } else if ((c >= '0' && c <= '9') || c == '.' || c == '-') {
            table[static_cast<std::size_t>(c)] = kNameOther;
        }
    }
    return table;
}();

bool isName(std::string_view name)
{
    if (name.empty() || kNameClass[static_cast<unsigned char>(name.front())] != kNameStart) {
        return false;
    }
    for (const char c : name.substr(1)) {
        if (kNameClass[static_cast<unsigned char>(c)] == 0) {
            return false;
        }
    }
    return true;
}

// The writer's own escaping of character data; in attribute values the double quote too.
// None of these bytes can be the second byte of a CP932 character, so bytes are replaced
// one by one without looking at characters.
void appendEscaped(std::string& out, std::string_view text, bool attribute)
{
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            if (attribute) {
                out += "&quot;";
                break;
            }
            out += c;
            break;
        default:
            out += c;
        }
    }
}

// What EscapeText and then the writer's escaping make of a byte, in one step: EscapeText
// leaves no '<', '>' or quote, so only the '&' of its entities is escaped again, in text
// and in attribute values alike. Control characters other than tab, line feed and carriage
// return may not appear in an XML document at all, not even as references, so they become
// a space (the only one-byte replacement). Empty for bytes that stay as they are. No byte
// below 0x40 can be the second byte of a CP932 character, so bytes are looked at one by one.
constexpr std::string_view kForbiddenReplacement = " ";
constexpr std::array<std::string_view, 256> kTwiceEscaped = [] {
    std::array<std::string_view, 256> table{};
    table['&'] = "&amp;amp;";
    table['<'] = "&amp;lt;";
    table['>'] = "&amp;gt;";
    table['"'] = "&amp;quot;";
    table['\''] = "&amp;apos;";
    for (int c = 0; c < 0x20; ++c) {
        if (c != '\t' && c != '\n' && c != '\r') {
            table[static_cast<std::size_t>(c)] = kForbiddenReplacement;
        }
    }
    return table;
}();

// Appends the text escaped twice without a copy of its own: runs of plain bytes in one piece.
// Counts the forbidden characters replaced.
void appendTwiceEscaped(std::string& out, std::string_view text, std::uint64_t& replaced)
{
    const char* run = text.data();
    const char* const end = run + text.size();
    for (const char* p = run; p != end; ++p) {
        const std::string_view entity = kTwiceEscaped[static_cast<unsigned char>(*p)];
        if (!entity.empty()) {
            out.append(run, static_cast<std::size_t>(p - run));
            out.append(entity);
            if (entity.size() == 1) {
                ++replaced;
            }
            run = p + 1;
        }
    }
    out.append(run, static_cast<std::size_t>(end - run));
}

// A link of this user's or of root's is followed; one of another user's (put in a shared
// folder, say) could point the file anywhere this user may write, so it is refused.
bool followableLink(const struct stat& st)
{
    return st.st_uid == ::geteuid() || st.st_uid == 0;
}

std::deque<std::string> componentsOf(const std::string& path)
{
    std::deque<std::string> parts;
    for (const std::filesystem::path& part : std::filesystem::path(path).relative_path()) {
        if (!part.empty() && part != ".") {
            parts.push_back(part.string());
        }
    }
    return parts;
}

} // namespace

// Walks the path component by component from the root, the folders and the file alike, and
// gives it with every link resolved, so that the folder written and flushed is the folder
// itself. The links are read here, once: later changes to them cannot move the file.
std::string TXmlSaveDoc::ResolveSaveTarget(const std::string& path)
{
    std::string absolute = path;
    if (!std::filesystem::path(path).is_absolute()) {
        std::error_code ec;
        absolute = (std::filesystem::current_path(ec) / path).string();
    }
    std::deque<std::string> rest = componentsOf(absolute);
    std::filesystem::path done("/");
    for (int hops = 0; !rest.empty();) {
        const std::string part = rest.front();
        rest.pop_front();
        if (part == "..") {
            done = done.parent_path();
            continue;
        }
        const std::filesystem::path next = done / part;
        struct stat st = {};
        const bool exists = ::lstat(next.c_str(), &st) == 0;
        if (!exists || !S_ISLNK(st.st_mode)) {
            done = next;
            if (!exists || !S_ISDIR(st.st_mode)) {
                break; // nothing more to resolve: the writer says what fails beyond it
            }
            continue;
        }
        if (!followableLink(st)) {
            throw XmlSaveError(
                rest.empty()
                    ? QStringLiteral("ファイル「%1」は他のユーザーのシンボリックリンクのため、保存できません。")
                          .arg(pathText(path))
                    : QStringLiteral("フォルダ「%1」は他のユーザーのシンボリックリンクのため、ファイル「%"
                                     "2」を保存できません。別のフォルダを指定してください。")
                          .arg(pathText(next.string()), pathText(path)));
        }
        std::error_code ec;
        const std::filesystem::path linkTo = std::filesystem::read_symlink(next, ec);
        if (ec || ++hops > 40) {
            throw XmlSaveError(QStringLiteral("ファイル「%1」のリンク先を確認できません。(%2)")
                                   .arg(pathText(path), ErrnoText(ec ? ec.value() : ELOOP)));
        }
        if (linkTo.is_absolute()) {
            done = "/";
        }
        std::deque<std::string> parts = componentsOf(linkTo.string());
        rest.insert(rest.begin(), parts.begin(), parts.end());
    }
    for (const std::string& part : rest) {
        done /= part;
    }
    return done.string();
}

TXmlSaveDoc::TXmlSaveDoc(std::string path, std::string_view version, std::string_view encoding,
                         std::string_view standalone)
    : m_path(std::move(path))
{
    openTarget();
    m_buffer.reserve(kFlushSize + 4096);

    std::string declaration = "<?xml version=\"";
    appendEscaped(declaration, version, true);
    declaration += "\" encoding=\"";
    appendEscaped(declaration, encoding, true);
    declaration += '"';
    if (!standalone.empty()) {
        declaration += " standalone=\"";
        appendEscaped(declaration, standalone, true);
        declaration += '"';
    }
    declaration += "?>";
    declaration += kLineEnd;
    m_buffer += declaration;
}

TXmlSaveDoc::~TXmlSaveDoc() = default;

// Makes the scratch file beside the target, or keeps why it cannot be made for Save.
void TXmlSaveDoc::openTarget()
{
    std::string target;
    try {
        target = ResolveSaveTarget(m_path);
    } catch (const XmlSaveError& error) {
        m_refusal = error.text();
        return;
    }
    struct stat st = {};
    if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        m_refusal =
            QStringLiteral("ファイル「%1」を保存できません。同じ名前のフォルダがあります。").arg(pathText(m_path));
        return;
    }
    // A replaced file keeps its mode; a new one gets the user's usual mode.
    m_writer = std::make_unique<AtomicFileWriter>(target, FileModeRule::keepOrCreate());
    AtomicFileWriter::removeLeftovers(target);
    const AtomicFileWriter::Result result = m_writer->open();
    if (!result.ok()) {
        m_refusal = saveErrorText(m_path, result);
        m_writer.reset();
    }
}

std::string TXmlSaveDoc::EscapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

TXmlSaveDoc::Element TXmlSaveDoc::CreateRootNode(std::string_view name, std::string_view nameSpace)
{
    checkUsable();
    if (m_hasRoot) {
        throw std::logic_error("TXmlSaveDoc: the document element exists already");
    }
    if (nameSpace.empty()) {
        writeStartTag(name, {}, {});
    } else {
        writeStartTag(name, "xmlns", nameSpace);
    }
    m_buffer += kLineEnd;
    m_hasRoot = true;
    pushOpen(name);
    return Element{m_lastId};
}

TXmlSaveDoc::Element TXmlSaveDoc::AddNode(Element parent, std::string_view name, std::string_view attributeName,
                                          std::string_view attributeValue)
{
    checkUsable();
    openUnder(parent);
    writeStartTag(name, attributeName, attributeValue);
    m_buffer += kLineEnd;
    pushOpen(name);
    flushWhenFull();
    return Element{m_lastId};
}

void TXmlSaveDoc::AddTextNode(Element parent, std::string_view name, std::string_view text,
                              std::string_view attributeName, std::string_view attributeValue)
{
    checkUsable();
    openUnder(parent);
    if (attributeName.empty()) {
        checkNames(name, {});
        writeTextElement(name, text);
    } else {
        writeStartTag(name, attributeName, attributeValue);
        appendTwiceEscaped(m_buffer, text, m_replacedCharacters);
        m_buffer += "</";
        m_buffer += name;
        m_buffer += '>';
        m_buffer += kLineEnd;
    }
    flushWhenFull();
}

TXmlSaveDoc::NameList::NameList(std::span<const std::string_view> names)
{
    m_starts.reserve(names.size());
    m_ends.reserve(names.size());
    for (const std::string_view name : names) {
        checkNames(name, {});
        std::string& start = m_starts.emplace_back("<");
        start.append(name).append(">");
        std::string& end = m_ends.emplace_back("</");
        end.append(name).append(">").append(kLineEnd);
        m_tagBytes += start.size() + end.size();
    }
}

void TXmlSaveDoc::AddTextNodes(Element parent, const NameList& names, std::span<const std::string_view> texts)
{
    if (names.size() != texts.size()) {
        throw std::invalid_argument("TXmlSaveDoc: one text per element name");
    }
    checkUsable();
    openUnder(parent);
    // Texts seldom hold a character to escape, so their own size is the size they take.
    std::size_t bytes = names.m_tagBytes;
    for (const std::string_view text : texts) {
        bytes += text.size();
    }
    m_buffer.reserve(m_buffer.size() + bytes);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        m_buffer += names.m_starts[i];
        appendTwiceEscaped(m_buffer, texts[i], m_replacedCharacters);
        m_buffer += names.m_ends[i];
    }
    flushWhenFull();
}

void TXmlSaveDoc::Save()
{
    checkUsable();
    if (m_saved) {
        throw std::logic_error("TXmlSaveDoc: the document is saved already");
    }
    closeAbove(0);
    flush();
    m_saved = true;
    if (!m_writer) {
        throw XmlSaveError(m_refusal);
    }
    const AtomicFileWriter::Result result = m_writer->commit();
    m_writer.reset();
    if (!result.ok()) {
        throw XmlSaveError(saveErrorText(m_path, result));
    }
}

void TXmlSaveDoc::openUnder(Element parent)
{
    if (!parent) {
        if (!m_hasRoot) {
            throw std::logic_error("TXmlSaveDoc: there is no document element to add to");
        }
        // Every element lies inside the document element, so it is open while anything is.
        if (m_open.empty()) {
            throw std::logic_error("TXmlSaveDoc: the document element is closed");
        }
        closeAbove(1);
        return;
    }
    // Ids grow with document order, so the stack is sorted and the parent, when open, is
    // usually near its top.
    for (std::size_t depth = m_open.size(); depth > 0; --depth) {
        const std::uint64_t id = m_open[depth - 1].id;
        if (id == parent.id) {
            closeAbove(depth);
            return;
        }
        if (id < parent.id) {
            break;
        }
    }
    throw std::logic_error("TXmlSaveDoc: writing under an element that is closed or unknown");
}

void TXmlSaveDoc::closeAbove(std::size_t depth)
{
    while (m_open.size() > depth) {
        const std::size_t tagStart = m_open.back().tagStart;
        m_buffer += "</";
        m_buffer.append(m_openTags, tagStart);
        m_buffer += '>';
        m_buffer += kLineEnd;
        m_openTags.resize(tagStart);
        m_open.pop_back();
    }
    flushWhenFull();
}

void TXmlSaveDoc::pushOpen(std::string_view tag)
{
    m_open.push_back({++m_lastId, m_openTags.size()});
    m_openTags += tag;
}

void TXmlSaveDoc::checkNames(std::string_view tag, std::string_view attributeName)
{
    if (!isName(tag)) {
        throw XmlSaveError(
            QStringLiteral("要素名「%1」は XML の名前として使えません。").arg(FromCp932(EscapeText(tag))));
    }
    if (!attributeName.empty() && !isName(attributeName)) {
        throw XmlSaveError(
            QStringLiteral("属性名「%1」は XML の名前として使えません。").arg(FromCp932(EscapeText(attributeName))));
    }
}

void TXmlSaveDoc::writeStartTag(std::string_view tag, std::string_view attributeName, std::string_view attributeValue)
{
    checkNames(tag, attributeName);
    m_buffer += '<';
    m_buffer += tag;
    if (!attributeName.empty()) {
        m_buffer += ' ';
        m_buffer += attributeName;
        m_buffer += "=\"";
        appendTwiceEscaped(m_buffer, attributeValue, m_replacedCharacters);
        m_buffer += '"';
    }
    m_buffer += '>';
}

void TXmlSaveDoc::writeTextElement(std::string_view tag, std::string_view text)
{
    m_buffer += '<';
    m_buffer += tag;
    m_buffer += '>';
    appendTwiceEscaped(m_buffer, text, m_replacedCharacters);
    m_buffer += "</";
    m_buffer += tag;
    m_buffer += ">\r\n";
}

void TXmlSaveDoc::flushWhenFull()
{
    if (m_buffer.size() >= kFlushSize) {
        flush();
    }
}

void TXmlSaveDoc::checkUsable() const
{
    if (m_failed) {
        throw XmlSaveError(QStringLiteral("一時ファイルへの書き込みに失敗したため、文書を保存できません。"));
    }
}

void TXmlSaveDoc::flush()
{
    if (m_buffer.empty()) {
        return;
    }
    if (m_writer) {
        const AtomicFileWriter::Result result = m_writer->write(m_buffer);
        if (!result.ok()) {
            m_writer.reset();
            fail(saveErrorText(m_path, result));
        }
    }
    // Without a writer the bytes have nowhere to go: Save says why.
    m_buffer.clear();
}

void TXmlSaveDoc::fail(const QString& text)
{
    m_failed = true;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    throw XmlSaveError(text);
}

} // namespace rendo
