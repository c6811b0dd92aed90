#pragma once

#include <cstdint>

namespace rendo {

// Flag sets numbered from 1: flag n is bit n - 1. Only flags 1 to 24 can be set (the
// stored sets hold 24 flags); any flag from 1 to 32 can be tested.
inline std::uint32_t SetBit(std::uint32_t set, int n)
{
    return (n >= 1 && n <= 24) ? set | (std::uint32_t{1} << (n - 1)) : set;
}

inline bool TestBit(std::uint32_t set, int n)
{
    return n >= 1 && n <= 32 && (set & (std::uint32_t{1} << (n - 1))) != 0;
}

} // namespace rendo
