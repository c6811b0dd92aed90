#pragma once

#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace rendo {

// A Windows-style ini file, used as the Windows profile functions use one: every call
// reads the file afresh, and every write replaces the whole file atomically (a temporary
// file in the same folder, flushed, then renamed, and the folder flushed), so a failed
// write leaves the old file intact.
//
// Sections and keys compare without regard to case (ASCII letters of single-byte
// characters; double-byte CP932 characters compare as they are). Names and values are
// CP932 bytes, kept as they are. Reading follows Windows: the first of duplicate keys
// or sections wins, a UTF-8 BOM is skipped, CR LF and LF both end a line, a final line
// without a newline counts, lines starting with ';' and lines without '=' are ignored,
// blanks around names and values are removed and one pair of enclosing quotes is
// stripped from a value. Only a regular file of at most 8 MiB is read; anything else (a
// FIFO, a device, a folder, a larger file) is an error, never waited on. Writing keeps
// every other line of the file as it was and ends the lines it writes with CR LF; a new
// key goes after the last key of the first section of that name, a new section (after a
// blank line) to the end of the file. A value that would not read back as itself (blanks
// at an end, enclosing quotes) is written inside double quotes, and each line break in a
// value is written as a space; names that would change the file's structure (line breaks,
// '=' or a leading ';' or '[' in a key, ']' in a section, empty names) are refused, and
// only the refused key is left out of a write.
// Writing through a symbolic link replaces the file it points at and keeps the link,
// unless links are not followed (setFollowLinks(false), for files in folders that other
// people can write to): then a link is neither read nor written through, and a write
// replaces a link or special file at the path with a file of its own.
class IniFile
{
public:
    using KeyValue = std::pair<std::string, std::string>;

    explicit IniFile(std::string path);

    const std::string& path() const { return m_path; }
    bool fileExists() const;

    // Reads the file once, now, and answers every later read of this object from that copy (an
    // unreadable file as such, its error kept), until a write of this object drops the copy. For a
    // record loaded key by key at one moment, so that the file is opened once rather than once per
    // key, and every key comes from the same state of the file.
    void holdContent();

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

    // One change of an edit: a value written; every line of a key removed from the first
    // section of that name (the one reads look at; keys of later duplicates stay); or every
    // section of that name removed with all its lines (comments inside it too), so that no
    // duplicate comes to light afterwards.
    struct Change
    {
        enum Kind
        {
            WriteValue,
            DeleteKey,
            EraseSection
        };
        Kind kind = WriteValue;
        std::string section;
        std::string key;
        std::string value;
    };

    // Writes; false when the file could not be replaced or a name was refused
    // (errorString() tells why; the keys that were not refused are written all the same).
    // A missing file is created (its folder must exist); an existing file keeps its mode.
    // Changes in order, in one replacement of the file. A file that no change alters (a
    // removal of what is not there, a value written as it stands) is not touched, nor made
    // when missing.
    bool edit(const std::vector<Change>& changes);
    bool writeString(std::string_view section, std::string_view key, std::string_view value);
    bool writeInteger(std::string_view section, std::string_view key, long long value);
    // Several values of several sections in one replacement of the file.
    bool writeValues(const std::vector<std::pair<std::string, std::vector<KeyValue>>>& sections);
    bool eraseSection(std::string_view section);
    bool deleteKey(std::string_view section, std::string_view key);

    // Mode of a file that a write creates, less the process's umask; 0666 unless set (0600
    // for files holding secrets).
    void setCreateMode(mode_t mode) { m_createMode = mode; }
    // Whether a symbolic link at the path is read and written through (the default).
    void setFollowLinks(bool follow) { m_followLinks = follow; }
    QString errorString() const { return m_error; }

private:
    struct Held;
    std::shared_ptr<const Held> content() const;

    std::string m_path;
    std::shared_ptr<const Held> m_held;
    mode_t m_createMode = 0666;
    bool m_followLinks = true;
    mutable QString m_error;
};

} // namespace rendo
