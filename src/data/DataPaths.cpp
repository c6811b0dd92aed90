#include "DataPaths.h"

#include "SharedSettings.h"

#include "util/ShiftJisText.h"

namespace rendo {

namespace {

// The path in one spelling: capitals, "/" only, no trailing separator.
std::string PathKey(std::string_view path)
{
    std::string key;
    key.reserve(path.size());
    for (std::size_t pos = 0; pos < path.size();) {
        const std::size_t length = CharLengthAt(path, pos);
        if (length == 1) {
            const char c = path[pos];
            key += (c == '/' || c == '\\') ? '/' : (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        } else {
            key.append(path, pos, length);
        }
        pos += length;
    }
    while (!key.empty() && key.back() == '/') {
        key.pop_back();
    }
    return key;
}

} // namespace

std::string JoinDataPath(const std::string& folder, const std::string& file)
{
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) {
        return folder + file;
    }
    const bool windowsStyle = folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos;
    return folder + (windowsStyle ? '\\' : '/') + file;
}

bool SameDataPath(std::string_view a, std::string_view b)
{
    return PathKey(a) == PathKey(b);
}

std::string ProgressClipFile()
{
    return JoinDataPath(Shared().ProgramFolder, "progress.avi");
}

} // namespace rendo
