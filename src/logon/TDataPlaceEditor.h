#pragma once

#include "TDataPlaceList.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace rendo {

// The edits of the data places without their dialog: each works on the place at a list index
// of every place in display order, asks what it needs through the input and message services,
// and stores the change at once in the system database.
//
// An edit that is refused or cancelled changes nothing. A store that fails is reported and
// the places are read again, so the list shows what the database holds.
class TDataPlaceEditor
{
public:
    // The edits the current row offers.
    struct Actions
    {
        bool newPlace = false; // an unnamed place
        bool rename = false;   // a named place
        bool remove = false;   // a named place other than the standard one (REC 0)
        bool up = false;
        bool down = false;
    };

    // Reads every place. False when they could not be read (the error has been reported).
    bool Load();
    bool Loaded() const { return m_loaded; }
    const TDataPlaceList& Places() const { return m_list; }

    Actions ActionsAt(int row) const;

    // Each returns the REC of the place to show as current afterwards, or nothing when nothing
    // was stored.
    // "F2:新規作成": names an unnamed place and makes its folder on the server and its slots.
    std::optional<std::int32_t> NewPlace(int row);
    // "F3:名称変更": a new name for a named place.
    std::optional<std::int32_t> RenamePlace(int row);
    // "F5:削除": after a confirmation, a place none of whose slots holds data loses its name
    // and its slots.
    std::optional<std::int32_t> DeletePlace(int row);
    // "上へ" (-1), "下へ" (1): the place changes places with its neighbour, and every place is
    // numbered again from the top.
    std::optional<std::int32_t> MovePlace(int row, int step);

private:
    std::int32_t Store(std::int32_t rec);
    // True when a slot folder of the place exists; also when the slots could not be read.
    bool HoldsData(std::int32_t rec);
    TDataPlaceRec* PlaceAt(int row);

    TDataPlaceList m_list;
    bool m_loaded = false;
};

} // namespace rendo
