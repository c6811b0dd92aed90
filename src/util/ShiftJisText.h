#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rendo {

// Byte-level handling of CP932 (Shift_JIS) texts. A character is one byte, or a lead
// byte (0x81-0x9F, 0xE0-0xFC) with the byte after it, whatever that byte is; which
// bytes are lead bytes is found by walking from the first byte. Widths and positions
// count bytes.

inline bool IsLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
inline bool IsTrailByte(unsigned char b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Equal without regard to the case of single-byte ASCII letters, as Windows compares
// names in ini files and the registry; the trail byte of a double-byte character is
// compared as it is (0x83 0x41 and 0x83 0x61 are different characters).
bool SameTextAsciiCase(std::string_view a, std::string_view b);

// Length in bytes of the character starting at pos (1 or 2; 1 for a lone lead byte at the end).
std::size_t CharLengthAt(std::string_view text, std::size_t pos);

// The text without half-width blanks (0x00-0x20) and full-width spaces at both ends.
std::string TrimZenkaku(std::string_view text);
// Half-width blanks (0x00-0x20) removed at both ends only.
std::string TrimBlanks(std::string_view text);
// The text without any half-width space (0x20) or full-width space; tabs and others stay.
std::string RemoveSpaces(std::string_view text);
// count half-width spaces; empty when count is above 510 or not positive.
std::string Spaces(int count);
// Exactly width bytes (width 1..510): padded with spaces, or cut and mended. A width
// above 510 pads nothing, so a shorter text comes back as it is; width <= 0 gives empty.
std::string CutFixed(std::string_view text, int width);
// The same into out, whose buffer is reused (out must not hold text).
void CutFixedInto(std::string& out, std::string_view text, int width);
// Exactly width bytes, padded on the left or its last width bytes; not mended.
std::string RightJustify(std::string_view text, int width);
// Broken double-byte characters replaced by spaces.
std::string MendShiftJis(std::string_view text);

// Full-width small Latin letters (0x82 0x81-0x9A) become capitals (0x82 0x60-0x79).
std::string UpperFullWidth(std::string_view text);
// Single-byte ASCII letters become capitals; double-byte characters (whose trail byte may
// look like a letter) stay as they are.
std::string UpperAscii(std::string_view text);

// Locale mapping flags as the Windows locale mapping numbers them; the mappings that
// callers use are implemented.
enum : unsigned
{
    LCMAP_LOWERCASE = 0x00000100,
    LCMAP_UPPERCASE = 0x00000200,
    LCMAP_FULLWIDTH = 0x00800000,
};
// The text mapped with the given flags (full width first, then case), at most 256 bytes.
std::string MapString(unsigned flags, std::string_view text);

// Splits at a one-byte separator: everything from the first "//" on is dropped; an empty
// result returns 0 and leaves parts alone; otherwise the parts before each separator and
// the rest go into parts[0..n] and n, the number of separators taken, is returned.
// Separators are only found at character boundaries (never a trail byte). At most
// capacity parts are made: the last one then keeps the rest of the text.
int SplitText(std::string_view text, char separator, std::vector<std::string>& parts, std::size_t capacity = 256);

// Field n (from 1) of the text, the delimiter and line breaks (CR, LF, CR LF) both
// separating fields; a trailing empty field does not count; empty when there is no field n.
std::string GetField(std::string_view text, std::string_view delimiter, int n);

} // namespace rendo
