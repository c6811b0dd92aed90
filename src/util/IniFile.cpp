#include "util/IniFile.h"

#include "util/AtomicFileWriter.h"
#include "util/Cp932.h"
#include "util/ErrnoText.h"
#include "util/ShiftJisText.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace rendo {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    // Space and tab are never trail bytes, so trimming from the end cannot split a character.
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// ASCII letters match in either case, but only where they are characters of their own:
// the second byte of a double-byte character is compared as it is.
bool namesEqual(std::string_view a, std::string_view b)
{
    return SameTextAsciiCase(a, b);
}

// Position of an ASCII byte that stands as a character of its own, skipping double-byte characters.
std::size_t findChar(std::string_view s, char c)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
            ++i;
        } else if (s[i] == c) {
            return i;
        }
    }
    return std::string_view::npos;
}

QString pathText(const std::string& path)
{
    return QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size()));
}

QString errnoText(int error)
{
    return ErrnoText(error);
}

struct Line
{
    enum Kind
    {
        Other,
        Section,
        Key
    };

    std::string text; // without its line ending
    std::string eol;  // "\r\n", "\n", or "" for a last line without one
    Kind kind = Other;
    std::string name;  // section or key name, blanks removed
    std::string value; // key value, blanks and one pair of quotes removed
};

Line parseLine(std::string text, std::string eol)
{
    Line line;
    line.text = std::move(text);
    line.eol = std::move(eol);
    const std::string_view body = trimmed(line.text);
    if (body.empty() || body.front() == ';') {
        return line;
    }
    if (body.front() == '[') {
        const std::size_t close = findChar(body, ']');
        if (close != std::string_view::npos) {
            line.kind = Line::Section;
            line.name = std::string(trimmed(body.substr(1, close - 1)));
        }
        return line;
    }
    const std::size_t equals = body.find('='); // '=' is below the trail-byte range
    if (equals == std::string_view::npos) {
        return line;
    }
    const std::string_view key = trimmed(body.substr(0, equals));
    if (key.empty()) {
        return line;
    }
    std::string_view value = trimmed(body.substr(equals + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    line.kind = Line::Key;
    line.name = std::string(key);
    line.value = std::string(value);
    return line;
}

const std::string kBom = "\xEF\xBB\xBF";

struct Document
{
    bool bom = false;
    std::vector<Line> lines;

    static Document parse(std::string_view content)
    {
        Document doc;
        if (content.substr(0, kBom.size()) == kBom) {
            doc.bom = true;
            content.remove_prefix(kBom.size());
        }
        while (!content.empty()) {
            const std::size_t lf = content.find('\n');
            if (lf == std::string_view::npos) {
                doc.lines.push_back(parseLine(std::string(content), ""));
                break;
            }
            std::string_view text = content.substr(0, lf);
            const bool crlf = !text.empty() && text.back() == '\r';
            if (crlf) {
                text.remove_suffix(1);
            }
            doc.lines.push_back(parseLine(std::string(text), crlf ? "\r\n" : "\n"));
            content.remove_prefix(lf + 1);
        }
        return doc;
    }

    std::string serialize() const
    {
        std::string out = bom ? kBom : std::string();
        for (const Line& line : lines) {
            out += line.text;
            out += line.eol;
        }
        return out;
    }

    // Index of the first section of that name, or npos.
    std::size_t findSection(std::string_view section) const
    {
        const std::string_view wanted = trimmed(section);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == Line::Section && namesEqual(lines[i].name, wanted)) {
                return i;
            }
        }
        return std::string::npos;
    }

    // One past the last line that belongs to the section starting at header.
    std::size_t sectionEnd(std::size_t header) const
    {
        std::size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != Line::Section) {
            ++i;
        }
        return i;
    }

    const Line* findKey(std::string_view section, std::string_view key) const
    {
        const std::size_t header = findSection(section);
        if (header == std::string::npos) {
            return nullptr;
        }
        const std::string_view wanted = trimmed(key);
        const std::size_t end = sectionEnd(header);
        for (std::size_t i = header + 1; i < end; ++i) {
            if (lines[i].kind == Line::Key && namesEqual(lines[i].name, wanted)) {
                return &lines[i];
            }
        }
        return nullptr;
    }

    // Appending after a last line that has no line ending would join the two lines.
    void terminateLastLine()
    {
        if (!lines.empty() && lines.back().eol.empty()) {
            lines.back().eol = "\r\n";
        }
    }

    void insertLine(std::size_t at, std::string text)
    {
        if (at == lines.size()) {
            terminateLastLine();
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), parseLine(std::move(text), "\r\n"));
    }

    void setValue(std::string_view section, std::string_view key, const std::string& keyLine)
    {
        const std::string_view wantedKey = trimmed(key);
        std::size_t header = findSection(section);
        if (header == std::string::npos) {
            terminateLastLine();
            if (!lines.empty() && !trimmed(lines.back().text).empty()) {
                lines.push_back(parseLine("", "\r\n")); // a blank line before the new section
            }
            insertLine(lines.size(), "[" + std::string(trimmed(section)) + "]");
            insertLine(lines.size(), keyLine);
            return;
        }
        const std::size_t end = sectionEnd(header);
        std::size_t lastKey = header;
        for (std::size_t i = header + 1; i < end; ++i) {
            if (lines[i].kind != Line::Key) {
                continue;
            }
            if (namesEqual(lines[i].name, wantedKey)) {
                lines[i] = parseLine(keyLine, "\r\n");
                return;
            }
            lastKey = i;
        }
        // After the section's last key, so blank lines and comments before the next section stay there.
        insertLine(lastKey + 1, keyLine);
    }

    // Removes every line of the key in the first section of that name; true when one was there.
    bool removeKey(std::string_view section, std::string_view key)
    {
        const std::size_t header = findSection(section);
        if (header == std::string::npos) {
            return false;
        }
        const std::string_view wanted = trimmed(key);
        bool removed = false;
        std::size_t end = sectionEnd(header);
        for (std::size_t i = header + 1; i < end;) {
            if (lines[i].kind == Line::Key && namesEqual(lines[i].name, wanted)) {
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                --end;
                removed = true;
            } else {
                ++i;
            }
        }
        return removed;
    }

    // Removes every section of that name with all its lines; true when one was there.
    bool removeSection(std::string_view section)
    {
        bool removed = false;
        for (std::size_t header = findSection(section); header != std::string::npos; header = findSection(section)) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header),
                        lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd(header)));
            removed = true;
        }
        return removed;
    }
};

