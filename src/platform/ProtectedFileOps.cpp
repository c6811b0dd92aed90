#include "ProtectedFileOps.h"

#include "ShellFileOperation.h"
#include "util/MessageService.h"
#include "util/ShowCommaLines.h"

#include <exception>
#include <vector>

namespace rendo {
namespace {

std::string upperAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

bool isBlank(const std::string& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) > 0x20) {
            return false;
        }
    }
    return true;
}

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool isDriveLetter(const std::string& path)
{
    return path.size() >= 2 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
           path[1] == ':';
}

// "C:", "c:\", "C:/", "C:\\", "C:\." ...: a drive letter followed only by separators, "." and "..".
bool isDriveRoot(const std::string& path)
{
    if (!isDriveLetter(path)) {
        return false;
    }
    std::string part;
    for (std::size_t i = 2; i <= path.size(); ++i) {
        if (i == path.size() || isSeparator(path[i])) {
            if (!part.empty() && part != "." && part != "..") {
                return false;
            }
            part.clear();
        } else {
            part += path[i];
        }
    }
    return true;
}

bool holdsWildcard(const std::string& name)
{
    return name.find_first_of("*?[") != std::string::npos;
}

// For normalised paths (absolute, no trailing separator).
bool isInside(const std::string& path, const std::string& folder)
{
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              (folder == "/" || path[folder.size()] == '/'));
}

struct ProtectedPlaces
{
    std::vector<std::string> roots;
    std::string systemFolder;

    explicit ProtectedPlaces(const MachineLayout& layout)
    {
        roots.push_back("/");
        roots.push_back(upperAscii(NormalizedPath(layout.systemDriveRoot())));
        systemFolder = upperAscii(NormalizedPath(layout.systemFolder()));
    }

    // A root, the system folder, or a folder that holds the system folder (deleting
    // that would take the system folder with it).
    bool holds(const std::string& normal) const
    {
        const std::string upper = upperAscii(normal);
        for (const std::string& root : roots) {
            if (upper == root) {
                return true;
            }
        }
        return !systemFolder.empty() && isInside(systemFolder, upper);
    }
};

// The drive-letter form of a wildcard whose folder is a drive root: "C:\*", "c:*.*".
bool isDriveRootWildcard(const std::string& path)
{
    if (!isDriveLetter(path)) {
        return false;
    }
    std::string trimmed = path;
    while (trimmed.size() > 2 && isSeparator(trimmed.back())) {
        trimmed.pop_back();
    }
    std::size_t cut = trimmed.find_last_of("/\\");
    if (cut == std::string::npos || cut < 2) {
        cut = 1;
    }
    return holdsWildcard(trimmed.substr(cut + 1)) && isDriveRoot(trimmed.substr(0, cut + 1));
}

QString shown(const std::string& path)
{
    return QString::fromStdString(path);
}

QString messageOf(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

bool IsSafePath(const std::string& path, const MachineLayout& layout)
{
    if (isBlank(path) || path.find('\0') != std::string::npos) {
        return false;
    }
    if (isDriveRoot(path) || isDriveRootWildcard(path)) {
        return false;
    }
    // Compared in normal form: "//", "/./", "/tmp/.." or "C:\..\" must not slip past as
    // different texts for the same root.
    const std::string normal = NormalizedPath(path);
    if (normal.empty()) {
        return false;
    }
    const ProtectedPlaces places(layout);
    if (places.holds(normal)) {
        return false;
    }
    const std::size_t slash = normal.rfind('/');
    if (holdsWildcard(normal.substr(slash + 1))) {
        const std::string folder = slash == 0 ? std::string("/") : normal.substr(0, slash);
        return !places.holds(folder);
    }
    return true;
}

bool IsSafePath(const std::string& path)
{
    try {
        return IsSafePath(path, MachineLayout::current());
    } catch (const std::exception&) {
        // Without the layout the system folder is unknown: refuse rather than guess.
        return false;
    }
}

bool ProtectedDelete(const std::string& path, bool toRecycleBin, bool showErrors, const MachineLayout& layout)
{
    if (!IsSafePath(path, layout)) {
        ShowCommaLines(QStringLiteral("ルート・システムディレクトリは、削除できません。<") + shown(path) +
                           QStringLiteral("> "),
                       MessageKind::Error);
        return false;
    }
    try {
        QString error;
        if (ShellDelete(path, toRecycleBin, &error)) {
            return true;
        }
        if (showErrors) {
            ShowMessage(MessageKind::Error, error, mbOK);
        }
    } catch (const std::exception& e) {
        if (showErrors) {
            ShowMessage(MessageKind::Error, messageOf(e), mbOK);
        }
    }
    return false;
}

bool ProtectedDelete(const std::string& path, bool toRecycleBin, bool showErrors)
{
    const MachineLayout* layout = nullptr;
    try {
        layout = &MachineLayout::current();
    } catch (const std::exception& e) {
        if (showErrors) {
            ShowMessage(MessageKind::Error, messageOf(e), mbOK);
        }
        return false;
    }
    return ProtectedDelete(path, toRecycleBin, showErrors, *layout);
}

bool ProtectedCopy(const std::string& source, const std::string& destination, const MachineLayout& layout)
{
    if (!IsSafePath(source, layout) || !IsSafePath(destination, layout)) {
        ShowCommaLines(QStringLiteral("指定ディレクトリ[") + shown(source) + QStringLiteral("->") + shown(destination) +
                           QStringLiteral("]の複写・移動はできません。 "),
                       MessageKind::Error);
        return false;
    }
    try {
        QString error;
        if (ShellCopy(source, destination, &error)) {
            return true;
        }
        ShowMessage(MessageKind::Error, error, mbOK);
    } catch (const std::exception& e) {
        ShowMessage(MessageKind::Error, messageOf(e), mbOK);
    }
    return false;
}

bool ProtectedCopy(const std::string& source, const std::string& destination)
{
    const MachineLayout* layout = nullptr;
    try {
        layout = &MachineLayout::current();
    } catch (const std::exception& e) {
        ShowMessage(MessageKind::Error, messageOf(e), mbOK);
        return false;
    }
    return ProtectedCopy(source, destination, *layout);
}

bool CopyFileOverwrite(const std::string& source, const std::string& destination)
{
    try {
        return CopyOneFile(source, destination, nullptr);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace rendo
