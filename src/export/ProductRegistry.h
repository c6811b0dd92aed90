#pragma once

#include "platform/MachineRegistry.h"

#include <string>
#include <string_view>

namespace rendo {

// A value of the installed accounting product's registry entry. Under the maker's key
// (AppInfo [Application] RegKey) the sub-keys are looked at from the last to the first;
// the first whose name contains the product stem (AppInfo [Zaimu] RegKey) followed by the
// major written with at least two digits ("…15") is the entry, ASCII letters compared
// without case. Empty when the key, a matching sub-key or the value is absent.
std::string ProductRegistryValue(const MachineRegistry& registry, std::string_view makerKey,
                                 std::string_view productStem, std::string_view valueName, int major);

// Whether text contains part, ASCII letters compared without case; only whole CP932
// characters match (a trail byte never starts a match nor is folded).
bool ContainsAsciiCase(std::string_view text, std::string_view part);

} // namespace rendo
