#include "SettingsText.h"

#include "util/Cp932.h"
#include "util/ShiftJisText.h"

#include <QString>

namespace rendo {

namespace {

template <class Map>
std::string MapSingleBytes(std::string_view text, Map map)
{
    std::string result(text);
    for (std::size_t i = 0; i < result.size();) {
        const std::size_t length = CharLengthAt(result, i);
        if (length == 1) {
            result[i] = map(result[i]);
        }
        i += length;
    }
    return result;
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

} // namespace

std::string UpperSettingText(std::string_view text)
{
    return MapSingleBytes(text, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
}

std::string LowerSettingText(std::string_view text)
{
    return MapSingleBytes(text, [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
}

std::string NativeFolder(std::string_view settingText)
{
    // Decoded first, so that a 0x5C trail byte of a double-byte character is not taken for
    // a separator.
    QString folder = FromCp932(settingText);
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder.toStdString();
}

std::string FolderSettingText(const std::string& nativeFolder)
{
    return ToCp932(QString::fromStdString(nativeFolder));
}

std::string DriveOf(std::string_view path)
{
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        return std::string(path.substr(0, 2));
    }
    if (path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        // "\\server\share": up to the separator after the share name.
        std::size_t end = 2;
        int parts = 0;
        while (end < path.size()) {
            if (IsSeparator(path[end])) {
                if (++parts == 2) {
                    break;
                }
            }
            end += CharLengthAt(path, end);
        }
        return std::string(path.substr(0, end));
    }
    return {};
}

} // namespace rendo
