#include "DemoRandom.h"

#include <utility>

namespace rendo {

namespace {

constexpr char kAlphanumerics[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::int64_t kAlphanumericCount = sizeof(kAlphanumerics) - 1;

} // namespace

std::uint64_t DemoRandom::next()
{
    m_state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::int64_t DemoRandom::between(std::int64_t low, std::int64_t high)
{
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    // Rejection keeps every value equally likely; span 0 means the whole 64-bit range.
    if (span == 0) {
        return static_cast<std::int64_t>(next());
    }
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t value = next();
    while (value >= limit) {
        value = next();
    }
    return low + static_cast<std::int64_t>(value % span);
}

bool DemoRandom::chance(int percent)
{
    return between(0, 99) < percent;
}

std::string DemoRandom::alphanumeric(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += kAlphanumerics[between(0, kAlphanumericCount - 1)];
    }
    return text;
}

std::string DemoRandom::shuffledAlphabet()
{
    std::string alphabet = kAlphanumerics;
    for (std::int64_t i = kAlphanumericCount - 1; i > 0; --i) {
        std::swap(alphabet[static_cast<std::size_t>(i)], alphabet[static_cast<std::size_t>(between(0, i))]);
    }
    return alphabet;
}

DemoRandom DemoRandom::derive(std::uint64_t salt) const
{
    DemoRandom mixer(m_state ^ (salt * 0xD1B54A32D192ED03ULL));
    return DemoRandom(mixer.next());
}

} // namespace rendo
