#pragma once

#include <QString>
#include <string>

namespace rendo {

// The shell's delete and copy of files, folder trees and wildcard names, done here with
// std::filesystem. No prompts: missing folders are created, existing files replaced.
// A wildcard is a last path component holding "*", "?" or "[...]" that does not name an
// existing entry; "*.*" matches every name, as it always has in configured paths.
// Symbolic links are handled as links: copied as links, removed without following them.
// On failure `error` (when given) gets a short reason for the user.

// The absolute form of a path with "." and ".." resolved lexically, repeated separators
// collapsed and no trailing separator ("/" stays "/"); empty for an empty path. Checks
// and operations both use this form so that what was checked is what gets touched.
std::string NormalizedPath(const std::string& path);

// Deletes a file, a folder with everything in it, or every match of a wildcard name;
// to the recycle bin when asked. A missing path or a wildcard without matches fails.
// The file system root itself is never deleted.
bool ShellDelete(const std::string& path, bool toRecycleBin, QString* error);

// Copies a file, a folder tree or every match of a wildcard name. A file or folder goes
// into an existing destination folder; to a name that does not exist it becomes that
// name; wildcard matches go into the destination folder, created when missing. A partly
// done copy reports failure.
bool ShellCopy(const std::string& source, const std::string& destination, QString* error);

// Copies the contents of one file (following a link at the source) to the destination
// file, replacing it as a whole: the old file stays intact until the new one is complete.
// The destination's folder must exist.
bool CopyOneFile(const std::string& source, const std::string& destination, QString* error);

} // namespace rendo
