#pragma once

#include "MachineLayout.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace rendo {

// Folders and names of the machine and its user. Paths are native, without a trailing
// separator. The overloads without a layout use MachineLayout::current() and fall back
// as described when it cannot be read.

// A path that cannot be converted (ShortPath of a missing path).
class ConversionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One line of /proc/self/mountinfo, its escapes ("\040" for a space ...) decoded.
struct MountEntry
{
    std::string root;       // the mounted folder inside its file system
    std::string mountPoint; // where it is mounted
    std::string fsType;
    std::string source; // "server:/export", "//server/share", "user@host:path" ...
};

// True when the folder exists or could be created with all missing parents; false for
// an empty path and a bare drive ("C:", "C:\").
bool EnsureFolder(const std::string& path);

// The Windows system folder's stand-in; empty when the layout cannot be read.
std::string SystemFolder();
std::string SystemFolder(const MachineLayout& layout);
// The user's documents folder.
std::string DocumentsFolder();
std::string DocumentsFolder(const MachineLayout& layout);
// The application data folder of all users (common) or of this user.
std::string AppDataFolder(bool common);
std::string AppDataFolder(bool common, const MachineLayout& layout);
// "desktop", "mydocument" or "programfiles" in any letter case; the program's folder
// for any other keyword.
std::string SpecialFolder(const std::string& keyword);
std::string SpecialFolder(const std::string& keyword, const MachineLayout& layout);
// The folder named by the environment variable TEMP when it is a real folder of this user that
// nobody else can enter (a link, another user's folder or one open to others is passed over),
// else the default.
std::string TempFolder(const std::string& defaultFolder);

// Mount lines from the text of a mountinfo file; malformed lines are skipped.
std::vector<MountEntry> ParseMountInfo(const std::string& text);
// The mount table of this process; throws std::system_error when it cannot be read.
std::vector<MountEntry> ReadMountInfo(const std::string& file = "/proc/self/mountinfo");
// "//server/share/rest" for an absolute, resolved path on a network file system (nfs,
// nfs4, cifs, smb3, fuse.sshfs) of the table; empty for any other path.
std::string NetworkName(const std::string& path, const std::vector<MountEntry>& mounts);
// The network form of a path on a network file system, other paths unchanged; throws
// std::system_error when the mount table cannot be read.
std::string UncPath(const std::string& path);
// The path unchanged when it exists (there are no short names here); throws
// ConversionError "ファイルが見つかりません。" when it does not.
std::string ShortPath(const std::string& path);

// The sub-folders of a folder, as names or as full paths, in the order the file system
// lists them; empty for an empty or missing path.
std::vector<std::string> SubFolders(const std::string& path, bool namesOnly);

// The name of the user running this process, or empty.
std::string WindowsUserName();
// The host name, or empty.
std::string ComputerName();
// The folder of the running executable, or empty.
std::string ProgramFolder();

} // namespace rendo
