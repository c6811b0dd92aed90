#pragma once

#include <QString>
#include <string>

namespace rendo {

// The system database holds the operators' passwords the way the accounting product stores them
// (as readable text), so the file must be readable and writable by its owner and the office's
// group only. These look at a system database on this computer; one on a database server is the
// server's business.

// The warning for the file when others than its owner and group may read or write it; empty when
// its modes are right, when it is not a plain file here, or when it cannot be looked at.
QString SystemDatabaseExposure(const std::string& file);

// Warns (once per run) about the installation's system database (Shared().SystemDataFolder and
// SystemDbFileName) when others may read or write it. The run goes on.
void WarnIfSystemDatabaseExposed();

} // namespace rendo
