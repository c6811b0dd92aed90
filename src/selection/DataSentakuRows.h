#pragma once

#include "TDataKensakuRec.h"
#include "TDataListRec.h"

#include <cstdint>
#include <memory>

namespace rendo {

class DataSentakuModel;
class TDataSentakuListCtl;

// The loaded data list behind the data selection's grid: the rows of one data place read through
// the list store, the ones the conditions show, laid out in the model, and brought up to date
// with their folders. Display rows are the model's rows; the caller keeps the current one.
//
// Database errors of the loading and the refreshing are reported here (under
// "TDataSentakuBox.Load" and "TDataSentakuBox.DataListRefresh") and not raised: a failed load
// leaves the rows read so far, a failed refresh the row as it was read. The model must outlive
// this object, which detaches it from the rows when it goes.
class DataSentakuRows
{
public:
    DataSentakuRows(DataSentakuModel& model, int connectionMode);
    ~DataSentakuRows();
    DataSentakuRows(const DataSentakuRows&) = delete;
    DataSentakuRows& operator=(const DataSentakuRows&) = delete;

    TDataSentakuListCtl& List() { return *m_list; }
    const DataSentakuModel& Model() const { return m_model; }
    const TDataSentakuRecArray& Rows() const { return m_rows; }
    const TDataSentakuRecDispArray& DisplayIndex() const { return m_displayIndex; }

    // Reads the place's rows in the order of the grid column's sort and picks those the
    // conditions show; the model shows nothing until Show.
    void Load(int place, int sortColumn, bool descending, const TDataKensakuRec& conditions);
    // Lays the shown rows out in the model; the display row of the loaded row currentLoaded, else
    // the first row, -1 when there is none.
    int Show(int sortColumn, bool descending, int currentLoaded);
    // Client/server: the RECs made consecutive before a reload. False after a reported error.
    bool CompactRecNumbers();
    // The loaded index of the row with this REC; -1 for none.
    int LoadedIndexOfRec(std::int32_t rec) const;

    // The record a display row shows (a data set or one of its members); nullptr for none.
    TDataListRec* Record(int row);
    // The data set of a display row (a member row's parent); nullptr for none.
    TDataSentakuRec* DataSetOf(int row);
    // Shows the display row's record as damaged.
    void MarkDamaged(int row);

    struct TRefreshed
    {
        // The loaded index of the row refreshed, -1 for none.
        int Loaded = -1;
        // The rows were laid out again (a data set's members changed): Current is the display row
        // on the record the current row was on, or the old current row when that is gone.
        bool Relaid = false;
        int Current = -1;
    };
    // Refreshes a display row's data set from its folder and writes it to the list (a member
    // row through its parent); a data set shown as damaged, or of an unknown kind, is left.
    TRefreshed RefreshRow(int row, int currentRow);

private:
    int relaidCurrent(int currentRow, int loaded, int child) const;

    DataSentakuModel& m_model;
    std::unique_ptr<TDataSentakuListCtl> m_list;
    TDataSentakuRecArray m_rows;
    TDataSentakuRecDispArray m_displayIndex;
};

} // namespace rendo
