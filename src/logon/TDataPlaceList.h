#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rendo {

// The values of TDataPlaceRec::EditState: what StorePlaces does with the place.
struct TPlaceEditState
{
    enum : std::int32_t
    {
        Unchanged = 0,
        New = 1, // named now: its slots are made
        Changed = 2,
        Deleted = 9 // unnamed now: its slots are dropped
    };
};

// One data place of the database server (a row of DATAPLACEMAN).
struct TDataPlaceRec
{
    // The standard place, the folder of the system database: it cannot be deleted.
    static constexpr std::int32_t StandardRec = 0;

    std::int32_t REC = 0;
    std::int32_t EditState = TPlaceEditState::Unchanged;
    std::int32_t ORDERKBN = 0;
    std::string PATH; // CP932, the folder as the server sees it
    std::string NAME; // CP932; empty: the place is not in use
    std::string Spare;
};

// The data places of the system database (DATAPLACEMAN): place 0 is the standard place (the
// folder of the system database), up to 99 further places each with their own slots in
// DATALIST_EX. Works on the open system database of the data module.
class TDataPlaceList
{
public:
    // Fills the list in display order (ORDERKBN, REC), only the named places when asked; fills
    // an empty DATAPLACEMAN with its 100 rows first. False on a database error (reported).
    bool LoadPlaces(bool namedOnly);
    // The names of the named places, each followed by "\r", in display order (CP932).
    std::string NamedPlaceNames() const;
    // REC at a list index, -1 when out of range; list index of a REC, -1 when absent.
    std::int32_t PlaceRecAt(int index) const;
    int PlaceIndexOf(std::int32_t rec) const;
    // PATH at a list index or of a REC; empty when absent.
    std::string PlacePathAt(int index) const;
    std::string PlacePathOf(std::int32_t rec) const;
    // Stores every place with an edit state in one transaction and resets the states; a
    // database error is rolled back and passed on.
    void StorePlaces();

    std::vector<TDataPlaceRec>& Places() { return m_places; }
    const std::vector<TDataPlaceRec>& Places() const { return m_places; }

private:
    std::vector<TDataPlaceRec> m_places;
};

} // namespace rendo
