#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rendo {

// The machine-wide registry (HKEY_LOCAL_MACHINE), read from an ini-style file: one section
// per key path with backslashes as separators ("[SOFTWARE\Maker\Product\15.0]"), string
// values as its keys. Key paths and value names compare without regard to ASCII case, a
// trailing backslash of a key path does not count, and a missing file is an empty
// registry. Paths are CP932 bytes: a backslash byte that is the second half of a
// double-byte character never separates keys.
class MachineRegistry
{
public:
    explicit MachineRegistry(std::string file);

    const std::string& file() const { return m_file; }

    // false when the key or the value is absent (value is then left alone).
    bool readString(std::string_view keyPath, std::string_view valueName, std::string& value) const;
    // Names of the immediate sub-keys, in the order their sections first appear, each once
    // (spelt as first seen). A section "A\B\C" makes "B" a sub-key of "A" even without a
    // section "A\B". An empty key path stands for the root.
    std::vector<std::string> subKeys(std::string_view keyPath) const;
    bool keyExists(std::string_view keyPath) const;

private:
    std::string m_file;
};

} // namespace rendo
