/*
 * Picks which loaded rows of the data list are shown. ConditionsInForce first chooses between the
 * caller's conditions and the stored ones; DisplayedRows then runs RowPassesFilter over the rows
 * and collects the indexes of those that pass. Within the filter a condition left empty or zero
 * does not restrict, and the first one that fails rejects the row.
 */
#include "DataListFilter.h"

#include "util/ShiftJisText.h"

#include <cstdlib>

namespace rendo {

namespace {

// Full width, full-width letters in capitals: how names are compared in the filter.
std::string FoldName(const std::string& text)
{
    return UpperFullWidth(MapString(LCMAP_FULLWIDTH, text));
}

} // namespace

bool RowPassesFilter(const TDataListRec& row, const TDataKensakuRec& c)
{
    if (c.DATATYPE > 0 && c.CODETYPE != 0) {
        if (row.DataType != c.DATATYPE || row.CodeType != c.CODETYPE) {
            return false;
        }
    } else if (c.DATATYPE > 0) {
        if (row.DataType != c.DATATYPE) {
            return false;
        }
    } else if (c.DATATYPE == -13) {
        if (row.DataType != 1 && row.DataType != 3) {
            return false;
        }
    }
    if (!c.DATANAME.empty()) {
        // Both sides are folded alike, so half-width and full-width spellings of a name match each
        // other.
        if (FoldName(row.EntText).find(FoldName(c.DATANAME)) == std::string::npos) {
            return false;
        }
    }
    if (c.TANTO != 0 && row.Tantou != c.TANTO) {
        return false;
    }
    if (!c.DATAVER.empty()) {
        // "3.12" gives major 3 and minor 12; "3" has no dot, so the whole text is the major and
        // the minor is 0.
        const std::size_t dot = c.DATAVER.find('.');
        const int major = std::atoi(c.DATAVER.substr(0, dot).c_str());
        const int minor = dot == std::string::npos ? 0 : std::atoi(c.DATAVER.substr(dot + 1).c_str());
        bool kept = false;
        switch (c.VersionCompareKind) {
        case 1:
            kept = row.VerMajor == major;
            break;
        case 2:
            // For "3.12", both 3.12 and 4.0 pass but 3.9 does not, since minors compare as
            // numbers.
            kept = row.VerMajor > major || (row.VerMajor == major && row.VerMinor1 >= minor);
            break;
        default:
            // Compared as text, so "3.05" does not match a row with major 3 and minor 5.
            kept = std::to_string(row.VerMajor) + "." + std::to_string(row.VerMinor1) == c.DATAVER;
            break;
        }
        if (!kept) {
            return false;
        }
    }
    const std::string code = TrimBlanks(c.DATACODE);
    if (!code.empty()) {
        if (UpperAscii(row.DataCode).compare(0, code.size(), UpperAscii(code)) != 0) {
            return false;
        }
    }
    return true;
}

TDataKensakuRec ConditionsInForce(const TDataKensakuRec& stored, const TDataKensakuRec& launch)
{
    if (launch.JYOKENUSE == 1) {
        return launch;
    }
    TDataKensakuRec active = stored;
    // Clearing works on the copy; the stored conditions stay as they were.
    if (active.JYOKENUSE == 0) {
        active.ClearFilter();
    }
    return active;
}

TDataSentakuRecDispArray DisplayedRows(const TDataSentakuRecArray& rows, const TDataKensakuRec& conditions)
{
    TDataSentakuRecDispArray shown;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].Gassan == TGassanKind::Member) {
            continue; // member rows follow their parent
        }
        if (RowPassesFilter(rows[i], conditions)) {
            // Holds the index into rows, so it is valid only while rows keeps its order.
            shown.push_back(static_cast<std::int32_t>(i));
        }
    }
    return shown;
}

} // namespace rendo
