#pragma once

#include <string>
#include <vector>

namespace rendo {

// Who calls a file procedure and from which database, as the engine tells the module.
struct ServerCaller
{
    // The file of the database the procedure is declared in, as the server sees it.
    std::string databaseFile;
    // The calling attachment's user owns that database.
    bool ownsDatabase = false;
    // The calling attachment logged on with the procedures' role, RENDO_SERVER_FILES
    // (schema/system-udr.sql).
    bool holdsRole = false;
};

// Whether the module may act for this caller: the database is one of systemDatabases (the
// same file, by device and inode, so another spelling of its path or a link to it counts,
// and a copy of it does not), and the caller owns it or holds the role. Any doubt (a file
// that cannot be looked at, an empty name) is a refusal. Does not throw.
bool ServerCallerMayAct(const ServerCaller& caller, const std::vector<std::string>& systemDatabases);

} // namespace rendo
