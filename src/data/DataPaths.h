#pragma once

#include <string>

namespace rendo {

// A file in a data folder. A folder written with backslashes only is a folder on a database
// server and keeps its own separator; every other folder takes "/".
std::string JoinDataPath(const std::string& folder, const std::string& file);

} // namespace rendo
