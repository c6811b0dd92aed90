#include "util/Version.h"

#include <gtest/gtest.h>

namespace rendo {
namespace {

TEST(VersionTest, ParseVersionTakesUpToFourNumbers)
{
    const VersionRec v = ParseVersion("15.2.x.7.9");
    EXPECT_EQ(v.Major, 15);
    EXPECT_EQ(v.Minor, 2);
    EXPECT_EQ(v.Release, 0);
    EXPECT_EQ(v.Build, 7);
    EXPECT_EQ(v.Text, "15.2.x.7.9");
    EXPECT_EQ(VersionRec().Text, "0.0.0.0");
}

TEST(VersionTest, ComparisonIgnoresTheBuildNumber)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool newer;   // VersionNewer(a, b): b older than a
        bool atLeast; // VersionAtLeast(a, b)
    };
    const Case cases[] = {
        {"15.0.1", "15.0.1", false, true},     {"15.1.0", "15.0.9", true, true}, {"15.0.9", "15.1.0", false, false},
        {"15.0.0.9", "15.0.0.1", false, true}, {"", "0", false, true},           {"12", "11.9.9", true, true},
        {"abc", "0.0.1", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VersionNewer(c.a, c.b), c.newer) << c.a << " vs " << c.b;
        EXPECT_EQ(VersionAtLeast(c.a, c.b), c.atLeast) << c.a << " vs " << c.b;
    }
}

TEST(VersionTest, InstalledProductCheck)
{
    struct Case
    {
        const char* found;
        bool acceptable; // against "15.0.0"
    };
    const Case cases[] = {
        {"15", true},      {"15.0.0", true},    {"15.0", true},         {"15.0.0.1", false}, {"", false},
        {"14.9.9", false}, {"15.10.0", true},   {"16.0.0", true},       {"x.y.z", false},    {"15.-1.0", false},
        {"0.0.1", false},  {"99999.0.0", true}, {"99999999999", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsAcceptableVersion(c.found, "15.0.0"), c.acceptable) << c.found;
    }
    EXPECT_EQ(InstalledVersionNumber("15.0.3"), 150003);
    EXPECT_TRUE(IsAcceptableVersion("15.10.0", "15.9.0"));
    EXPECT_FALSE(IsAcceptableVersion("15.9.0", "15.10.0"));
}

} // namespace
} // namespace rendo