enum class ReadResult
{
    Ok,
    Missing,
    NotAFile, // a link (when links are not followed), a FIFO, a device or a socket
    Failed
};

// An ini file is small; anything larger is no ini file of ours, and reading it would only
// cost memory and time.
constexpr off_t kMaxFileBytes = 8 * 1024 * 1024;

bool isReplaceable(const struct stat& st)
{
    return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// Reads a regular file of at most kMaxFileBytes. The type is checked before opening, so a
// FIFO or a device is never opened, and again on the open file, which is opened without
// blocking so that a FIFO put there in between cannot stall the read.
ReadResult readWholeFile(const std::string& path, bool followLinks, std::string& content, QString& error)
{
    content.clear();
    struct stat st = {};
    if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
        if (errno == ENOENT) {
            return ReadResult::Missing;
        }
        error = QStringLiteral("設定ファイル「%1」を開けません。(%2)").arg(pathText(path), errnoText(errno));
        return ReadResult::Failed;
    }
    const auto notAFile = [&](const struct stat& found) {
        error =
            S_ISLNK(found.st_mode)
                ? QStringLiteral("設定ファイル「%1」はシンボリックリンクのため読み込みません。").arg(pathText(path))
                : QStringLiteral("設定ファイル「%1」は通常のファイルではないため読み込みません。").arg(pathText(path));
        return isReplaceable(found) ? ReadResult::NotAFile : ReadResult::Failed;
    };
    if (!S_ISREG(st.st_mode)) {
        return notAFile(st);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) {
            return ReadResult::Missing;
        }
        if (err == ELOOP && !followLinks) {
            st.st_mode = S_IFLNK;
            return notAFile(st);
        }
        error = QStringLiteral("設定ファイル「%1」を開けません。(%2)").arg(pathText(path), errnoText(err));
        return ReadResult::Failed;
    }
    const auto fail = [&](const QString& text) {
        ::close(fd);
        content.clear();
        error = text;
        return ReadResult::Failed;
    };
    if (::fstat(fd, &st) != 0) {
        return fail(QStringLiteral("設定ファイル「%1」を確認できません。(%2)").arg(pathText(path), errnoText(errno)));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return notAFile(st);
    }
    const QString tooLarge = QStringLiteral("設定ファイル「%1」は大きすぎるため読み込みません。").arg(pathText(path));
    if (st.st_size > kMaxFileBytes) {
        return fail(tooLarge);
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            if (content.size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(kMaxFileBytes)) {
                return fail(tooLarge); // grew while being read
            }
            content.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            return fail(
                QStringLiteral("設定ファイル「%1」を読み込めません。(%2)").arg(pathText(path), errnoText(errno)));
        }
    }
    ::close(fd);
    return ReadResult::Ok;
}

