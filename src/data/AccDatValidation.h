#pragma once

#include <string>

namespace rendo {

class TDM;

enum class ServiceProtocol
{
    Local,
    Tcp
};

// Validates a company database file through the services manager (full validation,
// checksum errors ignored). True when validation reports nothing; false when it prints a
// line or ends with a database error, except for a connection or I/O failure (the file
// cannot be checked, which is no proof of damage). The data module's company connection
// is let go for the run and, when the run ends normally, restored.
bool ValidateAccDat(TDM& dm, ServiceProtocol protocol, const std::string& host, const std::string& file);

} // namespace rendo
