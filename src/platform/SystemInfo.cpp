#include "SystemInfo.h"

#include "MachineLayout.h"
#include "MachineRegistry.h"
#include "SystemFolders.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace rendo {
namespace {

bool IsLoopback(const std::string& address)
{
    return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("fe00::", 0) == 0 ||
           address.rfind("ff0", 0) == 0;
}

void AddOnce(std::vector<std::string>& names, const std::string& name)
{
    const auto same = [&](const std::string& other) {
        return std::equal(name.begin(), name.end(), other.begin(), other.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    if (!name.empty() && std::none_of(names.begin(), names.end(), same)) {
        names.push_back(name);
    }
}

} // namespace

int WindowsMajorVersion(const MachineRegistry& registry)
{
    std::string text;
    if (registry.readString("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentMajorVersionNumber", text)) {
        int value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc() && end == text.data() + text.size() && value > 0) {
            return value;
        }
    }
    return 10;
}

int WindowsMajorVersion()
{
    try {
        return WindowsMajorVersion(MachineRegistry(MachineLayout::current().registryFile()));
    } catch (const std::exception&) {
        return 10;
    }
}

std::vector<std::string> NetworkComputerNames(const std::string& hostsFile)
{
    std::vector<std::string> names;
    AddOnce(names, ComputerName());
    std::ifstream in(hostsFile);
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string address;
        if (!(fields >> address) || IsLoopback(address)) {
            continue;
        }
        std::string name;
        while (fields >> name) {
            AddOnce(names, name);
        }
    }
    return names;
}

} // namespace rendo
