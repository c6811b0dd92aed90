/*
 * Cuts a text into byte-wide pieces in two passes: the first marks the lead bytes, the second
 * steps through the text and checks the mark at each intended end. Each SplitByWidth call replaces
 * the pieces that Piece and Count report.
 */
#include "TMojiBunkatu.h"

#include "ShiftJisText.h"

namespace rendo {

void TMojiBunkatu::SplitByWidth(std::string_view text, int width)
{
    m_pieces.clear();
    const std::size_t w = width < 2 ? 2 : static_cast<std::size_t>(width);
    if (text.empty()) {
        m_pieces.emplace_back();
        return;
    }
    // Which bytes are lead bytes follows from one walk over the whole text.
    std::vector<bool> isLead(text.size(), false);
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t len = CharLengthAt(text, pos);
        isLead[pos] = len == 2;
        pos += len;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t take = w;
        const std::size_t last = start + w - 1;
        // For 0x82 0xA0 0x82 0xA0 at width 3, byte 2 is a lead byte, so the piece takes 2 bytes.
        if (last < text.size() && isLead[last]) {
            take = w - 1;
        }
        m_pieces.emplace_back(text.substr(start, take));
        start += take;
    }
}

std::string TMojiBunkatu::Piece(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_pieces.size()) {
        return std::string();
    }
    return m_pieces[static_cast<std::size_t>(index)];
}

} // namespace rendo
