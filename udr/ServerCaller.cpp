#include "ServerCaller.h"

#include <sys/stat.h>

namespace rendo {

bool ServerCallerMayAct(const ServerCaller& caller, const std::vector<std::string>& systemDatabases)
{
    if (!caller.ownsDatabase && !caller.holdsRole) {
        return false;
    }
    struct stat running = {};
    if (caller.databaseFile.empty() || ::stat(caller.databaseFile.c_str(), &running) != 0 ||
        !S_ISREG(running.st_mode)) {
        return false;
    }
    for (const std::string& listed : systemDatabases) {
        struct stat info = {};
        if (::stat(listed.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == running.st_dev &&
            info.st_ino == running.st_ino) {
            return true;
        }
    }
    return false;
}

} // namespace rendo
