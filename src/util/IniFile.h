#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace rendo {

// A Windows-style ini file, used as the Windows profile functions use one: every call
// reads the file afresh, and every write replaces the whole file atomically (a temporary
// file in the same folder, then rename), so a failed write leaves the old file intact.
//
// Sections and keys compare without regard to case (ASCII letters of single-byte
// characters; double-byte CP932 characters compare as they are). Names and values are
// CP932 bytes, kept as they are. Reading follows Windows: the first of duplicate keys
// or sections wins, a UTF-8 BOM is skipped, CR LF and LF both end a line, a final line
// without a newline counts, lines starting with ';' and lines without '=' are ignored,
// blanks around names and values are removed and one pair of enclosing quotes is
// stripped from a value. Writing keeps every other line of the file as it was and ends
// the lines it writes with CR LF; a new key goes after the last key of the first section
// of that name, a new section (after a blank line) to the end of the file. A value that
// would not read back as itself (blanks at an end, enclosing quotes) is written inside
// double quotes; names and values that would change the file's structure (line breaks,
// '=' or a leading ';' or '[' in a key, ']' in a section, empty names) are refused.
// Writing through a symbolic link replaces the file it points at and keeps the link.
class IniFile
{
public:
    using KeyValue = std::pair<std::string, std::string>;

    explicit IniFile(std::string path);

    const std::string& path() const { return m_path; }
    bool fileExists() const;

    std::string readString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // The decimal integer of the value ("0x" hex accepted, with an optional sign), defaultValue
    // when absent, not wholly a number ("12abc") or out of range.
    long long readInteger(std::string_view section, std::string_view key, long long defaultValue) const;
    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;
    // Section names, and the keys of one section, in file order, each name once (first spelling).
    std::vector<std::string> sectionNames() const;
    std::vector<std::string> keyNames(std::string_view section) const;
    // The keys and values of one section in file order (empty when the section is absent).
    std::vector<KeyValue> readSection(std::string_view section) const;

    // Writes; false when the file could not be replaced (errorString() tells why).
    // A missing file is created (its folder must exist) with createMode; an existing file
    // keeps its mode.
    bool writeString(std::string_view section, std::string_view key, std::string_view value);
    bool writeInteger(std::string_view section, std::string_view key, long long value);
    // Several values of several sections in one replacement of the file.
    bool writeValues(const std::vector<std::pair<std::string, std::vector<KeyValue>>>& sections);
    // Removes every section of that name with all its lines (comments inside it too), so
    // that no duplicate comes to light afterwards.
    bool eraseSection(std::string_view section);
    // Removes every line of the key in the first section of that name, the one reads look
    // at; keys of later duplicate sections stay. Nothing to remove, or no file: true, and
    // the file is not touched.
    bool deleteKey(std::string_view section, std::string_view key);

    // Mode of a file that a write creates; 0644 unless set (0600 for files holding secrets).
    void setCreateMode(mode_t mode) { m_createMode = mode; }
    QString errorString() const { return m_error; }

private:
    std::string m_path;
    mode_t m_createMode = 0644;
    mutable QString m_error;
};

} // namespace rendo
