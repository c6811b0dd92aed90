#include "TSeihinVersionList.h"

#include "platform/MachineLayout.h"
#include "platform/MachineRegistry.h"
#include "util/Cp932.h"
#include "util/ShiftJisText.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace rendo {
namespace {

std::optional<std::int32_t> WholeNumber(const std::string& text)
{
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string> SplitAtPoints(const std::string& text)
{
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == '.') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

} // namespace

TSeihinVersionList::TSeihinVersionList(int editionKind, int appMajor, const std::string& productKey,
                                       const std::string& productWord)
{
    addBuiltInRows(editionKind, appMajor);
    std::optional<MachineLayout> layout = MachineLayout::fromEnvironment(nullptr);
    if (layout) {
        addRegistryRows(productKey, productWord, MachineRegistry(layout->registryFile()));
    }
}

TSeihinVersionList::TSeihinVersionList(int editionKind, int appMajor, const std::string& productKey,
                                       const std::string& productWord, const MachineRegistry& registry)
{
    addBuiltInRows(editionKind, appMajor);
    addRegistryRows(productKey, productWord, registry);
}

void TSeihinVersionList::addBuiltInRows(int editionKind, int appMajor)
{
    if (editionKind != 1) {
        m_rows.push_back({1, 0, 0, ToCp932(QStringLiteral("09版"))});
        m_rows.push_back({2, 0, 0, ToCp932(QStringLiteral("10版"))});
        m_rows.push_back({3, 0, 0, ToCp932(QStringLiteral("11版"))});
    }
    for (int major = 4; major <= appMajor; ++major) {
        m_rows.push_back({major, 0, 0, ToCp932(QStringLiteral("%1版").arg(major + 8))});
    }
}

void TSeihinVersionList::addRegistryRows(const std::string& productKey, const std::string& productWord,
                                         const MachineRegistry& registry)
{
    if (productKey.empty() || productWord.empty()) {
        return;
    }
    const std::string word = UpperAscii(productWord);
    for (const std::string& subKey : registry.subKeys(productKey)) {
        if (UpperAscii(subKey).find(word) == std::string::npos) {
            continue;
        }
        const std::string keyPath = productKey + "\\" + subKey;
        std::string version;
        if (!registry.readString(keyPath, "Version", version)) {
            continue;
        }
        const std::vector<std::string> parts = SplitAtPoints(version);
        if (parts.size() != 3) {
            continue;
        }
        const auto major = WholeNumber(parts[0]);
        const auto minor1 = WholeNumber(parts[1]);
        if (!major || !minor1 || !WholeNumber(parts[2])) {
            continue;
        }
        const bool present = std::any_of(m_rows.begin(), m_rows.end(), [&](const TDataVersionRec& row) {
            return row.Major == *major && row.Minor1 == *minor1;
        });
        if (present) {
            continue;
        }
        std::string name;
        registry.readString(keyPath, "Type", name);
        m_rows.push_back({*major, *minor1, 0, name});
    }
}

std::vector<std::string> TSeihinVersionList::names() const
{
    std::vector<std::string> result;
    result.reserve(m_rows.size());
    for (const TDataVersionRec& row : m_rows) {
        result.push_back(row.Name);
    }
    return result;
}

void TSeihinVersionList::Sort(bool ascending)
{
    std::stable_sort(m_rows.begin(), m_rows.end(), [ascending](const TDataVersionRec& a, const TDataVersionRec& b) {
        const auto ka = std::make_pair(a.Major, a.Minor1);
        const auto kb = std::make_pair(b.Major, b.Minor1);
        return ascending ? ka < kb : kb < ka;
    });
}

} // namespace rendo
