#pragma once

#include <cstdint>
#include <string>

namespace rendo {

// The one source of chance of the demo installation: SplitMix64, so that a seed gives the
// same installation on every machine and with every standard library (std::mt19937 would,
// but the distributions over it are not portable).
class DemoRandom
{
public:
    explicit DemoRandom(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next();
    // A whole number from low to high, both included (low <= high).
    std::int64_t between(std::int64_t low, std::int64_t high);
    // True with the given chance in percent.
    bool chance(int percent);
    // count characters of the 62 ASCII letters and digits.
    std::string alphanumeric(int count);
    // The 62 ASCII letters and digits in an order of this source.
    std::string shuffledAlphabet();
    // A source of its own for one part of the installation, so that adding draws to one part
    // leaves the others as they were.
    DemoRandom derive(std::uint64_t salt) const;

private:
    std::uint64_t m_state;
};

} // namespace rendo
