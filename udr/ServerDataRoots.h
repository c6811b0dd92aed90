#pragma once

#include <string>
#include <vector>

namespace rendo {

// The folders under which the file procedures may work: the data folders of the server's
// installation. The module reads them at every call from "rendo_udr.conf" beside itself, so a
// change needs no restart of the server.
//
// The file holds one absolute folder a line; blank lines and lines starting with "#" are
// skipped, blanks around a line are ignored. Each folder is resolved (its symbolic links
// followed); a folder that does not exist is left out until it does. Without the file the
// roots are DefaultServerDataRoots(). A file that cannot be read, that others than its owner
// and group may write, or that holds a line that is not an absolute folder without "..", or
// names "/", gives no roots at all: every call is refused rather than guessed at.

// The same file names the system databases the procedures may act for, one a line as
// "system-database = FILE" (FILE absolute, as the server sees it; blanks around "=" ignored;
// the same rules as a folder). Procedures declared in any other database do nothing, so that
// whoever may create a database cannot declare them there and call them. Without the file
// the only one is DefaultServerSystemDatabases(); a file with no such line names none.

struct ServerModuleSettings
{
    std::vector<std::string> roots;           // resolved, as described above
    std::vector<std::string> systemDatabases; // as written
};

// The roots the installation uses when there is no settings file.
std::vector<std::string> DefaultServerDataRoots();

// The system database the installation uses when there is no settings file.
std::vector<std::string> DefaultServerSystemDatabases();

// The settings file of a module folder.
std::string ServerDataRootsFile(const std::string& moduleFolder);

// The settings of a module folder, as described above; a file that cannot be trusted gives
// neither roots nor system databases.
ServerModuleSettings LoadServerModuleSettings(const std::string& moduleFolder);

// The resolved roots of a module folder alone.
std::vector<std::string> LoadServerDataRoots(const std::string& moduleFolder);

} // namespace rendo