// A value that would not read back as itself (blanks at either end, or enclosing quotes
// that reading would strip) is written inside one pair of double quotes.
std::string keyLineFor(std::string_view key, std::string_view value)
{
    const bool needsQuotes =
        !value.empty() &&
        (isBlank(value.front()) || isBlank(value.back()) ||
         (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()));
    std::string line(trimmed(key));
    line += '=';
    if (needsQuotes) {
        line += '"';
        line += value;
        line += '"';
    } else {
        line += value;
    }
    return line;
}

bool hasLineBreak(std::string_view s)
{
    return s.find('\r') != std::string_view::npos || s.find('\n') != std::string_view::npos;
}

// A last lead byte without its trail would take the closing ']' as its trail when read.
bool endsWithLoneLeadByte(std::string_view s)
{
    std::size_t pos = 0;
    std::size_t last = 0;
    while (pos < s.size()) {
        last = CharLengthAt(s, pos);
        pos += last;
    }
    return last == 1 && IsLeadByte(static_cast<unsigned char>(s.back()));
}

// Names and values that would change the structure of the file when written.
std::optional<QString> checkSection(std::string_view section)
{
    const std::string_view name = trimmed(section);
    if (name.empty() || hasLineBreak(section) || findChar(name, ']') != std::string_view::npos ||
        endsWithLoneLeadByte(name)) {
        return QStringLiteral("セクション名「%1」は設定ファイルに書き込めません。").arg(FromCp932(section));
    }
    return std::nullopt;
}

std::optional<QString> checkKey(std::string_view key)
{
    const std::string_view name = trimmed(key);
    if (name.empty() || hasLineBreak(key) || name.find('=') != std::string_view::npos || name.front() == ';' ||
        name.front() == '[') {
        return QStringLiteral("キー名「%1」は設定ファイルに書き込めません。").arg(FromCp932(key));
    }
    return std::nullopt;
}

// A value cannot span lines: each line break (CR LF, a lone CR or LF) becomes one space,
// which keeps the rest of the value and every other key of the write.
std::string singleLine(std::string_view value)
{
    std::string line;
    line.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
            ++i;
        }
        line += value[i] == '\r' || value[i] == '\n' ? ' ' : value[i];
    }
    return line;
}

} // namespace

IniFile::IniFile(std::string path) : m_path(std::move(path)) {}

bool IniFile::fileExists() const
{
    struct stat st = {};
    return (m_followLinks ? ::stat(m_path.c_str(), &st) : ::lstat(m_path.c_str(), &st)) == 0 && S_ISREG(st.st_mode);
}

namespace {

Document loadDocument(const std::string& path, bool followLinks, QString& error)
{
    error.clear();
    std::string content;
    if (readWholeFile(path, followLinks, content, error) != ReadResult::Ok) {
        return {};
    }
    return Document::parse(content);
}

} // namespace

struct IniFile::Held
{
    Document doc;
    QString error;
};

void IniFile::holdContent()
{
    auto held = std::make_shared<Held>();
    held->doc = loadDocument(m_path, m_followLinks, held->error);
    m_held = std::move(held);
}

