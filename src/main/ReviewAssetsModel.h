#pragma once

#include "export/ScheduleReview.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <vector>

namespace rendo {

// The assets of one schedule of the review, read only: management number, name, account,
// acquisition date (era), useful life and the three amounts in whole yen. Opening costs
// nothing per row: texts are made as rows are drawn, and the model keeps the file's order
// until sort() is asked for (stable: equal keys keep the file's order; column -1 goes back
// to it). The assets must outlive the model.
class ReviewAssetsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        ColKanri,
        ColName,
        ColAccount,
        ColAcquired,
        ColLife,
        ColCost,
        ColDepreciation,
        ColBookValueEnd,
        ColumnCount
    };

    explicit ReviewAssetsModel(const std::vector<TReviewAsset>& assets, QObject* parent = nullptr);

    // The asset shown at a row (after sorting).
    const TReviewAsset& AssetAt(int row) const;
    // The first row after `after` (wrapping round; -1: from the top) whose management number or
    // name begins with text, in any case; -1 when none does.
    int FindRow(const QString& text, int after) const;
    // The rows (view order) as tab-separated lines under a header line, each ending in CR LF:
    // the amounts as plain digits, so that a spreadsheet takes them as numbers.
    QString CopyText(const QList<int>& rows) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    std::size_t assetIndex(int row) const;
    QString text(const TReviewAsset& asset, int column, bool forCopy) const;

    const std::vector<TReviewAsset>& m_assets;
    std::vector<std::size_t> m_order; // empty: the file's order
};

// The acquisition date as the grid shows it: "令和 5年 4月 1日", the Western year where no era
// applies; empty for none.
QString AcquiredText(TDateTime date);

} // namespace rendo
