#pragma once

// Everything under a folder by its relative path, with the bytes of each file (a folder's entry
// empty), to show that nothing there was made, changed or removed.

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace rendo {

inline std::map<std::string, std::string> FolderContents(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        std::stringstream bytes;
        if (entry.is_regular_file()) {
            bytes << std::ifstream(entry.path(), std::ios::binary).rdbuf();
        }
        contents[fs::relative(entry.path(), folder).string()] = bytes.str();
    }
    return contents;
}

} // namespace rendo
