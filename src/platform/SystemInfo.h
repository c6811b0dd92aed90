#pragma once

#include <string>
#include <vector>

namespace rendo {

class MachineRegistry;

// The Windows major version the machine stands for: CurrentMajorVersionNumber of
// "SOFTWARE\Microsoft\Windows NT\CurrentVersion" in the machine registry file, else 10 (the
// version whose behaviour the stand-ins follow).
int WindowsMajorVersion(const MachineRegistry& registry);
// The same with the registry file of the current machine layout.
int WindowsMajorVersion();

// The computers of the network this machine knows by name, for the computer-choice dialog: this
// computer first, then the host names of the hosts file (every name of a line, comments and
// loopback addresses left out), each once, in the order of the file.
std::vector<std::string> NetworkComputerNames(const std::string& hostsFile = "/etc/hosts");

} // namespace rendo
