#pragma once

#include "ScheduleLayouts.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rendo {

// One schedule: its layout and its rows, as the builder keeps them when asked to read without
// writing a file (the export itself writes each row as it is read and keeps none). A register can hold a hundred
// thousand assets, so the rows are kept compactly: all values of all rows in a byte store, each value as its length and
// its bytes, and one start per row. The store grows by blocks that are never moved (a row lies within one block), so
// growing copies nothing. Reading a row gives views into the store; nothing is allocated per row beyond the growth of
// the store.
class TGenkaSchedule
{
public:
    explicit TGenkaSchedule(const TScheduleLayout& layout) : m_layout(&layout) {}

    const TScheduleLayout& Layout() const { return *m_layout; }
    std::size_t ItemCount() const { return m_layout->Items.size(); }

    // Appends a row of exactly ItemCount() values in the order of the item table; any other
    // count is a programming error (std::invalid_argument).
    void AddRow(const std::vector<std::string>& values);
    std::size_t RowCount() const { return m_rowStarts.size(); }
    bool Empty() const { return m_rowStarts.empty(); }

    // The values of row (from 0) as views into the store, valid until the next AddRow or Clear.
    void ReadRow(std::size_t row, std::vector<std::string_view>& values) const;
    // The same as texts of their own.
    std::vector<std::string> Row(std::size_t row) const;
    // The value of one item of a row, by its code; std::out_of_range for an unknown code.
    std::string Value(std::size_t row, std::string_view itemCode) const;

    void Clear();

private:
    struct RowStart
    {
        std::uint32_t block;
        std::uint32_t offset;
    };

    const TScheduleLayout* m_layout;
    std::vector<std::string> m_blocks; // each filled up to its reserved capacity at most
    std::vector<RowStart> m_rowStarts;
};

} // namespace rendo
