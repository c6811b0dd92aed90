#pragma once

#include <QString>
#include <string>

namespace rendo {

// The part of every program's --help that says where the machine's files are: what
// MBRENDO_ROOT does and, without it, the places of this computer for this user
// (MachineLayout::systemWide), the settings files named after the HomeDir and AppName of the
// product description beside programPath. Reads nothing but that description and the
// environment, and makes nothing; a description that cannot be read leaves the two names as
// the keys they come from.
QString MachinePlacesHelp(const std::string& programPath);

} // namespace rendo
