#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rendo {

struct VersionRec
{
    std::int32_t Major = 0;
    std::int32_t Minor = 0;
    std::int32_t Release = 0;
    std::int32_t Build = 0;
    std::string Text = "0.0.0.0";
};

// Up to four decimal numbers separated by "."; a part that is not a number counts 0.
VersionRec ParseVersion(std::string_view text);
// Major × 65536 + minor × 256 + release; the build number does not count.
std::int64_t VersionValue(const VersionRec& version);
// True when b is older than a.
bool VersionNewer(std::string_view a, std::string_view b);
// True when a is not older than b.
bool VersionAtLeast(std::string_view a, std::string_view b);

// The installed-product check: one to three parts (major, minor, revision) each written
// with at least two digits and read as one number; four or more parts count as 0. The
// found version is acceptable when its number is above 0 and not below the required one's.
std::int64_t InstalledVersionNumber(std::string_view text);
bool IsAcceptableVersion(std::string_view found, std::string_view required);

} // namespace rendo
