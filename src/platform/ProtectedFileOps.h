#pragma once

#include "MachineLayout.h"

#include <string>

namespace rendo {

// Delete and copy that refuse to touch a drive root or the system folder, reporting
// refusals and failures to the user. The roots are "/", the folder that stands for the
// system drive, and the drive-letter forms ("C:\", "c:", ...) that configured paths may
// carry. The overloads without a layout use MachineLayout::current().

// False for a blank path, a root, the system folder or a folder holding it, and a
// wildcard name whose folder is one of these; compared after lexical normalisation and
// without regard to ASCII case. False as well when the machine layout cannot be read.
bool IsSafePath(const std::string& path);
bool IsSafePath(const std::string& path, const MachineLayout& layout);

// Deletes a file, a folder tree or a wildcard name. An unsafe path is always reported
// and left alone; other failures are shown only when showErrors is set.
bool ProtectedDelete(const std::string& path, bool toRecycleBin, bool showErrors);
bool ProtectedDelete(const std::string& path, bool toRecycleBin, bool showErrors, const MachineLayout& layout);

// Copies a file, a folder tree or a wildcard name; refusals and failures are shown.
bool ProtectedCopy(const std::string& source, const std::string& destination);
bool ProtectedCopy(const std::string& source, const std::string& destination, const MachineLayout& layout);

// Copies one file, replacing an existing destination file; shows nothing.
bool CopyFileOverwrite(const std::string& source, const std::string& destination);

} // namespace rendo
