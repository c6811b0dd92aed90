/*
 * Edits byte strings in CP932, where a character takes one or two bytes and a trail byte can have
 * the value of an ASCII letter or sign. For that reason searching, splitting, case changes and
 * space removal step from character to character, mostly with CharLengthAt. Widths and limits
 * count bytes, so a cut may fall inside a character; CutFixedInto then blanks the leftover half
 * through MendInPlace. MapString alone goes through Unicode, converting with FromCp932 and back
 * with ToCp932. No state is kept between calls.
 */
#include "ShiftJisText.h"

#include "Cp932.h"

#include <QString>

namespace rendo {
namespace {

// Longest run of spaces made here. Above it Spaces gives an empty string and CutFixedInto does not
// pad, so a short text keeps its own length at a width of 511 or more.
constexpr int kMaxSpaces = 510;

// Broken double-byte characters replaced by spaces, in place.
void MendInPlace(std::string& result)
{
    for (std::size_t pos = 0; pos < result.size();) {
        if (!IsLeadByte(static_cast<unsigned char>(result[pos]))) {
            ++pos;
            continue;
        }
        // A lead byte at the very end has no partner and becomes one space, so the length of the
        // string never changes.
        if (pos + 1 >= result.size()) {
            result[pos] = ' ';
            break;
        }
        // Both bytes go, even when the second is a readable character: 0x82 followed by '1'
        // becomes two spaces.
        if (!IsTrailByte(static_cast<unsigned char>(result[pos + 1]))) {
            result[pos] = ' ';
            result[pos + 1] = ' ';
        }
        pos += 2;
    }
}

// Limit of a MapString result in bytes, not characters: 128 double-byte characters fill it.
constexpr std::size_t kMapStringLimit = 256;

// Control characters count as blanks too, tabs, line breaks and NUL among them.
bool IsBlank(unsigned char b)
{
    return b <= 0x20;
}

bool StartsWithFullWidthSpace(std::string_view text)
{
    return text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0x81 &&
           static_cast<unsigned char>(text[1]) == 0x40;
}

// True when the text ends in a whole full-width space, not in a trail byte 0x81
// followed by '@' that only looks like one.
bool EndsWithFullWidthSpace(std::string_view text)
{
    if (text.size() < 2) {
        return false;
    }
    // Only a walk from the start tells where the last character begins. For 0x83 0x81 0x40 it ends
    // with last = 2, not size - 2 = 1, so the final '@' is not taken for half a space.
    std::size_t pos = 0;
    std::size_t last = 0;
    while (pos < text.size()) {
        last = pos;
        pos += CharLengthAt(text, pos);
    }
    return last == text.size() - 2 && StartsWithFullWidthSpace(text.substr(last));
}

// Position of the first occurrence of needle that starts at a character boundary.
std::size_t FindAtBoundary(std::string_view text, std::string_view needle, std::size_t from = 0)
{
    if (needle.empty()) {
        return std::string_view::npos;
    }
    // Stepping by characters passes over a needle byte that is really a trail byte, such as 0x5C
    // (the backslash) in 0x95 0x5C.
    for (std::size_t pos = from; pos < text.size(); pos += CharLengthAt(text, pos)) {
        if (text.substr(pos, needle.size()) == needle) {
            return pos;
        }
    }
    return std::string_view::npos;
}

// The caller must pass U+FF66 to U+FF9D, as the index is not checked: U+FF71 gives 11, the entry
// for ア.
QChar FullWidthKatakana(char16_t halfWidth)
{
    // U+FF66 .. U+FF9D in order.
    static const char16_t kTable[] = u"ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘ"
                                     u"ホマミムメモヤユヨラリルレロワン";
    return QChar(kTable[halfWidth - 0xFF66]);
}

QString ToFullWidth(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const char16_t next = i + 1 < text.size() ? text.at(i + 1).unicode() : 0;
        if (c == 0x20) {
            out += QChar(0x3000);
        } else if (c >= 0x21 && c <= 0x7E) {
            out += QChar(static_cast<char16_t>(c - 0x21 + 0xFF01));
        } else if (c >= 0xFF66 && c <= 0xFF9D) {
            QChar full = FullWidthKatakana(c);
            // A following sound mark combines where a combined character exists.
            if (next == 0xFF9E && ((c >= 0xFF76 && c <= 0xFF84) || (c >= 0xFF8A && c <= 0xFF8E))) {
                // Unicode places the voiced form right after the plain one: カ U+30AB plus 1 is ガ
                // U+30AC. The extra step of i consumes the sound mark.
                full = QChar(static_cast<char16_t>(full.unicode() + 1));
                ++i;
            } else if (next == 0xFF9E && c == 0xFF73) {
                // ヴ does not directly follow ウ in Unicode, so its code is given outright.
                full = QChar(0x30F4);
                ++i;
            } else if (next == 0xFF9F && c >= 0xFF8A && c <= 0xFF8E) {
                // In the ハ row the semi-voiced form comes second: ハ U+30CF, バ U+30D0, パ U+30D1.
                full = QChar(static_cast<char16_t>(full.unicode() + 2));
                ++i;
            }
            out += full;
        } else if (c == 0xFF61) {
            out += QChar(0x3002);
        } else if (c == 0xFF62) {
            out += QChar(0x300C);
        } else if (c == 0xFF63) {
            out += QChar(0x300D);
        } else if (c == 0xFF64) {
            out += QChar(0x3001);
        } else if (c == 0xFF65) {
            out += QChar(0x30FB);
        } else if (c == 0xFF9E) {
            // Reached only by a sound mark that did not combine with the character before it.
            out += QChar(0x309B);
        } else if (c == 0xFF9F) {
            out += QChar(0x309C);
        } else {
            out += text.at(i);
        }
    }
    return out;
}

} // namespace

