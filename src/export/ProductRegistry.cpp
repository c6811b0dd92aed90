#include "export/ProductRegistry.h"

#include "util/ShiftJisText.h"

#include <cstdio>
#include <vector>

namespace rendo {

namespace {

// The text with single-byte ASCII capitals made small, and where its characters start.
std::string foldedAscii(std::string_view text, std::vector<std::size_t>* starts)
{
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); i += CharLengthAt(out, i)) {
        if (starts != nullptr) {
            starts->push_back(i);
        }
        if (out[i] >= 'A' && out[i] <= 'Z') {
            out[i] = static_cast<char>(out[i] - 'A' + 'a');
        }
    }
    return out;
}

// The key path without trailing separators; a backslash byte that ends a double-byte
// character is part of that character and stays.
std::string withoutTrailingSeparators(std::string_view key)
{
    std::size_t end = 0;
    for (std::size_t i = 0; i < key.size(); i += CharLengthAt(key, i)) {
        if (key[i] != '\\') {
            end = i + CharLengthAt(key, i);
        }
    }
    return std::string(key.substr(0, end));
}

} // namespace

bool ContainsAsciiCase(std::string_view text, std::string_view part)
{
    if (part.empty()) {
        return true;
    }
    std::vector<std::size_t> starts;
    const std::string haystack = foldedAscii(text, &starts);
    const std::string needle = foldedAscii(part, nullptr);
    for (const std::size_t start : starts) {
        if (haystack.compare(start, needle.size(), needle) == 0) {
            return true;
        }
    }
    return false;
}

std::string ProductRegistryValue(const MachineRegistry& registry, std::string_view makerKey,
                                 std::string_view productStem, std::string_view valueName, int major)
{
    if (!registry.keyExists(makerKey)) {
        return {};
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", major);
    const std::string wanted = std::string(productStem) + digits;
    const std::vector<std::string> subKeys = registry.subKeys(makerKey);
    for (auto it = subKeys.rbegin(); it != subKeys.rend(); ++it) {
        if (ContainsAsciiCase(*it, wanted)) {
            std::string value;
            const std::string base = withoutTrailingSeparators(makerKey);
            const std::string key = base.empty() ? *it : base + "\\" + *it;
            registry.readString(key, valueName, value);
            return value;
        }
    }
    return {};
}

} // namespace rendo
