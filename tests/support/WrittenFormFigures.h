#pragma once

// What a written intermediate file holds for each form, read back from its XML by the forms'
// codes and the items that carry the figures, written down here rather than taken from the
// export: what the review, the summary and the working paper must equal.

#include <array>
#include <cstddef>
#include <pugixml.hpp>
#include <string>

namespace rendo {

struct WrittenFormFigures
{
    std::size_t rows = 0;
    // Whole yen: the acquisition cost, this year's depreciation, the book value at the end (0
    // for a form that carries none).
    long long cost = 0, depreciation = 0, bookValueEnd = 0;
};

// The forms in the file's order (kind 1 to 6): the form's element, its row element and the items
// of the three figures (nullptr: none).
struct WrittenForm
{
    const char* code;
    const char* row;
    const char* items[3];
};
inline constexpr std::array<WrittenForm, 6> kWrittenForms{{
    {"HJK160119", "TEIGAKU_MEISAI_19", {"TEIGAKU_MEISAI_19_0700", "TEIGAKU_MEISAI_19_3000", "TEIGAKU_MEISAI_19_1000"}},
    {"HJK160219", "TEIRITU_MEISAI_19", {"TEIRITU_MEISAI_19_0700", "TEIRITU_MEISAI_19_3400", "TEIRITU_MEISAI_19_1000"}},
    {"HJK160419", "LEASE_MEISAI", {"LEASE_MEISAI_1700", "LEASE_MEISAI_2600", nullptr}},
    {"HJK160619", "KINTOUSHOUKYAKU_MEISAI", {"KINTOUSHOUKYAKU_MEISAI_0300", "KINTOUSHOUKYAKU_MEISAI_0600", nullptr}},
    {"HJK160719", "SHOUGAKU_MEISAI", {"SHOUGAKU_MEISAI_0500", "SHOUGAKU_MEISAI_0700", nullptr}},
    {"HJK160819", "IKKATU_MEISAI", {"IKKATU_MEISAI_0200", "IKKATU_MEISAI_0400", nullptr}},
}};

// The figures of every form of the document (index kind - 1; a form the file lacks: zeros).
inline std::array<WrittenFormFigures, 6> ReadWrittenFigures(const pugi::xml_document& document)
{
    std::array<WrittenFormFigures, 6> figures{};
    for (std::size_t i = 0; i < kWrittenForms.size(); ++i) {
        const WrittenForm& form = kWrittenForms[i];
        const pugi::xml_node node = document.child("REPORT").child("DATA").child(form.code);
        long long* sums[3] = {&figures[i].cost, &figures[i].depreciation, &figures[i].bookValueEnd};
        for (const pugi::xml_node row : node.children(form.row)) {
            ++figures[i].rows;
            for (int item = 0; item < 3; ++item) {
                if (form.items[item] != nullptr) {
                    *sums[item] += std::stoll("0" + std::string(row.child_value(form.items[item])));
                }
            }
        }
    }
    return figures;
}

} // namespace rendo
