#include "TGenkaSchedule.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace rendo {
namespace {

// Large enough that a block holds thousands of rows, small enough to waste little.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// Lengths are written seven bits a byte, low bits first, the high bit telling that more
// follow: one byte for every value shorter than 128 bytes.
void PutLength(std::string& store, std::size_t length)
{
    while (length >= 0x80) {
        store.push_back(static_cast<char>(0x80 | (length & 0x7F)));
        length >>= 7;
    }
    store.push_back(static_cast<char>(length));
}

std::size_t LengthSize(std::size_t length)
{
    std::size_t bytes = 1;
    while (length >= 0x80) {
        length >>= 7;
        ++bytes;
    }
    return bytes;
}

std::size_t GetLength(const std::string& store, std::size_t& pos)
{
    std::size_t length = 0;
    int shift = 0;
    for (;;) {
        const auto byte = static_cast<unsigned char>(store[pos++]);
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            return length;
        }
        shift += 7;
    }
}

} // namespace

void TGenkaSchedule::AddRow(const std::vector<std::string>& values)
{
    if (values.size() != ItemCount()) {
        throw std::invalid_argument("a schedule row needs one value per item");
    }
    std::size_t size = 0;
    for (const std::string& value : values) {
        size += LengthSize(value.size()) + value.size();
    }
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < size) {
        if (m_blocks.size() >= std::numeric_limits<std::uint32_t>::max()) {
            throw std::length_error("schedule store");
        }
        m_blocks.emplace_back().reserve(std::max(kBlockSize, size));
    }
    std::string& block = m_blocks.back();
    if (block.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("schedule store");
    }
    m_rowStarts.push_back({static_cast<std::uint32_t>(m_blocks.size() - 1), static_cast<std::uint32_t>(block.size())});
    for (const std::string& value : values) {
        PutLength(block, value.size());
        block.append(value);
    }
}

void TGenkaSchedule::ReadRow(std::size_t row, std::vector<std::string_view>& values) const
{
    if (row >= m_rowStarts.size()) {
        throw std::out_of_range("schedule row");
    }
    values.resize(ItemCount());
    const RowStart start = m_rowStarts[row];
    const std::string& block = m_blocks[start.block];
    std::size_t pos = start.offset;
    for (std::string_view& value : values) {
        const std::size_t length = GetLength(block, pos);
        value = std::string_view(block).substr(pos, length);
        pos += length;
    }
}

std::vector<std::string> TGenkaSchedule::Row(std::size_t row) const
{
    std::vector<std::string_view> views;
    ReadRow(row, views);
    return std::vector<std::string>(views.begin(), views.end());
}

std::string TGenkaSchedule::Value(std::size_t row, std::string_view itemCode) const
{
    const auto& items = m_layout->Items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == itemCode) {
            return Row(row)[i];
        }
    }
    throw std::out_of_range("no such item in the schedule");
}

void TGenkaSchedule::Clear()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_rowStarts.clear();
    m_rowStarts.shrink_to_fit();
}

} // namespace rendo
