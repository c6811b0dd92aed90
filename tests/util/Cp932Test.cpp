/*
 * Checks the conversion between QString and CP932 bytes in both directions. Valid text must come
 * back unchanged, while bytes or characters without a counterpart are replaced, and ToCp932
 * reports a replacement through its optional flag.
 */
#include "util/Cp932.h"

#include <gtest/gtest.h>

namespace rendo {
namespace {

struct RoundTripCase
{
    const char* utf8;
    const char* cp932;
};

// The characters that separate CP932 from plain Shift_JIS must survive both ways.
TEST(Cp932Test, ExtensionsAndLookalikesRoundTrip)
{
    // Some trail bytes equal ASCII characters, such as the 0x5C in the second byte of 表, so the
    // bytes must be read in pairs.
    const RoundTripCase cases[] = {
        {"①", "\x87\x40"},  {"㈱", "\x87\x8A"}, {"～", "\x81\x60"},     {"－", "\x81\x7C"},
        {"＼", "\x81\x5F"}, {"\\", "\x5C"},     {"ｱ", "\xB1"},          {"令和", "\x97\xDF\x98\x61"},
        {"表", "\x95\x5C"}, {"ポ", "\x83\x7C"}, {"abc 123", "abc 123"}, {"", ""},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.utf8);
        EXPECT_EQ(ToCp932(text), std::string(c.cp932)) << c.utf8;
        EXPECT_EQ(FromCp932(c.cp932), text) << c.utf8;
    }
}

TEST(Cp932Test, InvalidBytesBecomeReplacementAndAreNeverWrittenBack)
{
    // A lead byte followed by a byte that cannot trail, a lone lead byte at the end,
    // and an undefined single byte.
    const std::string bad = std::string("a\x81\x20") + "b\xA0" + "c\x82";
    const QString shown = FromCp932(bad);
    EXPECT_TRUE(shown.contains(QChar(0xFFFD)));
    EXPECT_TRUE(shown.startsWith(QChar('a')));
    EXPECT_TRUE(shown.contains(QChar('b')));
    EXPECT_TRUE(shown.contains(QChar('c')));

    bool lossless = true;
    const std::string back = ToCp932(shown, &lossless);
    // U+FFFD has no CP932 form, so writing it back counts as a loss.
    EXPECT_FALSE(lossless);
    EXPECT_EQ(back.find('\x81'), std::string::npos);
    EXPECT_EQ(back.find('\x82'), std::string::npos);
}

TEST(Cp932Test, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    bool lossless = true;
    EXPECT_EQ(ToCp932(QString::fromUtf8("a😀b€"), &lossless), "a?b?");
    EXPECT_FALSE(lossless);
    // The flag is false from the call before; the converter must set it to true itself.
    ToCp932(QStringLiteral("plain"), &lossless);
    EXPECT_TRUE(lossless);
}

TEST(Cp932Test, LongTextsConvertWhole)
{
    QString text;
    for (int i = 0; i < 5000; ++i) {
        text += QString::fromUtf8("株式会社①～x");
    }
    const std::string bytes = ToCp932(text);
    // Six two-byte characters and one single byte make 13 bytes per round, 65,000 in total.
    EXPECT_EQ(bytes.size(), 5000u * 13u);
    EXPECT_EQ(FromCp932(bytes), text);
}

} // namespace
} // namespace rendo
