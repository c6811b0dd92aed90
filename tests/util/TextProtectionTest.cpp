#include "util/TextProtection.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <string>

namespace rendo {
namespace {

std::array<unsigned char, 32> keyFromHex(const std::string& hex)
{
    std::array<unsigned char, 32> key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    }
    return key;
}

bool isPrintableBase64Url(const std::string& text)
{
    for (const char c : text) {
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// P_Check1 called as the original callers call it.
struct CallResult
{
    int result;
    std::string output;
    bool outputAllZero;
};

CallResult callP_Check1(const char* text, const char* mode)
{
    char output[kProtectionBufferSize];
    char work[kProtectionBufferSize];
    std::memset(output, 0, sizeof output);
    std::memset(work, 0, sizeof work);
    CallResult r{};
    r.result = P_Check1(text, mode, output, work);
    r.outputAllZero = std::all_of(std::begin(output), std::end(output), [](char c) { return c == 0; });
    r.output = std::string(output, ::strnlen(output, sizeof output));
    return r;
}

class TextProtectionTest : public ::testing::Test
{
protected:
    void SetUp() override { SetProtectionKey(keyFromHex(NewProtectionKeyHex())); }
    void TearDown() override { ClearProtectionKey(); }
};

TEST_F(TextProtectionTest, RoundTripIsByteExact)
{
    const std::vector<std::string> texts = {
        "password",
        "x",
        "\x87\x40\x87\x41\x87\x8A",       // circled digits and a company sign of CP932
        "\x83\x5C\x83\x74\x83\x67",       // katakana with 0x5C as second byte
        "  blanks at both ends\x81\x40 ", // kept: only blank-only texts are refused
        "\xB1\xB2\xB3 half-width kana",
        std::string(kMaxProtectableLength, 'z'),
        std::string(kMaxProtectableLength / 2, '\x88') + "\x9F", // ends in a lone lead byte
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::string protectedText = ProtectText(text);
        ASSERT_FALSE(protectedText.empty());
        EXPECT_NE(protectedText, text);
        EXPECT_LE(protectedText.size(), 255u);
        EXPECT_TRUE(isPrintableBase64Url(protectedText)) << protectedText;
        EXPECT_EQ(UnprotectText(protectedText), text);
    }
}

TEST_F(TextProtectionTest, LongestTextFitsAndOneByteMoreFails)
{
    const std::string longest(kMaxProtectableLength, '\x82');
    const CallResult fits = callP_Check1(longest.c_str(), "160");
    ASSERT_EQ(fits.result, 1);
    EXPECT_LE(fits.output.size(), 255u);
    EXPECT_TRUE(isPrintableBase64Url(fits.output));

    const std::string tooLong(kMaxProtectableLength + 1, '\x82');
    const CallResult fails = callP_Check1(tooLong.c_str(), "160");
    EXPECT_EQ(fails.result, 0);
    EXPECT_TRUE(fails.outputAllZero);
    EXPECT_EQ(ProtectText(tooLong), "");
}

TEST_F(TextProtectionTest, SameTextProtectsDifferentlyEachTime)
{
    const std::string first = ProtectText("secret");
    const std::string second = ProtectText("secret");
    EXPECT_NE(first, second);
    EXPECT_EQ(UnprotectText(first), "secret");
    EXPECT_EQ(UnprotectText(second), "secret");
}

TEST_F(TextProtectionTest, TextFromAnotherKeyIsRefused)
{
    const std::string protectedText = ProtectText("secret");
    SetProtectionKey(keyFromHex(NewProtectionKeyHex()));
    EXPECT_EQ(UnprotectText(protectedText), "");
    EXPECT_EQ(callP_Check1(protectedText.c_str(), "161").result, 0);
}

TEST_F(TextProtectionTest, EveryChangedCharacterIsRefused)
{
    const std::string protectedText = ProtectText("secret");
    for (std::size_t i = 0; i < protectedText.size(); ++i) {
        std::string tampered = protectedText;
        tampered[i] = tampered[i] == 'A' ? 'B' : 'A';
        EXPECT_EQ(UnprotectText(tampered), "") << "position " << i;
    }
    EXPECT_EQ(UnprotectText(protectedText.substr(0, protectedText.size() - 1)), "");
    EXPECT_EQ(UnprotectText(protectedText + "A"), "");
    EXPECT_EQ(UnprotectText(protectedText + "="), "");
    EXPECT_EQ(UnprotectText("A" + protectedText), "");
}

TEST_F(TextProtectionTest, JunkIsRefusedCleanly)
{
    const std::vector<std::string> junk = {
        "hello",
        "!!!!",
        "AAAA",
        "A",
        std::string(64, 'A'),
        std::string(255, 'A'),
        std::string(300, 'A'),
        "\x82\xA0\x82\xA2", // CP932 text
    };
    for (const std::string& text : junk) {
        SCOPED_TRACE(text);
        EXPECT_EQ(UnprotectText(text), "");
        const CallResult r = callP_Check1(text.c_str(), "161");
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(r.outputAllZero);
    }
}

// With a key installed P_Check1 protects any text, blanks included; ProtectText giving
// empty for those texts shows that it never passed them on.
TEST_F(TextProtectionTest, BlankTextsGiveEmptyWithoutCallingP_Check1)
{
    const std::vector<std::string> blanks = {"", " ", "\t\r\n ", "\x81\x40", " \x81\x40\x81\x40\t"};
    for (const std::string& text : blanks) {
        SCOPED_TRACE(text);
        const CallResult direct = callP_Check1(text.c_str(), "160");
        ASSERT_EQ(direct.result, 1);
        ASSERT_FALSE(direct.output.empty());
        EXPECT_EQ(ProtectText(text), "");
        EXPECT_EQ(UnprotectText(text), "");
    }
    // A text made only of NULs and blanks counts as blank too.
    EXPECT_EQ(ProtectText(std::string("\0 \0", 3)), "");
    // Not blank: a lone lead byte 0x81 without its 0x40, and 0x81 with another second byte.
    EXPECT_EQ(UnprotectText(ProtectText(" \x81")), " \x81");
    EXPECT_EQ(UnprotectText(ProtectText("\x81\x41 ")), "\x81\x41 ");
}

TEST_F(TextProtectionTest, TextContinuingAfterANulIsRefusedNotCut)
{
    EXPECT_EQ(ProtectText(std::string("ab\0cd", 5)), "");
    // Trailing NULs carry nothing; the text before them is protected.
    EXPECT_EQ(UnprotectText(ProtectText(std::string("ab\0\0", 4))), "ab");
}

TEST_F(TextProtectionTest, OnlyModes160And161AreAccepted)
{
    for (const char* mode : {"162", "16", "1600", "", "160 ", "0"}) {
        SCOPED_TRACE(mode);
        const CallResult r = callP_Check1("text", mode);
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(r.outputAllZero);
    }
    char output[kProtectionBufferSize] = {};
    char work[kProtectionBufferSize] = {};
    EXPECT_EQ(P_Check1(nullptr, "160", output, work), 0);
    EXPECT_EQ(P_Check1("text", nullptr, output, work), 0);
    EXPECT_EQ(P_Check1("text", "160", nullptr, work), 0);
    EXPECT_EQ(P_Check1("text", "160", output, nullptr), 0);
}

TEST_F(TextProtectionTest, WithoutKeyEverythingFails)
{
    const std::string protectedText = ProtectText("secret");
    ClearProtectionKey();
    EXPECT_FALSE(HasProtectionKey());
    EXPECT_EQ(ProtectText("secret"), "");
    EXPECT_EQ(UnprotectText(protectedText), "");
    EXPECT_EQ(callP_Check1("secret", "160").result, 0);
    EXPECT_EQ(callP_Check1(protectedText.c_str(), "161").result, 0);
}

TEST(TextProtectionKeyTest, NewKeysAreRandomHex)
{
    const std::string a = NewProtectionKeyHex();
    const std::string b = NewProtectionKeyHex();
    EXPECT_EQ(a.size(), 64u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
}

class TextProtectionSettingTest : public ::testing::Test
{
protected:
    void TearDown() override { ClearProtectionKey(); }

    std::string writeIni(const std::string& name, const std::string& content)
    {
        const std::string path = m_dir.path().toStdString() + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(TextProtectionSettingTest, LoadedKeyIsTheOneThatProtects)
{
    const std::string hexA = NewProtectionKeyHex();
    const std::string hexB = NewProtectionKeyHex();
    const std::string iniA = writeIni("a.ini", "; program settings\r\n[protection]\r\nkey = " + hexA + "\r\n");
    std::string upperB = hexB;
    for (char& c : upperB) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const std::string iniB = writeIni("b.ini", "[PROTECTION]\nKEY=" + upperB + "\n");

    QString error;
    ASSERT_TRUE(LoadProtectionKey(iniA, &error)) << error.toStdString();
    EXPECT_TRUE(HasProtectionKey());
    const std::string protectedText = ProtectText("secret");
    ASSERT_FALSE(protectedText.empty());

    ASSERT_TRUE(LoadProtectionKey(iniB, &error)) << error.toStdString();
    EXPECT_EQ(UnprotectText(protectedText), "");

    // The same key given directly works like the loaded one.
    SetProtectionKey(keyFromHex(hexA));
    EXPECT_EQ(UnprotectText(protectedText), "secret");
}

TEST_F(TextProtectionSettingTest, BadSettingIsAnErrorAndKeepsTheKeyBefore)
{
    const std::string hex = NewProtectionKeyHex();
    struct Case
    {
        const char* what;
        std::string content; // empty: no file at all
    };
    const std::vector<Case> cases = {
        {"no file", ""},
        {"no section", "[OTHER]\r\nKEY=" + hex + "\r\n"},
        {"no key", "[PROTECTION]\r\nKEYS=" + hex + "\r\n"},
        {"empty key", "[PROTECTION]\r\nKEY=\r\n"},
        {"63 digits", "[PROTECTION]\r\nKEY=" + hex.substr(1) + "\r\n"},
        {"65 digits", "[PROTECTION]\r\nKEY=" + hex + "0\r\n"},
        {"not hex", "[PROTECTION]\r\nKEY=" + std::string(63, '0') + "g\r\n"},
        {"inner blank", "[PROTECTION]\r\nKEY=" + hex.substr(0, 32) + " " + hex.substr(33) + "\r\n"},
    };
    SetProtectionKey(keyFromHex(hex));
    const std::string protectedText = ProtectText("secret");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path =
            c.content.empty() ? m_dir.path().toStdString() + "/absent.ini" : writeIni("bad.ini", c.content);
        QString error;
        EXPECT_FALSE(LoadProtectionKey(path, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(LoadProtectionKey(path, nullptr));
        EXPECT_EQ(UnprotectText(protectedText), "secret");
    }
}

} // namespace
} // namespace rendo
