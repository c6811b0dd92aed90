#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rendo {

// Cuts a CP932 text into pieces of a byte width without splitting a double-byte
// character: a piece whose last byte would be a lead byte takes one byte less.
class TMojiBunkatu
{
public:
    // Widths below 2 are taken as 2, so that every piece holds at least one character.
    void SplitByWidth(std::string_view text, int width);
    // An empty text gives one empty piece.
    int Count() const { return static_cast<int>(m_pieces.size()); }
    // Empty for an index outside the list.
    std::string Piece(int index) const;

private:
    std::vector<std::string> m_pieces;
};

} // namespace rendo
