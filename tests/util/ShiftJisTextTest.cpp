#include "util/ShiftJisText.h"
#include "util/TMojiBunkatu.h"

#include <gtest/gtest.h>

namespace rendo {
namespace {

// CP932 bytes used below.
const std::string kZenSpace = "\x81\x40"; // full-width space
const std::string kAi = "\x88\xA4";       // 愛
const std::string kPo = "\x83\x7C";       // ポ: trail byte is '|'
const std::string kSo = "\x83\x5C";       // ソ: trail byte is '\'
const std::string kKanjiAt = "\x88\x81";  // a kanji whose trail byte is 0x81

TEST(ShiftJisTextTest, TrimZenkakuRemovesMixedBlanksAtBothEnds)
{
    struct Case
    {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {kZenSpace + " abc " + kZenSpace, "abc"},
        {" \t" + kZenSpace + kZenSpace + " x y\r\n" + kZenSpace + "\x01", "x y"},
        {kZenSpace + " " + kZenSpace + "\t", ""},
        {"", ""},
        {kAi + kZenSpace + kAi, kAi + kZenSpace + kAi},
        // 0x81 0x40 at the end that is a trail byte 0x81 and '@', not a full-width space.
        {kKanjiAt + "@", kKanjiAt + "@"},
        {kKanjiAt + "@" + kZenSpace, kKanjiAt + "@"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimZenkaku(c.in), c.out);
    }
}

TEST(ShiftJisTextTest, RemoveSpacesKeepsTabsAndDoubleByteCharacters)
{
    EXPECT_EQ(RemoveSpaces(" a" + kZenSpace + "b\tc " + kAi), "ab\tc" + kAi);
    // 0x20 inside no character is ever a trail byte, but 0x81 0x40 split across two
    // characters must not be taken for a space.
    EXPECT_EQ(RemoveSpaces(kKanjiAt + "@"), kKanjiAt + "@");
}

TEST(ShiftJisTextTest, SpacesStopsAt510)
{
    EXPECT_EQ(Spaces(510), std::string(510, ' '));
    EXPECT_EQ(Spaces(511), "");
    EXPECT_EQ(Spaces(0), "");
    EXPECT_EQ(Spaces(-3), "");
    EXPECT_EQ(Spaces(1), " ");
}

TEST(ShiftJisTextTest, CutFixedPadsCutsAndMends)
{
    struct Case
    {
        std::string in;
        int width;
        std::string out;
    };
    const Case cases[] = {
        {"ab", 4, "ab  "},
        {"abcdef", 3, "abc"},
        // The last kept byte is the lead byte of a double-byte character.
        {"abc" + kAi, 4, "abc "},
        {kAi + kAi, 3, kAi + " "},
        {kAi + kAi, 4, kAi + kAi},
        {"", 2, "  "},
        {"abc", 0, ""},
        {"abc", -1, ""},
        // Above 510 nothing is padded.
        {"ab", 511, "ab"},
        {std::string(600, 'x'), 511, std::string(511, 'x')},
    };
    // The reusing form gives the same bytes whatever its buffer held before.
    std::string reused(600, 'y');
    for (const auto& c : cases) {
        const std::string cut = CutFixed(c.in, c.width);
        EXPECT_EQ(cut, c.out) << c.in << "/" << c.width;
        CutFixedInto(reused, c.in, c.width);
        EXPECT_EQ(reused, c.out) << c.in << "/" << c.width;
    }
    EXPECT_EQ(CutFixed("abc", 510).size(), 510u);
}

TEST(ShiftJisTextTest, RightJustifyTakesTheLastBytesUnmended)
{
    EXPECT_EQ(RightJustify("abc", 5), "  abc");
    EXPECT_EQ(RightJustify("abcdef", 3), "def");
    EXPECT_EQ(RightJustify(kAi + "ab", 3), "\xA4"
                                           "ab");
    EXPECT_EQ(RightJustify("abc", 0), "");
}

TEST(ShiftJisTextTest, MendShiftJisReplacesOnlyBrokenCharacters)
{
    struct Case
    {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {kAi + "a", kAi + "a"},
        {"a\x88", "a "},
        {"\x88\x20x", "  x"}, // a lead byte followed by a byte that cannot trail
        {"\x88\x7F"
         "b",
         "  b"},
        {kPo + kSo, kPo + kSo},
        {"\xB1\xB2", "\xB1\xB2"}, // half-width katakana are single bytes
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MendShiftJis(c.in), c.out);
    }
}

TEST(ShiftJisTextTest, SplitTextFollowsCommentAndSeparatorRules)
{
    std::vector<std::string> parts;
    EXPECT_EQ(SplitText("a,b,,c", ',', parts), 3);
    EXPECT_EQ(parts, (std::vector<std::string>{"a", "b", "", "c"}));

    parts.assign({"keep"});
    EXPECT_EQ(SplitText("x // comment, with comma", ',', parts), 0);
    EXPECT_EQ(parts, (std::vector<std::string>{"x "}));

    parts.assign({"old1", "old2"});
    EXPECT_EQ(SplitText("", ',', parts), 0);
    EXPECT_EQ(parts, (std::vector<std::string>{"old1", "old2"}));

    EXPECT_EQ(SplitText(",", ',', parts), 1);
    EXPECT_EQ(parts[0], "");
    EXPECT_EQ(parts[1], "");
}

TEST(ShiftJisTextTest, SplitTextNeverSplitsADoubleByteCharacter)
{
    // ポ ends in the byte of '|'; ソ in the byte of '\'.
    std::vector<std::string> parts;
    EXPECT_EQ(SplitText(kPo + "|" + kSo + "|z", '|', parts), 2);
    EXPECT_EQ(parts[0], kPo);
    EXPECT_EQ(parts[1], kSo);
    EXPECT_EQ(parts[2], "z");
    EXPECT_EQ(SplitText("a\\" + kSo + "\\b", '\\', parts), 2);
    EXPECT_EQ(parts[1], kSo);
}

TEST(ShiftJisTextTest, SplitTextStopsAtCapacity)
{
    std::vector<std::string> parts;
    EXPECT_EQ(SplitText("a,b,c,d", ',', parts, 3), 2);
    EXPECT_EQ(parts[0], "a");
    EXPECT_EQ(parts[1], "b");
    EXPECT_EQ(parts[2], "c,d");
}

TEST(ShiftJisTextTest, GetFieldCountsFromOneAndDropsATrailingEmptyField)
{
    struct Case
    {
        std::string text;
        std::string delimiter;
        int n;
        std::string out;
    };
    const Case cases[] = {
        {"a,b,c", ",", 2, "b"},      {"a,b,", ",", 3, ""},      {"a,b,,", ",", 3, ""},    {"a,b,c", ",", 0, ""},
        {"a,b,c", ",", 4, ""},       {"a\r\nb,c", ",", 2, "b"}, {"a\rb\nc", ",", 3, "c"}, {"k1::k2::k3", "::", 3, "k3"},
        {kSo + "\\x", "\\", 1, kSo}, {"abc", "", 1, "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetField(c.text, c.delimiter, c.n), c.out) << c.text << " " << c.n;
    }
}

TEST(ShiftJisTextTest, UpperFullWidthTouchesOnlyFullWidthSmallLetters)
{
    // ａ (0x82 0x81) -> Ａ (0x82 0x60), ｚ (0x82 0x9A) -> Ｚ (0x82 0x79).
    EXPECT_EQ(UpperFullWidth("\x82\x81\x82\x9A"
                             "a"),
              "\x82\x60\x82\x79"
              "a");
    // A kanji with a trail byte in the same range is another character and stays.
    EXPECT_EQ(UpperFullWidth(kKanjiAt), kKanjiAt);
    // ぁ (0x82 0x9F) is outside the range.
    EXPECT_EQ(UpperFullWidth("\x82\x9F"), "\x82\x9F");
}

TEST(ShiftJisTextTest, MapStringMakesFullWidthCapitals)
{
    // "ab ｶﾞｷﾞﾊﾟ1" -> "ＡＢ　ガギパ１"
    const std::string in = "ab \xB6\xDE\xB7\xDE\xCA\xDF"
                           "1";
    const std::string full = MapString(LCMAP_FULLWIDTH | LCMAP_UPPERCASE, in);
    EXPECT_EQ(full, "\x82\x60\x82\x61\x81\x40\x83\x4B\x83\x4D\x83\x70\x82\x50");
    EXPECT_EQ(MapString(LCMAP_FULLWIDTH, "a"), "\x82\x81");
    EXPECT_EQ(MapString(LCMAP_UPPERCASE, "a" + kAi), "A" + kAi);
    // The result never exceeds 256 bytes and never ends in half a character.
    const std::string longMapped = MapString(LCMAP_FULLWIDTH, std::string(200, 'x'));
    EXPECT_EQ(longMapped.size(), 256u);
}

TEST(ShiftJisTextTest, SplitByWidthKeepsDoubleByteCharactersWhole)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> pieces;
    };
    const std::string fifteen(15, 'a');
    const Case cases[] = {
        // A double-byte character across byte 16 moves to the next piece.
        {fifteen + kAi + "bc", {fifteen, kAi + "bc"}},
        {std::string(16, 'a') + kAi, {std::string(16, 'a'), kAi}},
        {std::string(14, 'a') + kAi + "z", {std::string(14, 'a') + kAi, "z"}},
        // A lead byte with nothing after it is a character of its own: the piece keeps its 16 bytes.
        {fifteen + "\x88", {fifteen + "\x88"}},
        {"short", {"short"}},
        {"", {""}},
        {std::string(32, 'q'), {std::string(16, 'q'), std::string(16, 'q')}},
    };
    for (const auto& c : cases) {
        TMojiBunkatu split;
        split.SplitByWidth(c.text, 16);
        ASSERT_EQ(split.Count(), static_cast<int>(c.pieces.size())) << c.text;
        for (int i = 0; i < split.Count(); ++i) {
            EXPECT_EQ(split.Piece(i), c.pieces[static_cast<std::size_t>(i)]);
        }
        EXPECT_EQ(split.Piece(-1), "");
        EXPECT_EQ(split.Piece(split.Count()), "");
    }
}

} // namespace
} // namespace rendo
