/*
 * Checks a reversible text scrambler that shifts each character within a 62-character alphabet by
 * a running sum of key bytes, and the loader that reads alphabet and key from an INI file. The
 * encode and decode helpers fill a TEasyCodeRec, call the code under test and return the field it
 * wrote. Both directions need the same key and the same alphabet order. The fixture at the end
 * writes settings files into a temporary directory.
 */
#include "util/EasyCode.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

namespace rendo {
namespace {

const std::string kStandardOrder = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz";

// Another valid order: every fifth character of the standard one, round and round (5 and
// 62 share no factor, so each character comes once).
std::string shuffledAlphabet()
{
    // Starts A, F, K; at i = 13 the position is 65 modulo 62 = 3, so the second round begins with
    // D.
    std::string alphabet;
    for (std::size_t i = 0; i < kStandardOrder.size(); ++i) {
        alphabet += kStandardOrder[(i * 5) % kStandardOrder.size()];
    }
    return alphabet;
}

// Expects EasyDecode to return true even where the text is cut short or stops early; the callers
// judge the plain text alone. A maxLength of -1 means no limit.
std::string decode(const std::string& scrambled, const std::string& key, int maxLength, const std::string& alphabet)
{
    TEasyCodeRec rec;
    rec.Key = key;
    rec.MaxLength = maxLength;
    rec.Scrambled = scrambled;
    EXPECT_TRUE(EasyDecode(rec, alphabet));
    return rec.Plain;
}

// Sets no length limit, so a failure here points to the key, the alphabet or a character of the
// plain text.
std::string encode(const std::string& plain, const std::string& key, const std::string& alphabet)
{
    TEasyCodeRec rec;
    rec.Key = key;
    rec.MaxLength = -1;
    rec.Plain = plain;
    EXPECT_TRUE(EasyEncode(rec, alphabet));
    return rec.Scrambled;
}

// Worked by hand with the standard order and the one-byte key 0x83 (131): the running sums
// are 131, 262, 393, i.e. 7, 14, 21 modulo 62. 'H' (7) - 7 = 0 'A'; 'O' (14) - 14 = 0 'A';
// 'A' (0) - 21 = -21, which is 41 modulo 62, 'f'. A key byte taken as signed (-125), a sum
// that restarts with each key byte, or a negative remainder would all give other letters.
TEST(EasyCodeTest, DecodesARunningSumOfUnsignedKeyBytes)
{
    EXPECT_EQ(decode("HOA", "\x83", 8, kStandardOrder), "AAf");
}

TEST(EasyCodeTest, RoundTripsOverKeysAndTexts)
{
    struct Case
    {
        std::string plain;
        std::string key;
    };
    const std::vector<Case> cases = {
        {"abc123", "K"},
        {"Password", "a key much longer than the text"},
        {"ZZZZZZZZZZZZZZZZZZZZ", "ab"},
        {"0", "\x83\x41\x87\x40"}, // CP932 bytes in the key
        {"aaaaaaaa", "\xFF"},
        {"", "key"},
    };
    // Both orders run over the same texts, so nothing can depend on the standard order.
    for (const std::string& alphabet : {kStandardOrder, shuffledAlphabet()}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.plain + " / " + c.key);
            const std::string scrambled = encode(c.plain, c.key, alphabet);
            EXPECT_EQ(scrambled.size(), c.plain.size());
            // Scrambled text stays within the alphabet; otherwise the decoder would stop at the
            // foreign character.
            EXPECT_EQ(scrambled.find_first_not_of(alphabet), std::string::npos);
            EXPECT_EQ(decode(scrambled, c.key, -1, alphabet), c.plain);
            // A limit equal to the text's length must not cut anything.
            EXPECT_EQ(decode(scrambled, c.key, static_cast<int>(c.plain.size()), alphabet), c.plain);
        }
    }
    // The alphabet's order matters: the same text scrambles differently under another order.
    EXPECT_NE(encode("Password", "key", kStandardOrder), encode("Password", "key", shuffledAlphabet()));
}

