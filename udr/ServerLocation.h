#pragma once

#include "ServerFolder.h"

#include <string>
#include <vector>

namespace rendo {

// Where a path of the server's leads, found by walking it from the file system root one name
// at a time through held folders (ServerFolder), never letting the system follow a link: a
// link on the way is read and its target walked the same way, so the location's path is the
// real one of what was reached. The last name is followed too when asked.
//
// A location is the deepest folder that exists on the way, the names of the folders still
// missing under it, and the last name (which may not exist). A relative path, a path with a
// ".." step or a NUL byte, a link that leads nowhere (a missing name of a link's target),
// more than 40 links, or a path that ends in a folder of its own (the root, a link to "." or
// "/") gives no location. Nothing is created unless makeFolders is called.
class ServerLocation
{
public:
    static bool Find(const std::string& path, bool followLast, ServerLocation& result);

    const ServerFolder& folder() const { return m_folder; }
    const std::string& name() const { return m_name; }
    bool complete() const { return m_missing.empty(); }
    // The real path of the entry.
    std::string path() const;

    bool exists() const { return complete() && m_folder.exists(m_name); }
    bool statEntry(struct stat& info) const { return complete() && m_folder.statEntry(m_name, info); }

    // Creates the missing folders, each only where it lies under one of roots, and holds the
    // last one. False when one could not be made; those already made stay.
    bool makeFolders(const std::vector<std::string>& roots);

private:
    ServerFolder m_folder;
    std::vector<std::string> m_missing;
    std::string m_name;
};

// Whether path is folder or lies under it; both real paths.
bool IsInsideFolder(const std::string& path, const std::string& folder);
bool IsUnderAnyRoot(const std::string& path, const std::vector<std::string>& roots);

} // namespace rendo
