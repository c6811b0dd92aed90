#include "MachineRegistry.h"

#include "util/IniFile.h"
#include "util/ShiftJisText.h"

namespace rendo {
namespace {

// The key names of a path, split at backslashes that are characters of their own.
// Trailing backslashes are dropped.
std::vector<std::string_view> splitKeyPath(std::string_view path)
{
    std::vector<std::string_view> names;
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < path.size()) {
        const auto byte = static_cast<unsigned char>(path[pos]);
        if (IsLeadByte(byte) && pos + 1 < path.size()) {
            pos += 2;
        } else if (byte == '\\') {
            names.push_back(path.substr(start, pos - start));
            start = ++pos;
        } else {
            ++pos;
        }
    }
    names.push_back(path.substr(start));
    while (!names.empty() && names.back().empty()) {
        names.pop_back();
    }
    return names;
}

// Equal without regard to the case of single-byte ASCII letters; the trail byte of a
// double-byte character is compared as it is.
bool sameName(std::string_view a, std::string_view b)
{
    return SameTextAsciiCase(a, b);
}

// Whether `names` starts with all of `prefix`.
bool startsWith(const std::vector<std::string_view>& names, const std::vector<std::string_view>& prefix)
{
    if (names.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (!sameName(names[i], prefix[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

MachineRegistry::MachineRegistry(std::string file) : m_file(std::move(file)) {}

bool MachineRegistry::readString(std::string_view keyPath, std::string_view valueName, std::string& value) const
{
    const std::vector<std::string_view> key = splitKeyPath(keyPath);
    if (key.empty()) {
        return false; // the root holds no values
    }
    IniFile ini(m_file);
    ini.holdContent();
    // "[A]" and "[a\]" are the same key: look through every spelling in file order.
    for (const std::string& section : ini.sectionNames()) {
        const std::vector<std::string_view> names = splitKeyPath(section);
        if (names.size() != key.size() || !startsWith(names, key)) {
            continue;
        }
        for (const IniFile::KeyValue& entry : ini.readSection(section)) {
            if (sameName(entry.first, valueName)) {
                value = entry.second;
                return true;
            }
        }
    }
    return false;
}

std::vector<std::string> MachineRegistry::subKeys(std::string_view keyPath) const
{
    const std::vector<std::string_view> key = splitKeyPath(keyPath);
    std::vector<std::string> result;
    for (const std::string& section : IniFile(m_file).sectionNames()) {
        const std::vector<std::string_view> names = splitKeyPath(section);
        if (names.size() <= key.size() || !startsWith(names, key)) {
            continue;
        }
        const std::string_view child = names[key.size()];
        if (child.empty()) {
            continue; // "A\\B" names no key
        }
        bool known = false;
        for (const std::string& earlier : result) {
            known = known || sameName(earlier, child);
        }
        if (!known) {
            result.emplace_back(child);
        }
    }
    return result;
}

bool MachineRegistry::keyExists(std::string_view keyPath) const
{
    const std::vector<std::string_view> key = splitKeyPath(keyPath);
    if (key.empty()) {
        return true;
    }
    for (const std::string& section : IniFile(m_file).sectionNames()) {
        if (startsWith(splitKeyPath(section), key)) {
            return true;
        }
    }
    return false;
}

} // namespace rendo
