#pragma once

// A listing of everything under a folder with its kind, modes, owner, size and time, to show
// that a run made or changed nothing there. The system database's time is left out: the engine
// counts attachments in the file's header, so opening it at all changes the time. With
// everyDatabase, so are the times of the company databases (a client reads a data set's state
// by attaching its database on the server, as the data selection does).

#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace rendo {

inline std::string CheckSnapshot(const std::string& root, bool everyDatabase = false)
{
    namespace fs = std::filesystem;
    std::ostringstream listing;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        struct stat st = {};
        const std::string path = it->path().string();
        if (::lstat(path.c_str(), &st) != 0) {
            continue;
        }
        listing << path << ' ' << std::oct << st.st_mode << std::dec << ' ' << st.st_uid << ' ' << st.st_size;
        const bool opened =
            it->path().filename() == "vxaccdef.fdb" || (everyDatabase && it->path().extension() == ".fdb");
        if (!opened) {
            listing << ' ' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec;
        }
        listing << '\n';
    }
    return listing.str();
}

} // namespace rendo
