/*
 * Keeps three things in step: the loaded rows, the index array of those the conditions show, and
 * the model that displays them. Load replaces the rows while the model is detached and Show
 * attaches it again, so a caller runs the two in that order. Operations on a display row go
 * through the model to a loaded index and a member index, and then work on the record in m_rows
 * itself. After such a change the model needs only rowChanged, but a change of members needs a new
 * setRows, which can move the rows below.
 */
#include "DataSentakuRows.h"

#include "DataListFilter.h"
#include "DataListSort.h"
#include "DataSentakuModel.h"
#include "TDataListRowRefresh.h"
#include "TDataSentakuListCtl.h"
#include "data/DbErrorLog.h"
#include "data/firebird/FbError.h"
#include "util/MessageService.h"

#include <QString>
#include <algorithm>

namespace rendo {

namespace {

const QString kRefreshFailed = QStringLiteral("データリストの更新に失敗しました。");

// Lets callers catch std::exception alone: the cast still picks out a database error and sends it
// through ReportDbError.
void ReportRefreshError(const std::exception& error)
{
    if (const auto* database = dynamic_cast<const EFirebirdError*>(&error)) {
        ReportDbError(*database, "TDataSentakuBox.DataListRefresh", kRefreshFailed);
    } else {
        ShowErrorDetail(kRefreshFailed, QString::fromUtf8(error.what()), MessageKind::Error);
    }
}

} // namespace

DataSentakuRows::DataSentakuRows(DataSentakuModel& model, int connectionMode)
    : m_model(model), m_list(std::make_unique<TDataSentakuListCtl>())
{
    m_list->setConnectionMode(connectionMode);
}

DataSentakuRows::~DataSentakuRows()
{
    // The model points into the rows; detach it before they go.
    m_model.clear();
}

void DataSentakuRows::Load(int place, int sortColumn, bool descending, const TDataKensakuRec& conditions)
{
    // The model must not look at rows while they are replaced.
    m_model.clear();
    try {
        m_list->SetDataPlace(place);
        m_list->Execute(0, OrderKindOfColumn(sortColumn), std::string(), descending);
    } catch (const EFirebirdError& error) {
        ReportDbError(error, "TDataSentakuBox.Load", QStringLiteral("データリストの読み込みに失敗しました。"));
    } catch (const std::exception& error) {
        ShowErrorDetail(QStringLiteral("データリストの読み込みに失敗しました。"), QString::fromUtf8(error.what()),
                        MessageKind::Error);
    }
    // Runs after a failed read too, so that m_displayIndex is always built from the rows now in
    // m_rows and not from an earlier load.
    m_rows = m_list->Result();
    m_displayIndex = DisplayedRows(m_rows, conditions);
}

int DataSentakuRows::Show(int sortColumn, bool descending, int currentLoaded)
{
    m_model.setSort(sortColumn, descending);
    m_model.setRows(&m_rows, m_displayIndex);
    // Asked only after setRows, because display rows are numbered by the new layout.
    const int row = currentLoaded >= 0 ? m_model.rowOfLoaded(currentLoaded) : -1;
    return row < 0 && m_model.rowCount() > 0 ? 0 : row;
}

bool DataSentakuRows::CompactRecNumbers()
{
    try {
        m_list->CompactRecNumbers();
        return true;
    } catch (const std::exception& error) {
        ReportRefreshError(error);
        return false;
    }
}

int DataSentakuRows::LoadedIndexOfRec(std::int32_t rec) const
{
    // Searches all loaded rows, including those the conditions hide; the first match wins.
    const auto found =
        std::find_if(m_rows.begin(), m_rows.end(), [rec](const TDataSentakuRec& row) { return row.Rec == rec; });
    return found == m_rows.end() ? -1 : static_cast<int>(found - m_rows.begin());
}

TDataSentakuRec* DataSentakuRows::DataSetOf(int row)
{
    const int loaded = m_model.loadedIndex(row);
    // The pointer leads into m_rows, so it must not be kept across a Load.
    return loaded < 0 ? nullptr : &m_rows[static_cast<std::size_t>(loaded)];
}

TDataListRec* DataSentakuRows::Record(int row)
{
    TDataSentakuRec* parent = DataSetOf(row);
    const int child = m_model.childIndex(row);
    if (!parent || child < 0) {
        return parent;
    }
    return &parent->Children[static_cast<std::size_t>(child)];
}

void DataSentakuRows::MarkDamaged(int row)
{
    TDataListRec* rec = Record(row);
    if (!rec) {
        return;
    }
    rec->DataStatus = 1;
    m_model.rowChanged(row);
}

int DataSentakuRows::relaidCurrent(int currentRow, int loaded, int child) const
{
    int row = loaded >= 0 ? m_model.rowOfLoaded(loaded) : -1;
    // Members sit directly below their data set. With the data set at row 4 and child 2 the result
    // is 7; if only two members are left, min gives 1 and the result is 6. With no members left
    // min gives -1, and the added 1 brings it back to row 4.
    if (row >= 0 && child >= 0) {
        const int members = m_rows[static_cast<std::size_t>(loaded)].ChildCount();
        row += std::min(child, members - 1) + 1;
    }
    return row >= 0 ? row : currentRow;
}

DataSentakuRows::TRefreshed DataSentakuRows::RefreshRow(int row, int currentRow)
{
    TRefreshed result;
    result.Loaded = m_model.loadedIndex(row);
    if (result.Loaded < 0) {
        return result;
    }
    // Moves up to the data set's own row, so that the loop at the end repaints the whole block and
    // not just the part from the member down.
    if (m_model.childIndex(row) >= 0) {
        row = m_model.rowOfLoaded(result.Loaded);
    }
    TDataSentakuRec& rec = m_rows[static_cast<std::size_t>(result.Loaded)];
    if (rec.DataStatus == 1) {
        m_model.rowChanged(row);
        return result;
    }
    if (rec.Gassan != TGassanKind::Normal && rec.Gassan != TGassanKind::Consolidated &&
        rec.Gassan != TGassanKind::ConsolidatedWithBranches && rec.Gassan != TGassanKind::Member) {
        return result;
    }
    bool membersChanged = false;
    try {
        TDataListRowRefresh refresh(*m_list);
        membersChanged = refresh.Refresh(rec);
    } catch (const std::exception& error) {
        // membersChanged is still false here, so a failed refresh goes on to the plain repaint and
        // returns with Loaded set.
        ReportRefreshError(error);
    }
    if (membersChanged) {
        // The current row is translated before setRows, since its number belongs to the old
        // layout.
        const int currentLoaded = m_model.loadedIndex(currentRow);
        const int currentChild = m_model.childIndex(currentRow);
        m_model.setRows(&m_rows, m_displayIndex);
        result.Relaid = true;
        result.Current = relaidCurrent(currentRow, currentLoaded, currentChild);
        return result;
    }
    // The data set and its members share one loaded index, so the first row with another index
    // ends the block.
    for (int r = row; r < m_model.rowCount() && m_model.loadedIndex(r) == result.Loaded; ++r) {
        m_model.rowChanged(r);
    }
    return result;
}

} // namespace rendo
