#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rendo {

class MachineRegistry;

// One product version: the data version it writes and the name users know it by.
struct TDataVersionRec
{
    std::int32_t Major = 0;
    std::int32_t Minor1 = 0;
    std::int32_t Minor2 = 0;
    std::string Name; // CP932
};

// The product versions a data set may come from: the built-in rows, then the versions
// installed on this machine (machine registry file).
//
// Built in: unless the edition kind is 1, 1.0 "09版", 2.0 "10版" and 3.0 "11版"; then one
// row major.0 named "<major + 8>版" for every major from 4 to the application's own major
// version. From the registry: under the product key, every sub-key whose name contains the
// product word (without regard to ASCII case) and whose value "Version" has exactly three
// numeric parts gives a row of its first two parts named by its value "Type", unless a row
// of that major and minor 1 is already there. An empty key or word adds no registry rows.
class TSeihinVersionList
{
public:
    // Reads the registry file of the machine layout of this process (none when that
    // layout cannot be read).
    TSeihinVersionList(int editionKind, int appMajor, const std::string& productKey, const std::string& productWord);
    TSeihinVersionList(int editionKind, int appMajor, const std::string& productKey, const std::string& productWord,
                       const MachineRegistry& registry);

    const std::vector<TDataVersionRec>& rows() const { return m_rows; }
    // The names, in the order of the rows.
    std::vector<std::string> names() const;
    // By major, then minor 1.
    void Sort(bool ascending);

private:
    void addBuiltInRows(int editionKind, int appMajor);
    void addRegistryRows(const std::string& productKey, const std::string& productWord,
                         const MachineRegistry& registry);

    std::vector<TDataVersionRec> m_rows;
};

} // namespace rendo
