#include "platform/MachineRegistry.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace rendo {
namespace {

// "ソフト" in CP932: the second byte of "ソ" is a backslash byte.
const std::string kSoft = "\x83\x5c\x83\x74\x83\x67";
// "会計" in CP932.
const std::string kKaikei = "\x89\xef\x8c\x76";

class MachineRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("registry.ini")).toStdString();
        std::ofstream out(m_file, std::ios::binary);
        out << "[SOFTWARE\\Maker]\r\n"
               "Name=Maker\r\n"
               "[SOFTWARE\\Maker\\Product14\\14.0]\r\n"
               "Version=14.2.1\r\n"
               "Type=14\r\n"
               "[software\\maker\\PRODUCT15\\15.0\\]\r\n"
               "Product=\""
            << kKaikei
            << " 15\"\r\n"
               "Version=15.0.0\r\n"
               "[SOFTWARE\\Maker\\Product15\\15.0\\Sub]\r\n"
               "[SOFTWARE\\Maker\\Product14]\r\n"
               "Type=X\r\n"
               "[SOFTWARE\\Other]\r\n"
               "First=1\r\n"
               "[Software\\Other\\]\r\n"
               "First=shadowed\r\n"
               "Second=2\r\n"
               "[SOFTWARE\\Maker\\"
            << kSoft
            << "\\A]\r\n"
               "Kind=soft\r\n";
    }

    QTemporaryDir m_dir;
    std::string m_file;
};

TEST_F(MachineRegistryTest, ReadsValuesOfTheNamedKeyOnly)
{
    const MachineRegistry registry(m_file);
    struct Case
    {
        std::string key;
        std::string value;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"SOFTWARE\\Maker\\Product15\\15.0", "Version", "15.0.0"},
        {"software\\MAKER\\product15\\15.0\\", "VERSION", "15.0.0"},
        {"SOFTWARE\\Maker\\Product15\\15.0", "Product", kKaikei + " 15"},
        {"SOFTWARE\\Maker\\Product14\\14.0", "Version", "14.2.1"},
        {"SOFTWARE\\Maker\\Product14", "Type", "X"},
        {"SOFTWARE\\Maker\\", "name", "Maker"},
        // the same key spelt twice: the first spelling wins, the second adds its own values
        {"SOFTWARE\\Other", "First", "1"},
        {"SOFTWARE\\Other", "Second", "2"},
        {"SOFTWARE\\Maker\\" + kSoft + "\\A", "Kind", "soft"},
        // absent
        {"SOFTWARE\\Maker\\Product15\\15.0", "Type", std::nullopt},
        {"SOFTWARE\\Maker\\Product15", "Version", std::nullopt}, // values of sub-keys do not show
        {"SOFTWARE", "Name", std::nullopt},                      // a key implied by its sub-keys
        {"SOFTWARE\\Maker\\Product16\\16.0", "Version", std::nullopt},
        {"SOFTWARE\\Maker\\Product15\\15", "Version", std::nullopt},
        {"", "Name", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string value = "untouched";
        const bool found = registry.readString(c.key, c.value, value);
        EXPECT_EQ(found, c.expected.has_value()) << c.key << " / " << c.value;
        EXPECT_EQ(value, c.expected.value_or("untouched")) << c.key << " / " << c.value;
    }
}

TEST_F(MachineRegistryTest, SubKeysComeOnceInFileOrder)
{
    const MachineRegistry registry(m_file);
    using Names = std::vector<std::string>;
    EXPECT_EQ(registry.subKeys("SOFTWARE\\Maker"), (Names{"Product14", "PRODUCT15", kSoft}));
    EXPECT_EQ(registry.subKeys("software\\maker\\"), (Names{"Product14", "PRODUCT15", kSoft}));
    EXPECT_EQ(registry.subKeys("SOFTWARE"), (Names{"Maker", "Other"}));
    EXPECT_EQ(registry.subKeys(""), (Names{"SOFTWARE"}));
    EXPECT_EQ(registry.subKeys("SOFTWARE\\Maker\\Product15\\15.0"), (Names{"Sub"}));
    EXPECT_EQ(registry.subKeys("SOFTWARE\\Maker\\" + kSoft), (Names{"A"}));
    EXPECT_EQ(registry.subKeys("SOFTWARE\\Maker\\" + kSoft + "\\"), (Names{"A"}));
    EXPECT_TRUE(registry.subKeys("SOFTWARE\\Mak").empty()) << "a name's beginning is no key";
    EXPECT_TRUE(registry.subKeys("SOFTWARE\\Maker\\Product15\\15.0\\Sub").empty());
    EXPECT_TRUE(registry.subKeys("SOFTWARE\\Nothing").empty());

    EXPECT_TRUE(registry.keyExists("SOFTWARE"));
    EXPECT_TRUE(registry.keyExists("software\\maker\\product15"));
    EXPECT_TRUE(registry.keyExists("SOFTWARE\\Maker\\" + kSoft));
    EXPECT_FALSE(registry.keyExists("SOFTWARE\\Maker\\\x83")); // half of "ソ" is not a key
    EXPECT_FALSE(registry.keyExists("SOFTWARE\\Mak"));
}

TEST_F(MachineRegistryTest, MissingFileIsAnEmptyRegistry)
{
    const MachineRegistry registry(m_dir.filePath(QStringLiteral("none.ini")).toStdString());
    std::string value = "untouched";
    EXPECT_FALSE(registry.readString("SOFTWARE\\Maker", "Name", value));
    EXPECT_EQ(value, "untouched");
    EXPECT_TRUE(registry.subKeys("").empty());
    EXPECT_TRUE(registry.subKeys("SOFTWARE").empty());
    EXPECT_FALSE(registry.keyExists("SOFTWARE"));
}

} // namespace
} // namespace rendo