bool SameTextAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    const auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Double-byte characters must match exactly, since folding a trail byte would make 0x83
        // 0x41 equal to 0x83 0x61.
        if (IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) {
                return false;
            }
            ++i;
        } else if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

// A lead byte that ends the text counts as one byte, so a step from inside the text never passes
// its end. The second byte is not checked for being a valid trail.
std::size_t CharLengthAt(std::string_view text, std::size_t pos)
{
    if (pos + 1 < text.size() && IsLeadByte(static_cast<unsigned char>(text[pos]))) {
        return 2;
    }
    return 1;
}

std::string TrimBlanks(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    // A trail byte is never a blank, so trimming from the end cannot split a character.
    while (end > begin && IsBlank(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

// Removing a full-width space may uncover ordinary blanks, so TrimBlanks runs again after each one
// and mixed runs disappear completely.
std::string TrimZenkaku(std::string_view text)
{
    std::string result = TrimBlanks(text);
    while (StartsWithFullWidthSpace(result)) {
        result = TrimBlanks(std::string_view(result).substr(2));
    }
    while (EndsWithFullWidthSpace(result)) {
        // CutFixed drops the last two bytes and also turns broken characters in the rest into
        // spaces.
        result = TrimBlanks(CutFixed(result, static_cast<int>(result.size()) - 2));
    }
    return result;
}

std::string RemoveSpaces(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t len = CharLengthAt(text, pos);
        const std::string_view ch = text.substr(pos, len);
        if (ch != " " && ch != "\x81\x40") {
            result.append(ch);
        }
        pos += len;
    }
    return result;
}

std::string Spaces(int count)
{
    if (count <= 0 || count > kMaxSpaces) {
        return std::string();
    }
    return std::string(static_cast<std::size_t>(count), ' ');
}

std::string CutFixed(std::string_view text, int width)
{
    std::string result;
    CutFixedInto(result, text, width);
    return result;
}

// For widths of 1 to 510 the result is exactly that many bytes. The text must not be a view of
// out, which is cleared first.
void CutFixedInto(std::string& out, std::string_view text, int width)
{
    out.clear();
    if (width <= 0) {
        return;
    }
    const auto w = static_cast<std::size_t>(width);
    out.append(text.substr(0, w));
    if (out.size() < w && width <= kMaxSpaces) {
        out.append(w - out.size(), ' ');
    }
    // 'A' 0x82 0xA0 at width 2 is first cut to 'A' 0x82, then mended to 'A' and a space.
    MendInPlace(out);
}

std::string RightJustify(std::string_view text, int width)
{
    if (width <= 0) {
        return std::string();
    }
    const auto w = static_cast<std::size_t>(width);
    std::string result(text);
    if (result.size() < w) {
        // Adds a full width of spaces and leaves the surplus to the cut below: "123" at width 5
        // becomes 8 bytes, of which the last 5 stay.
        result = Spaces(width) + result;
    }
    return result.size() > w ? result.substr(result.size() - w) : result;
}

std::string MendShiftJis(std::string_view text)
{
    std::string result(text);
    MendInPlace(result);
    return result;
}

std::string UpperFullWidth(std::string_view text)
{
    std::string result(text);
    for (std::size_t pos = 0; pos < result.size();) {
        const std::size_t len = CharLengthAt(result, pos);
        if (len == 2 && static_cast<unsigned char>(result[pos]) == 0x82) {
            auto trail = static_cast<unsigned char>(result[pos + 1]);
            // These are the full-width small letters; the capitals lie 0x21 lower, so 0x82 0x81
            // becomes 0x82 0x60.
            if (trail >= 0x81 && trail <= 0x9A) {
                result[pos + 1] = static_cast<char>(trail - 0x21);
            }
        }
        pos += len;
    }
    return result;
}

std::string MapString(unsigned flags, std::string_view text)
{
    QString mapped = FromCp932(text);
    if (flags & LCMAP_FULLWIDTH) {
        mapped = ToFullWidth(mapped);
    }
    // Uppercase wins when both case flags are set.
    if (flags & LCMAP_UPPERCASE) {
        mapped = mapped.toUpper();
    } else if (flags & LCMAP_LOWERCASE) {
        mapped = mapped.toLower();
    }
    std::string result = ToCp932(mapped);
    if (result.size() > kMapStringLimit) {
        // Cut at a character boundary so that no half character is left.
        std::size_t pos = 0;
        // Stops at 256, or at 255 when a double-byte character would straddle the limit.
        while (pos + CharLengthAt(result, pos) <= kMapStringLimit) {
            pos += CharLengthAt(result, pos);
        }
        result.resize(pos);
    }
    return result;
}

// Returns the index of the last part stored, not the number of parts, so 0 means either one part
// or nothing stored. Entries of parts beyond that index keep their old contents.
int SplitText(std::string_view text, char separator, std::vector<std::string>& parts, std::size_t capacity)
{
    const std::size_t comment = FindAtBoundary(text, "//");
    if (comment != std::string_view::npos) {
        text = text.substr(0, comment);
    }
    if (text.empty() || capacity == 0) {
        return 0;
    }
    const std::string_view sep(&separator, 1);
    int counter = 0;
    auto store = [&parts](std::size_t index, std::string_view value) {
        if (parts.size() <= index) {
            parts.resize(index + 1);
        }
        parts[index].assign(value);
    };
    std::size_t found = FindAtBoundary(text, sep);
    // The last slot takes the whole remainder, separators included: "a,b,c" with capacity 2 gives
    // "a" and "b,c" and returns 1.
    while (found != std::string_view::npos && static_cast<std::size_t>(counter) + 1 < capacity) {
        store(static_cast<std::size_t>(counter), text.substr(0, found));
        text.remove_prefix(found + 1);
        ++counter;
        found = FindAtBoundary(text, sep);
    }
    store(static_cast<std::size_t>(counter), text);
    return counter;
}

// Fields count from 1, and line breaks end a field just as the delimiter does: field 3 of
// "a,b\r\nc" is "c". A field past the end gives an empty string, like a field that is empty.
std::string GetField(std::string_view text, std::string_view delimiter, int n)
{
    if (n < 1) {
        return std::string();
    }
    std::vector<std::string> fields;
    std::string current;
    bool pendingField = false;
    for (std::size_t pos = 0; pos < text.size();) {
        if (!delimiter.empty() && text.substr(pos, delimiter.size()) == delimiter) {
            fields.push_back(std::move(current));
            current.clear();
            pendingField = false;
            pos += delimiter.size();
            continue;
        }
        const char c = text[pos];
        if (c == '\r' || c == '\n') {
            fields.push_back(std::move(current));
            current.clear();
            pendingField = false;
            // CR LF is one break; taken as two it would add an empty field and shift the numbers
            // of those after it.
            pos += (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
            continue;
        }
        const std::size_t len = CharLengthAt(text, pos);
        current.append(text.substr(pos, len));
        pendingField = true;
        pos += len;
    }
    if (pendingField) {
        fields.push_back(std::move(current));
    }
    const auto index = static_cast<std::size_t>(n - 1);
    return index < fields.size() ? fields[index] : std::string();
}

std::string UpperAscii(std::string_view text)
{
    std::string result(text);
    for (std::size_t pos = 0; pos < result.size();) {
        const std::size_t length = CharLengthAt(result, pos);
        // The length test leaves trail bytes in the range 'a' to 'z' alone, as changing one would
        // make another character.
        if (length == 1 && result[pos] >= 'a' && result[pos] <= 'z') {
            result[pos] = static_cast<char>(result[pos] - 'a' + 'A');
        }
        pos += length;
    }
    return result;
}

} // namespace rendo
