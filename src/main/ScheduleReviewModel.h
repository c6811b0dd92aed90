#pragma once

#include "export/ScheduleReview.h"

#include <QAbstractTableModel>
#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

namespace rendo {

// Whole yen with thousands separators ("-1,234,567") from an amount in 1/10000 yen; the
// fraction, which a written amount never has, is dropped towards zero.
QString YenText(WideCurrency amount);
// A count with thousands separators ("100,000").
QString CountText(std::size_t count);

// The review on the summary page: one row per schedule the file holds (a schedule without
// rows is not written, so it is not shown), in the file's order, then the total row. Read
// only. The kind of a row is its KindRole (0 for the total row).
class ScheduleReviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        ColForm,
        ColRows,
        ColCost,
        ColDepreciation,
        ColBookValueEnd,
        ColumnCount
    };
    static constexpr int KindRole = Qt::UserRole + 1;

    explicit ScheduleReviewModel(QObject* parent = nullptr);

    // Takes the review that is shown from now on; nothing: no rows at all.
    void SetReview(std::optional<ScheduleReview> review);
    const std::optional<ScheduleReview>& Review() const { return m_review; }
    // The kind of a row, 0 for the total row or a row outside the model.
    int KindAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::optional<ScheduleReview> m_review;
    std::vector<TScheduleTotals> m_rows; // the shown schedules, then the grand total
};

} // namespace rendo