TEST(EasyCodeTest, MaxLengthCutsThePlainText)
{
    const std::string alphabet = shuffledAlphabet();
    const std::string scrambled = encode("abcdefghij", "key", alphabet);
    EXPECT_EQ(decode(scrambled, "key", 4, alphabet), "abcd");
    EXPECT_EQ(decode(scrambled, "key", 10, alphabet), "abcdefghij");
    EXPECT_EQ(decode(scrambled, "key", 20, alphabet), "abcdefghij");
    // 0 is a real limit that leaves nothing, unlike -1.
    EXPECT_EQ(decode(scrambled, "key", 0, alphabet), "");
    EXPECT_EQ(decode(scrambled, "key", -1, alphabet), "abcdefghij");

    // The encoder refuses what the decoder would cut.
    TEasyCodeRec rec;
    rec.Key = "key";
    rec.MaxLength = 8;
    rec.Plain = "123456789";
    rec.Scrambled = "before";
    EXPECT_FALSE(EasyEncode(rec, alphabet));
    // Nine characters exceed the limit of 8. A refusal leaves the output field as it was.
    EXPECT_EQ(rec.Scrambled, "before");
}

TEST(EasyCodeTest, CharacterOutsideTheAlphabetEndsThePlainText)
{
    const std::string alphabet = shuffledAlphabet();
    const std::string scrambled = encode("abcdef", "key", alphabet);
    // The two-byte entry ends in 0x41, which is 'A', but its first byte already stops the decoder.
    // The null character is built by count, as a "\0" literal would give an empty string.
    for (const std::string& stop :
         {std::string("-"), std::string(" "), std::string("\x83\x41"), std::string(1, '\0')}) {
        std::string broken = scrambled;
        broken.replace(2, 1, stop);
        // The foreign character sits at index 2, so the two characters before it survive.
        EXPECT_EQ(decode(broken, "key", -1, alphabet), "ab");
    }
    EXPECT_EQ(decode("=" + scrambled, "key", -1, alphabet), "");
}

TEST(EasyCodeTest, EncoderRefusesCharactersOutsideTheAlphabet)
{
    // The encoder refuses the whole text instead of stopping at the bad character as the decoder
    // does.
    for (const std::string& plain : {std::string("pass word"), std::string("p-w"), std::string("\x82\x60")}) {
        TEasyCodeRec rec;
        rec.Key = "key";
        rec.MaxLength = -1;
        rec.Plain = plain;
        EXPECT_FALSE(EasyEncode(rec, kStandardOrder)) << plain;
        EXPECT_TRUE(rec.Scrambled.empty());
    }
}

// The two directions answer bad settings differently: the decoder returns true with empty text,
// the encoder returns false.
TEST(EasyCodeTest, EmptyKeyOrInvalidAlphabetDecodesNothing)
{
    TEasyCodeRec rec;
    rec.MaxLength = -1;
    rec.Scrambled = "abcdef";
    rec.Plain = "stale";
    EXPECT_TRUE(EasyDecode(rec, kStandardOrder));
    // The old content must be cleared, so a caller cannot mistake it for a decoded text.
    EXPECT_EQ(rec.Plain, "");

    rec.Key = "key";
    rec.Plain = "stale";
    // Leaves out the first character, so 61 remain.
    EXPECT_TRUE(EasyDecode(rec, kStandardOrder.substr(1)));
    EXPECT_EQ(rec.Plain, "");

    rec.Key.clear();
    rec.Plain = "abc";
    EXPECT_FALSE(EasyEncode(rec, kStandardOrder));
    rec.Key = "key";
    // 63 characters, with 'A' twice.
    EXPECT_FALSE(EasyEncode(rec, kStandardOrder + "A"));
}

