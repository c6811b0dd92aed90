#pragma once

#include "TDataListRec.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPixmap>
#include <vector>

namespace rendo {

// The grid of the data selection over the loaded data list: one display row per row that
// passes the filter, its member rows right below it. Visible columns 0 to 9 ("No" ... share);
// the values the code needs come as data roles of any cell of the row, so no hidden columns.
// Only indexes are kept per display row: a full list of 9,999 slots costs no widgets and
// converts texts only for the cells that are painted.
class DataSentakuModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        ColNo = 0,
        ColCode = 1,
        ColCloud = 2,
        ColName = 3,
        ColNendo = 4,
        ColPeriod = 5,
        ColFolder = 6,
        ColVersion = 7,
        ColLock = 8,
        ColShare = 9,
        ColumnCount = 10,
    };
    enum Role
    {
        RecRole = Qt::UserRole + 1,
        DataLockRole,    // DataLock
        SharedHereRole,  // 1 = shared and held here
        VersionRole,     // "major.minor1.minor2"
        UpgradeLockRole, // 1 = needs the product's database upgrade (grey text)
        GassanRole,      // Gassan
        LoadedIndexRole, // index in the loaded rows
        ChildIndexRole,  // index among the parent's members; -1 for a top-level row
        DataStatusRole,  // DataStatus (1 = damaged)
        CloudRole,       // Cloud
        ReadOnlyRole,    // ReadOnly
        LocalPathRole,   // LocalPath as text
    };
    // Up to this many display rows are shown.
    static constexpr int kRowLimit = 10000;

    explicit DataSentakuModel(QObject* parent = nullptr);

    // The rows stay owned by the caller and must outlive the model's use of them (call
    // setRows again, or clear, before they change).
    void setRows(const TDataSentakuRecArray* rows, const TDataSentakuRecDispArray& display);
    void clear();
    void setSort(int column, bool descending);
    // Alternate row background and the focused row's text colour.
    void setColours(const QColor& alternate, const QColor& focus);
    const QColor& focusColour() const { return m_focus; }
    const QColor& alternateColour() const { return m_alternate; }
    // The application data folder, shown as "~" in the folder column.
    void setAppDataFolder(const QString& folder) { m_appDataFolder = folder; }
    // A row whose values changed (after a refresh, a lock, a damage mark).
    void rowChanged(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The record behind a display row; nullptr out of range.
    const TDataListRec* record(int row) const;
    int loadedIndex(int row) const;
    // -1 for a top-level row.
    int childIndex(int row) const;
    // The display row of a loaded row (top level); -1 when it is not shown.
    int rowOfLoaded(int loadedIndex) const;

    static bool IsFreeSlot(const TDataListRec& rec);
    static QString HeaderText(int column);
    // The grid's width of a column; 0 for a hidden one (the cloud column, and the lock column
    // stand-alone or the share column in client/server).
    static int ColumnWidth(int column, bool clientServer);

    // The grid's colours in a connection mode and edition: the alternate rows' background, the
    // focused row's text and the selected row's background.
    struct TColours
    {
        QColor Alternate;
        QColor Focus;
        QColor Highlight;
    };
    static TColours ColoursFor(int connectionMode, int editionKind);

private:
    struct DisplayRow
    {
        std::int32_t loaded;
        std::int32_t child; // -1: the row itself
    };
    QVariant displayText(const TDataListRec& rec, int column, bool member) const;
    QVariant decoration(const TDataListRec& rec, int column) const;

    const TDataSentakuRecArray* m_rows = nullptr;
    std::vector<DisplayRow> m_display;
    int m_sortColumn = 0;
    bool m_descending = false;
    QColor m_alternate{255, 240, 225};
    QColor m_focus{255, 107, 36};
    QString m_appDataFolder;
    QPixmap m_lock;
    QPixmap m_share;
    QPixmap m_cloud[2];
};

} // namespace rendo
