#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rendo {

// The file operations that clients in client/server mode ask the database server to do
// on the folders it holds, run inside the server process by the procedures of the
// rendo_udr module. Paths are the server's own: absolute, as bytes, "/" separated.
//
// Whoever attaches the system database may call them, so every path is confined to the
// data roots (ServerDataRoots.h; resolved folders): its folders are resolved with their
// symbolic links followed and the entry it names must lie under a root; when that entry is
// itself a link, where the link leads must lie under a root too. The work is done through
// the folders that were resolved, held open (ServerLocation.h), so a folder swapped for a
// link meanwhile cannot lead it elsewhere; a failure midway leaves what was done. A root
// itself is never removed. A relative path, a path with a ".." step or a NUL byte, a path outside the roots,
// or an operation that would remove or overwrite the file system root fails. No function
// throws.

// DIRECTORYTEST: "DEXIST" (the folder exists), "MKDIR" (creates it with its parents),
// "RMDIR" (removes the folder with everything in it; a link to a folder loses only the
// link). True on success; an unknown mode is false. The mode is matched without regard
// to ASCII case.
bool ServerDirectoryTest(std::string_view mode, const std::string& path, const std::vector<std::string>& roots);

// FILEOPERATION: "FEXIST" (a file that is not a folder exists), "FCOPY" (copies a file,
// a folder tree or the matches of a wildcard name from path1 to path2, creating missing
// folders and replacing files), "FDEL" (deletes a file or the files matching a wildcard
// name; folders are left alone). A file or folder copied to an existing folder goes
// into it; to a name that does not exist it becomes that name. Wildcards are "*" and
// "?" in the last component of a name that does not exist itself; "*.*" matches every
// name.
bool ServerFileOperation(std::string_view mode, const std::string& path1, const std::string& path2,
                         const std::vector<std::string>& roots);

// LONGTOSHORTFILENAME: there are no short names here, so an existing path comes back
// unchanged; a path that does not exist, or lies outside the roots, gives an empty text.
std::string ServerShortFileName(const std::string& path, const std::vector<std::string>& roots);

} // namespace rendo
