#pragma once

#include <functional>

namespace rendo {

class DataSentakuRows;
class TDataListGrid;
class TxAnimeProgressDialog;

// The data selection's refresh of its rows from their folders, keeping the grid's current row on
// the record it was on: one row (a member row through its parent), or every row with the progress
// dialog's count and cancel. A refresh writes each row to the data list.
class TDataListRefresher
{
public:
    // reload(currentLoaded) reads the list again and shows it with that loaded row current; the
    // rows, the grid and the function outlive the refresher.
    TDataListRefresher(DataSentakuRows& rows, TDataListGrid& grid, std::function<void(int)> reload, bool clientServer);

    // Refreshes the display row's data set; the loaded index of the row refreshed, -1 for none.
    int Row(int row);
    // Refreshes every row, first making the slots' numbers consecutive in client/server mode;
    // stops when the progress dialog (may be null) is cancelled. Every fifth row the dialog
    // says the row and how many of the slots shown at the start are done ("n / N 件").
    void All(TxAnimeProgressDialog* progress);

private:
    DataSentakuRows& m_rows;
    TDataListGrid& m_grid;
    std::function<void(int)> m_reload;
    bool m_clientServer;
};

} // namespace rendo