// The invalid samples fail either by length (0, 61 or 63) or, at the right length of 62, by
// content.
TEST(EasyCodeTest, AcceptsOnlyThe62LettersAndDigitsEachOnce)
{
    std::string duplicate = kStandardOrder;
    // 'A' replaces 'K', so the length still fits while one character is doubled and another
    // missing.
    duplicate[10] = 'A';
    std::string withDash = kStandardOrder;
    withDash[61] = '-';
    std::string withKana = kStandardOrder;
    withKana[0] = '\xB1';

    EXPECT_TRUE(IsValidEasyCodeAlphabet(kStandardOrder));
    EXPECT_TRUE(IsValidEasyCodeAlphabet(shuffledAlphabet()));
    for (const std::string& bad : {std::string(), kStandardOrder.substr(1), kStandardOrder + "A", kStandardOrder + "-",
                                   duplicate, withDash, withKana, std::string(62, 'A')}) {
        EXPECT_FALSE(IsValidEasyCodeAlphabet(bad)) << bad;
    }
}

class EasyCodeSettingsTest : public ::testing::Test
{
protected:
    // Binary mode keeps the line ends and key bytes exactly as given. The stream is a temporary
    // that closes at the end of its statement, so the file is complete before the path is
    // returned. A second call replaces the first file.
    std::string writeIni(const std::string& content)
    {
        const std::string path = m_dir.path().toStdString() + "/settings.ini";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        return path;
    }

    // Removes the directory and its files when the test ends.
    QTemporaryDir m_dir;
};

TEST_F(EasyCodeSettingsTest, ReadsAlphabetAndKey)
{
    const std::string alphabet = shuffledAlphabet();
    // Section and key names match regardless of case, blanks around the equals sign are dropped,
    // and the blank inside the key is kept. The KEY under [Other] must not be taken. The key also
    // holds the byte 0x5B, which is '[' in ASCII but does not start a section here.
    const std::string path =
        writeIni("; program settings\r\n[Other]\r\nKEY=wrong\r\n[easycode]\r\nalphabet = " + alphabet +
                 "\r\nkey = \x83\x4C\x81\x5B key\r\n");
    EasyCodeSettings settings;
    QString error;
    ASSERT_TRUE(LoadEasyCodeSettings(path, settings, &error)) << error.toStdString();
    EXPECT_EQ(settings.alphabet, alphabet);
    EXPECT_EQ(settings.key, "\x83\x4C\x81\x5B key");

    // The loaded settings undo what was scrambled with them.
    const std::string scrambled = encode("Secret42", settings.key, settings.alphabet);
    EXPECT_EQ(decode(scrambled, settings.key, 8, settings.alphabet), "Secret42");
}

TEST_F(EasyCodeSettingsTest, MissingOrInvalidSettingIsAnError)
{
    const std::string alphabet = shuffledAlphabet();
    struct Case
    {
        const char* what;
        std::string content; // empty: no file
    };
    // The repeated alphabet drops its first character and doubles its second, so it has 62
    // characters and fails by content alone.
    const std::vector<Case> cases = {
        {"no file", ""},
        {"no section", "[OTHER]\r\nALPHABET=" + alphabet + "\r\nKEY=k\r\n"},
        {"no alphabet", "[EASYCODE]\r\nKEY=k\r\n"},
        {"short alphabet", "[EASYCODE]\r\nALPHABET=" + alphabet.substr(1) + "\r\nKEY=k\r\n"},
        {"alphabet with a repeat", "[EASYCODE]\r\nALPHABET=" + alphabet.substr(1) + alphabet[1] + "\r\nKEY=k\r\n"},
        {"no key", "[EASYCODE]\r\nALPHABET=" + alphabet + "\r\n"},
        {"empty key", "[EASYCODE]\r\nALPHABET=" + alphabet + "\r\nKEY=\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.content.empty() ? m_dir.path().toStdString() + "/absent.ini" : writeIni(c.content);
        // Filled beforehand to show that a failed load changes neither field. In the rows without
        // a usable key the alphabet is valid, so it must not be stored before the key has been
        // checked.
        EasyCodeSettings settings{"old alphabet", "old key"};
        QString error;
        EXPECT_FALSE(LoadEasyCodeSettings(path, settings, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(settings.alphabet, "old alphabet");
        EXPECT_EQ(settings.key, "old key");
    }
}

} // namespace
} // namespace rendo