std::shared_ptr<const IniFile::Held> IniFile::content() const
{
    if (m_held) {
        m_error = m_held->error;
        return m_held;
    }
    auto fresh = std::make_shared<Held>();
    fresh->doc = loadDocument(m_path, m_followLinks, m_error);
    return fresh;
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    const std::shared_ptr<const Held> held = content();
    const Line* line = held->doc.findKey(section, key);
    return line ? line->value : std::string(defaultValue);
}

long long IniFile::readInteger(std::string_view section, std::string_view key, long long defaultValue) const
{
    const std::shared_ptr<const Held> held = content();
    const Line* line = held->doc.findKey(section, key);
    if (!line) {
        return defaultValue;
    }
    std::string_view text = trimmed(line->value);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty() || text.front() == '-' || text.front() == '+') {
        return defaultValue;
    }
    unsigned long long magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return defaultValue;
    }
    const unsigned long long limit =
        negative ? static_cast<unsigned long long>(LLONG_MAX) + 1ULL : static_cast<unsigned long long>(LLONG_MAX);
    if (magnitude > limit) {
        return defaultValue;
    }
    if (negative) {
        return magnitude == limit ? LLONG_MIN : -static_cast<long long>(magnitude);
    }
    return static_cast<long long>(magnitude);
}

bool IniFile::sectionExists(std::string_view section) const
{
    return content()->doc.findSection(section) != std::string::npos;
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const
{
    return content()->doc.findKey(section, key) != nullptr;
}

std::vector<std::string> IniFile::sectionNames() const
{
    const std::shared_ptr<const Held> held = content();
    const Document& doc = held->doc;
    std::vector<std::string> names;
    for (const Line& line : doc.lines) {
        if (line.kind != Line::Section) {
            continue;
        }
        bool seen = false;
        for (const std::string& name : names) {
            seen = seen || namesEqual(name, line.name);
        }
        if (!seen) {
            names.push_back(line.name);
        }
    }
    return names;
}

std::vector<std::string> IniFile::keyNames(std::string_view section) const
{
    std::vector<std::string> names;
    for (KeyValue& kv : readSection(section)) {
        names.push_back(std::move(kv.first));
    }
    return names;
}

std::vector<IniFile::KeyValue> IniFile::readSection(std::string_view section) const
{
    const std::shared_ptr<const Held> held = content();
    const Document& doc = held->doc;
    std::vector<KeyValue> values;
    const std::size_t header = doc.findSection(section);
    if (header == std::string::npos) {
        return values;
    }
    const std::size_t end = doc.sectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const Line& line = doc.lines[i];
        if (line.kind != Line::Key) {
            continue;
        }
        bool seen = false;
        for (const KeyValue& kv : values) {
            seen = seen || namesEqual(kv.first, line.name);
        }
        if (!seen) {
            values.emplace_back(line.name, line.value);
        }
    }
    return values;
}

bool IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    return writeValues({{std::string(section), {{std::string(key), std::string(value)}}}});
}

bool IniFile::writeInteger(std::string_view section, std::string_view key, long long value)
{
    return writeString(section, key, std::to_string(value));
}

