#include "DataListKey.h"

#include "util/ShiftJisText.h"

#include <charconv>
#include <vector>

namespace rendo {

namespace {

// Folder names of a path, split at either separator on character boundaries ('\' is also
// the trail byte of common double-byte characters).
std::vector<std::string> FolderNames(const std::string& path)
{
    std::vector<std::string> names(1);
    for (std::size_t pos = 0; pos < path.size();) {
        const std::size_t length = CharLengthAt(path, pos);
        if (length == 1 && (path[pos] == '\\' || path[pos] == '/')) {
            names.emplace_back();
        } else {
            names.back().append(path, pos, length);
        }
        pos += length;
    }
    return names;
}

// The folder name as a whole decimal number; 0 when it is not one.
std::int32_t FolderNumber(const std::string& name)
{
    std::int32_t value = 0;
    const char* first = name.data();
    const char* last = name.data() + name.size();
    if (first != last && *first == '+') {
        ++first;
    }
    const auto [end, error] = std::from_chars(first, last, value);
    return (error == std::errc() && end == last && first != last) ? value : 0;
}

bool IsDataFolderName(const std::string& name)
{
    return SameTextAsciiCase(name, "DATA") || SameTextAsciiCase(name, "CB_DATA");
}

// The names without spaces, leaving out the empty ones of repeated, leading and trailing
// separators; with raw, also the same names as they are spelled.
std::vector<std::string> NonEmptyNames(const std::string& path, std::vector<std::string>* raw = nullptr)
{
    std::vector<std::string> names;
    for (std::string& name : FolderNames(path)) {
        std::string bare = RemoveSpaces(name);
        if (bare.empty()) {
            continue;
        }
        names.push_back(std::move(bare));
        if (raw) {
            raw->push_back(std::move(name));
        }
    }
    return names;
}

} // namespace

TDataListKey GetDataListKeyInDataFolder(const std::string& path, const std::string& dataFolder,
                                        std::string* memberFolder)
{
    if (memberFolder) {
        memberFolder->clear();
    }
    const std::vector<std::string> folder = NonEmptyNames(dataFolder);
    std::vector<std::string> raw;
    const std::vector<std::string> names = NonEmptyNames(path, &raw);
    if (folder.empty() || names.size() <= folder.size()) {
        return {};
    }
    for (std::size_t i = 0; i < folder.size(); ++i) {
        if (!SameTextAsciiCase(names[i], folder[i])) {
            return {};
        }
    }
    // The slot folders' own data folder: the data folder itself when it is named so and a
    // slot number follows it, else its DATA (CB_DATA) folder.
    std::size_t data = folder.size() - 1;
    if (!IsDataFolderName(names[data]) || FolderNumber(names[data + 1]) == 0) {
        data = folder.size();
        if (!IsDataFolderName(names[data])) {
            return {};
        }
    }
    TDataListKey key;
    if (data + 1 < names.size()) {
        key.Rec = FolderNumber(names[data + 1]);
    }
    if (data + 2 < names.size()) {
        key.RowNo = FolderNumber(names[data + 2]);
        if (memberFolder && key.RowNo > 0) {
            *memberFolder = raw[data + 2];
        }
    }
    return key;
}

} // namespace rendo
