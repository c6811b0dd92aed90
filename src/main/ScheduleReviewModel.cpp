#include "ScheduleReviewModel.h"

#include "export/ScheduleLayouts.h"

#include <QFont>
#include <algorithm>

namespace rendo {

namespace {

__extension__ typedef unsigned __int128 Magnitude;

QString GroupedDigits(Magnitude value)
{
    QString digits;
    int count = 0;
    do {
        if (count > 0 && count % 3 == 0) {
            digits.prepend(QChar(','));
        }
        digits.prepend(QChar('0' + static_cast<int>(value % 10u)));
        value /= 10u;
        ++count;
    } while (value != 0u);
    return digits;
}

} // namespace

QString YenText(WideCurrency amount)
{
    return GroupedYenText(amount);
}

QString CountText(std::size_t count)
{
    return GroupedDigits(count);
}

ScheduleReviewModel::ScheduleReviewModel(QObject* parent) : QAbstractTableModel(parent) {}

void ScheduleReviewModel::SetReview(std::optional<ScheduleReview> review)
{
    beginResetModel();
    m_review = std::move(review);
    m_rows.clear();
    if (m_review) {
        for (int kind = 1; kind <= kScheduleKindCount; ++kind) {
            if (m_review->Totals(kind).Rows > 0) {
                m_rows.push_back(m_review->Totals(kind));
            }
        }
        m_rows.push_back(m_review->GrandTotal());
    }
    endResetModel();
}

int ScheduleReviewModel::KindAt(int row) const
{
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<std::size_t>(row)].Kind : 0;
}

int ScheduleReviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ScheduleReviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ScheduleReviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size())) {
        return {};
    }
    const TScheduleTotals& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColForm:
            return row.Kind == 0 ? QStringLiteral("合計") : ScheduleReview::FormName(row.Kind);
        case ColRows:
            return CountText(row.Rows);
        case ColCost:
            return YenText(row.Cost);
        case ColDepreciation:
            return YenText(row.Depreciation);
        case ColBookValueEnd:
            return YenText(row.BookValueEnd);
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        return index.column() == ColForm ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                         : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
        if (row.Kind == 0) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case KindRole:
        return row.Kind;
    default:
        return {};
    }
}

QVariant ScheduleReviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case ColForm:
        return QStringLiteral("明細表");
    case ColRows:
        return QStringLiteral("件数");
    case ColCost:
        return QStringLiteral("取得価額");
    case ColDepreciation:
        return QStringLiteral("当期償却額");
    case ColBookValueEnd:
        return QStringLiteral("期末帳簿価額");
    default:
        return {};
    }
}

} // namespace rendo
