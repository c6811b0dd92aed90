#include "ServerLocation.h"

#include <algorithm>
#include <deque>
#include <sys/stat.h>

namespace rendo {
namespace {

constexpr int LinksFollowedAtMost = 40;

struct Step
{
    std::string name;
    bool fromLink = false; // a name of a link's target, which must exist
};

// The names of a path, "." and empty names dropped. ".." is kept for a link's target, where it
// is walked as the parent of the real folder reached; a path given to the procedures refuses
// it, as well as a NUL byte, which the system calls would cut short.
bool SplitNames(const std::string& path, bool allowParent, std::vector<std::string>& names)
{
    if (path.empty() || path.find('\0') != std::string::npos) {
        return false;
    }
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string name = path.substr(begin, end - begin);
        if (name == ".." && !allowParent) {
            return false;
        }
        if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        begin = end + 1;
    }
    return true;
}

// Puts the names of a link's target before what is still to walk; an absolute target walks
// again from the root.
bool ExpandLink(const std::string& target, ServerFolder& folder, std::deque<Step>& steps)
{
    std::vector<std::string> names;
    if (!SplitNames(target, true, names)) {
        return false;
    }
    if (target.front() == '/') {
        folder = ServerFolder::Root();
    }
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        steps.push_front(Step{*it, true});
    }
    return folder.valid();
}

} // namespace

bool IsInsideFolder(const std::string& path, const std::string& folder)
{
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              (folder == "/" || path[folder.size()] == '/'));
}

bool IsUnderAnyRoot(const std::string& path, const std::vector<std::string>& roots)
{
    return std::any_of(roots.begin(), roots.end(),
                       [&path](const std::string& root) { return IsInsideFolder(path, root); });
}

bool ServerLocation::Find(const std::string& path, bool followLast, ServerLocation& result)
{
    std::vector<std::string> names;
    if (path.empty() || path.front() != '/' || !SplitNames(path, false, names) || names.empty()) {
        return false;
    }
    std::deque<Step> steps;
    for (const std::string& name : names) {
        steps.push_back(Step{name, false});
    }
    ServerFolder folder = ServerFolder::Root();
    std::vector<std::string> missing;
    int linksLeft = LinksFollowedAtMost;
    while (!steps.empty() && folder.valid()) {
        const Step step = steps.front();
        steps.pop_front();
        const bool last = steps.empty();
        struct stat info = {};
        if (step.name == "..") {
            if (!missing.empty()) {
                return false;
            }
            folder = folder.parent();
        } else if (!missing.empty() || !folder.statEntry(step.name, info)) {
            // Only a name that was asked for may be missing: a link's target must be there.
            if (step.fromLink || (missing.empty() && errno != ENOENT)) {
                return false;
            }
            if (last) {
                result.m_name = step.name;
            } else {
                missing.push_back(step.name);
            }
        } else if (S_ISLNK(info.st_mode) && (!last || followLast)) {
            std::string target;
            if (--linksLeft < 0 || !folder.readLink(step.name, target) || !ExpandLink(target, folder, steps)) {
                return false;
            }
        } else if (last) {
            result.m_name = step.name;
        } else if (S_ISDIR(info.st_mode)) {
            folder = folder.child(step.name);
        } else {
            return false;
        }
    }
    if (!folder.valid() || result.m_name.empty()) {
        return false;
    }
    result.m_folder = std::move(folder);
    result.m_missing = std::move(missing);
    return true;
}

std::string ServerLocation::path() const
{
    std::string text = m_folder.path();
    for (const std::string& name : m_missing) {
        text = (text == "/" ? "" : text) + "/" + name;
    }
    return (text == "/" ? "" : text) + "/" + m_name;
}

bool ServerLocation::makeFolders(const std::vector<std::string>& roots)
{
    while (!m_missing.empty()) {
        const std::string name = m_missing.front();
        if (!IsUnderAnyRoot(m_folder.entryPath(name), roots) ||
            (::mkdirat(m_folder.fd(), name.c_str(), 0777) != 0 && errno != EEXIST)) {
            return false;
        }
        ServerFolder made = m_folder.child(name);
        if (!made.valid()) {
            return false;
        }
        m_folder = std::move(made);
        m_missing.erase(m_missing.begin());
    }
    return true;
}

} // namespace rendo
