#include "Version.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace rendo {
namespace {

// A decimal integer with an optional sign, nothing else; 0 otherwise.
std::int32_t PartValue(std::string_view part)
{
    if (!part.empty() && part.front() == '+') {
        part.remove_prefix(1);
    }
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec != std::errc() || end != part.data() + part.size()) {
        return 0;
    }
    return value;
}

std::vector<std::string_view> SplitAtDots(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t dot = text.find('.');
        parts.push_back(text.substr(0, dot));
        if (dot == std::string_view::npos) {
            break;
        }
        text.remove_prefix(dot + 1);
    }
    return parts;
}

} // namespace

VersionRec ParseVersion(std::string_view text)
{
    VersionRec version;
    version.Text = std::string(text);
    const std::vector<std::string_view> parts = SplitAtDots(text);
    std::int32_t* fields[] = {&version.Major, &version.Minor, &version.Release, &version.Build};
    for (std::size_t i = 0; i < parts.size() && i < 4; ++i) {
        *fields[i] = PartValue(parts[i]);
    }
    return version;
}

std::int64_t VersionValue(const VersionRec& version)
{
    return static_cast<std::int64_t>(version.Major) * 65536 + static_cast<std::int64_t>(version.Minor) * 256 +
           version.Release;
}

bool VersionNewer(std::string_view a, std::string_view b)
{
    return VersionValue(ParseVersion(b)) < VersionValue(ParseVersion(a));
}

bool VersionAtLeast(std::string_view a, std::string_view b)
{
    return VersionValue(ParseVersion(a)) >= VersionValue(ParseVersion(b));
}

std::int64_t InstalledVersionNumber(std::string_view text)
{
    const std::vector<std::string_view> parts = SplitAtDots(text);
    std::int32_t numbers[3] = {0, 0, 0};
    if (parts.size() <= 3) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            numbers[i] = PartValue(parts[i]);
        }
    }
    char joined[48];
    std::snprintf(joined, sizeof(joined), "%02d%02d%02d", numbers[0], numbers[1], numbers[2]);
    // Read back as a 32-bit integer: a sign inside or a number too long is not a number.
    const std::string_view digits(joined);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) {
        return 0;
    }
    return value;
}

bool IsAcceptableVersion(std::string_view found, std::string_view required)
{
    const std::int64_t number = InstalledVersionNumber(found);
    return number > 0 && number >= InstalledVersionNumber(required);
}

} // namespace rendo