namespace {

// The message of a failed step of replacing the file at path.
QString replaceError(const std::string& path, const std::string& folder, const AtomicFileWriter::Result& result)
{
    using Step = AtomicFileWriter::Step;
    const QString file = pathText(path);
    switch (result.step) {
    case Step::Inspect:
        return QStringLiteral("設定ファイル「%1」を確認できません。(%2)").arg(file, errnoText(result.error));
    case Step::Create:
        return result.error == ENOENT
                   ? QStringLiteral("設定ファイル「%1」を書き込めません。フォルダ「%2」がありません。")
                         .arg(file, pathText(folder))
                   : QStringLiteral("設定ファイル「%1」を書き込めません。一時ファイルを作成できません。(%2)")
                         .arg(file, errnoText(result.error));
    case Step::FlushFolder:
        return QStringLiteral("設定ファイル「%1」を書き込みましたが、フォルダの書き出しに失敗しました。(%2)")
            .arg(file, errnoText(result.error));
    default:
        break;
    }
    const char* step = result.step == Step::SetMode  ? "ファイルの属性を設定できません。"
                       : result.step == Step::Flush  ? "ディスクへの書き出しに失敗しました。"
                       : result.step == Step::Rename ? "ファイルを置き換えられません。"
                                                     : "書き込みに失敗しました。";
    return QStringLiteral("設定ファイル「%1」を書き込めません。%2(%3)")
        .arg(file, QString::fromUtf8(step), errnoText(result.error));
}

// Replaces the file at path with content, whole (AtomicFileWriter): readers see either the old
// or the new file and never a partial one. A new file gets createMode less the umask; a
// replaced file keeps its mode and group.
bool replaceFile(const std::string& path, const std::string& content, mode_t createMode, bool followLinks,
                 QString& error)
{
    std::string target = path;
    std::error_code ec;
    if (followLinks && std::filesystem::is_symlink(path, ec)) {
        // Replace the file the link points at and keep the link itself.
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
        if (ec) {
            error = QStringLiteral("設定ファイル「%1」のリンク先を確認できません。(%2)")
                        .arg(pathText(path), ErrnoText(ec.value()));
            return false;
        }
        target = resolved.string();
    }

    // Without following links, whatever else stands at the path (a link, a FIFO) is
    // replaced by the new file, never written through.
    AtomicFileWriter writer(target, FileModeRule::keepWithGroupOrCreate(createMode));
    AtomicFileWriter::Result result = writer.open();
    if (result.ok()) {
        result = writer.write(content);
    }
    if (result.ok()) {
        result = writer.commit();
    }
    // A folder that cannot be opened to flush it is left unflushed: the file is written.
    if (result.ok() || result.step == AtomicFileWriter::Step::OpenFolder) {
        return true;
    }
    error = replaceError(path, writer.folder(), result);
    return false;
}

} // namespace

bool IniFile::edit(const std::vector<Change>& changes)
{
    m_held.reset();
    m_error.clear();
    std::string content;
    QString readError;
    const ReadResult read = readWholeFile(m_path, m_followLinks, content, readError);
    if (read == ReadResult::Failed || (read == ReadResult::NotAFile && m_followLinks)) {
        m_error = readError;
        return false;
    }
    // Not following links, a link or special file in the file's place holds nothing of
    // ours: the edit starts from an empty file that replaces it.
    Document doc = Document::parse(content);
    bool changed = false;
    QString refused;
    for (const Change& change : changes) {
        switch (change.kind) {
        case Change::WriteValue: {
            std::optional<QString> problem = checkSection(change.section);
            if (!problem) {
                problem = checkKey(change.key);
            }
            if (problem) {
                // A refused name costs its own key only, never the rest of the write.
                if (refused.isEmpty()) {
                    refused = *problem;
                }
                continue;
            }
            doc.setValue(change.section, change.key, keyLineFor(change.key, singleLine(change.value)));
            changed = true;
            break;
        }
        case Change::DeleteKey:
            changed = doc.removeKey(change.section, change.key) || changed;
            break;
        case Change::EraseSection:
            changed = doc.removeSection(change.section) || changed;
            break;
        }
    }
    // A value written as it stands alters nothing: the file is left as it is, not replaced by its copy.
    const std::string serialized = changed ? doc.serialize() : std::string();
    if (changed && (read != ReadResult::Ok || serialized != content) &&
        !replaceFile(m_path, serialized, m_createMode, m_followLinks, m_error)) {
        return false;
    }
    m_error = refused;
    return refused.isEmpty();
}

bool IniFile::writeValues(const std::vector<std::pair<std::string, std::vector<KeyValue>>>& sections)
{
    std::vector<Change> changes;
    for (const auto& [section, values] : sections) {
        for (const auto& [key, value] : values) {
            changes.push_back({Change::WriteValue, section, key, value});
        }
    }
    return edit(changes);
}

bool IniFile::eraseSection(std::string_view section)
{
    return edit({{Change::EraseSection, std::string(section), {}, {}}});
}

bool IniFile::deleteKey(std::string_view section, std::string_view key)
{
    return edit({{Change::DeleteKey, std::string(section), std::string(key), {}}});
}

} // namespace rendo
