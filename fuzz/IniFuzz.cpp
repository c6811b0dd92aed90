// The ini reader on any file, and the writer's promise on it: a value it accepts reads back
// as written, and the other sections of the file keep their values.

#include "FuzzInput.h"
#include "util/IniFile.h"
#include "util/ShiftJisText.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

std::string ScratchFile()
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/fuzz-ini-" + std::to_string(::getpid()) + ".ini";
}

// The file's own rule: spaces and tabs around a name are not part of it, so "S\t" names [S].
std::string_view WithoutBlanks(std::string_view name)
{
    const std::size_t begin = name.find_first_not_of(" \t");
    if (begin == std::string_view::npos) {
        return {};
    }
    return name.substr(begin, name.find_last_not_of(" \t") - begin + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace rendo;
    fuzz::FuzzInput input(data, size);
    const std::string section = input.text();
    const std::string key = input.text();
    const std::string value = input.text();
    static const std::string path = ScratchFile();
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(input.rest().data(), static_cast<std::streamsize>(input.rest().size()));
    }

    IniFile ini(path);
    std::vector<std::pair<std::string, std::vector<IniFile::KeyValue>>> before;
    for (const std::string& name : ini.sectionNames()) {
        before.emplace_back(name, ini.readSection(name));
        for (const std::string& k : ini.keyNames(name)) {
            (void)ini.readInteger(name, k, 0);
        }
    }

    // A line break cannot be stored as it is; what becomes of it is the writer's choice.
    const bool plain = value.find_first_of("\r\n") == std::string::npos;
    if (ini.writeString(section, key, value) && plain) {
        if (ini.readString(section, key, value + "x") != value) {
            fuzz::Broken("a written value does not read back");
        }
        for (const auto& [name, values] : before) {
            if (!SameTextAsciiCase(name, WithoutBlanks(section)) && ini.readSection(name) != values) {
                fuzz::Broken("a write changed another section");
            }
        }
    }
    std::remove(path.c_str());
    return 0;
}
