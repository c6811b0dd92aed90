#pragma once

#include <string>
#include <string_view>

namespace rendo {

// A file in a data folder. A folder written with backslashes only is a folder on a database
// server and keeps its own separator; every other folder takes "/".
std::string JoinDataPath(const std::string& folder, const std::string& file);

// Two data paths naming the same folder: ASCII letters compared without case, the two
// separators counted as one, trailing separators ignored. Compared here rather than with
// the engine's UPPER, which fails on names holding CP932 extension characters.
bool SameDataPath(std::string_view a, std::string_view b);

// The clip every progress dialog plays: "progress.avi" beside the programs (ProgramFolder).
std::string ProgressClipFile();

} // namespace rendo
