#pragma once

#include <string>
#include <string_view>

namespace rendo {

// Texts of the settings files (CP932) and the shared settings.

// ASCII letters upper- or lower-cased; double-byte characters stay as they are, their
// trail bytes included.
std::string UpperSettingText(std::string_view text);
std::string LowerSettingText(std::string_view text);

// A local folder as the settings file holds it (CP932, either separator) in native form:
// UTF-8 with "/" separators. Undecodable bytes become U+FFFD rather than a wrong path.
std::string NativeFolder(std::string_view settingText);
// A native folder as the settings file holds it (CP932).
std::string FolderSettingText(const std::string& nativeFolder);

// The drive of a path: "C:" of "C:\x" or "c:/x", "\\server\share" of a UNC path, empty for
// anything else (a path of this system has no drive).
std::string DriveOf(std::string_view path);

} // namespace rendo
