#pragma once

#include <string>
#include <string_view>

namespace rendo {

// Data texts of the sample installation are written in the source as UTF-8 and stored as
// CP932 bytes; a text without a CP932 form is a mistake in the catalog, not a case to pass.
std::string Sjis(std::string_view utf8);

// A native path as the databases and ini files hold it (CP932 bytes). Throws
// std::runtime_error when the path has characters that CP932 cannot hold.
std::string PathText(const std::string& nativePath);

} // namespace rendo
