#include "TDataListRefresher.h"

#include "DataSentakuModel.h"
#include "DataSentakuRows.h"
#include "TDataListGrid.h"
#include "ui/TxAnimeProgressDialog.h"
#include "util/ValueFormat.h"

#include <QCoreApplication>
#include <utility>

namespace rendo {

TDataListRefresher::TDataListRefresher(DataSentakuRows& rows, TDataListGrid& grid, std::function<void(int)> reload,
                                       bool clientServer)
    : m_rows(rows), m_grid(grid), m_reload(std::move(reload)), m_clientServer(clientServer)
{
}

int TDataListRefresher::Row(int row)
{
    const DataSentakuRows::TRefreshed refreshed = m_rows.RefreshRow(row, m_grid.CurrentRow());
    if (refreshed.Relaid) {
        m_grid.SetCurrentRow(refreshed.Current, false);
    }
    return refreshed.Loaded;
}

void TDataListRefresher::All(TxAnimeProgressDialog* progress)
{
    const TDataListRec* current = m_rows.DataSetOf(m_grid.CurrentRow());
    const std::int32_t currentRec = current ? current->Rec : 0;
    if (m_clientServer && m_rows.CompactRecNumbers()) {
        m_reload(m_rows.LoadedIndexOfRec(currentRec));
    }
    const DataSentakuModel& model = m_rows.Model();
    // The dialog counts the slots (the rows without their members) as it goes.
    int slotCount = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        slotCount += model.childIndex(row) < 0 ? 1 : 0;
    }
    int slotsDone = 0;
    // A member row is refreshed through its parent, which has just rebuilt it.
    int refreshedParent = -1;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (progress && progress->Cancelled()) {
            break;
        }
        slotsDone += model.childIndex(row) < 0 ? 1 : 0;
        if (progress && (row + 1) % 5 == 0) {
            progress->SetInfoLabel(QStringLiteral("データリスト（%1行目）の更新中… %2 / %3 件")
                                       .arg(row + 1)
                                       .arg(QString::fromStdString(FormatThousands(slotsDone)),
                                            QString::fromStdString(FormatThousands(slotCount))));
        }
        if (model.childIndex(row) < 0 || model.loadedIndex(row) != refreshedParent) {
            refreshedParent = Row(row);
        }
        QCoreApplication::processEvents();
    }
}

} // namespace rendo
