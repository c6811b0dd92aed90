#include "ReviewAssetsModel.h"

#include "ScheduleReviewModel.h"
#include "calendar/Wareki.h"
#include "util/Cp932.h"

#include <algorithm>
#include <numeric>

namespace rendo {
namespace {

template <class T>
int Compare(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareBy(int column, const TReviewAsset& a, const TReviewAsset& b)
{
    switch (column) {
    case ReviewAssetsModel::ColKanri:
        return a.Kanri.compare(b.Kanri);
    case ReviewAssetsModel::ColName:
        return a.Name.compare(b.Name);
    case ReviewAssetsModel::ColAccount:
        return a.Account.compare(b.Account);
    case ReviewAssetsModel::ColAcquired:
        return Compare(a.Acquired, b.Acquired);
    case ReviewAssetsModel::ColLife:
        return Compare(a.Life, b.Life);
    case ReviewAssetsModel::ColCost:
        return Compare(a.Cost, b.Cost);
    case ReviewAssetsModel::ColDepreciation:
        return Compare(a.Depreciation, b.Depreciation);
    case ReviewAssetsModel::ColBookValueEnd:
        return Compare(a.BookValueEnd, b.BookValueEnd);
    default:
        return 0;
    }
}

} // namespace

QString AcquiredText(TDateTime date)
{
    if (date == 0) {
        return QString();
    }
    const TWarekiRec w = ToWareki(date);
    if (w.Year == 0) {
        return QString();
    }
    return QStringLiteral("%1%2年%3月%4日").arg(FromCp932(w.EraName)).arg(w.Year, 2).arg(w.Month, 2).arg(w.Day, 2);
}

ReviewAssetsModel::ReviewAssetsModel(const std::vector<TReviewAsset>& assets, QObject* parent)
    : QAbstractTableModel(parent), m_assets(assets)
{
}

std::size_t ReviewAssetsModel::assetIndex(int row) const
{
    const auto at = static_cast<std::size_t>(row);
    return m_order.empty() ? at : m_order[at];
}

const TReviewAsset& ReviewAssetsModel::AssetAt(int row) const
{
    return m_assets.at(assetIndex(row));
}

int ReviewAssetsModel::FindRow(const QString& text, int after) const
{
    const int count = rowCount();
    if (text.isEmpty() || count == 0) {
        return -1;
    }
    const int start = after >= 0 && after < count ? after : -1;
    for (int step = 1; step <= count; ++step) {
        const int row = (start + step) % count;
        const TReviewAsset& asset = AssetAt(row);
        if (asset.Kanri.startsWith(text, Qt::CaseInsensitive) || asset.Name.startsWith(text, Qt::CaseInsensitive)) {
            return row;
        }
    }
    return -1;
}

QString ReviewAssetsModel::CopyText(const QList<int>& rows) const
{
    QStringList lines;
    QStringList header;
    for (int column = 0; column < ColumnCount; ++column) {
        header << headerData(column, Qt::Horizontal).toString();
    }
    lines << header.join(QChar('\t'));
    for (const int row : rows) {
        if (row < 0 || row >= rowCount()) {
            continue;
        }
        QStringList cells;
        for (int column = 0; column < ColumnCount; ++column) {
            // A tab or a line break inside a name would break the row apart.
            QString cell = text(AssetAt(row), column, true);
            cell.replace(QChar('\t'), QChar(' ')).replace(QChar('\r'), QChar(' ')).replace(QChar('\n'), QChar(' '));
            cells << cell;
        }
        lines << cells.join(QChar('\t'));
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString ReviewAssetsModel::text(const TReviewAsset& asset, int column, bool forCopy) const
{
    const auto amount = [forCopy](WideCurrency value) {
        return forCopy ? YenText(value).remove(QChar(',')) : YenText(value);
    };
    switch (column) {
    case ColKanri:
        return asset.Kanri;
    case ColName:
        return asset.Name;
    case ColAccount:
        return asset.Account;
    case ColAcquired:
        return AcquiredText(asset.Acquired);
    case ColLife:
        return QString::number(asset.Life);
    case ColCost:
        return amount(asset.Cost);
    case ColDepreciation:
        return amount(asset.Depreciation);
    case ColBookValueEnd:
        return amount(asset.BookValueEnd);
    default:
        return QString();
    }
}

int ReviewAssetsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_assets.size());
}

int ReviewAssetsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ReviewAssetsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return text(AssetAt(index.row()), index.column(), false);
    }
    if (role == Qt::TextAlignmentRole) {
        return index.column() >= ColLife ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                         : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QVariant ReviewAssetsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    static const char* const names[ColumnCount] = {"管理番号", "資産名",   "科目",       "取得年月日",
                                                   "耐用年数", "取得価額", "当期償却額", "期末帳簿価額"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(names[section]) : QVariant();
}

void ReviewAssetsModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<std::size_t> assetsBefore;
    assetsBefore.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& index : before) {
        assetsBefore.push_back(assetIndex(index.row()));
    }
    if (column < 0 || column >= ColumnCount) {
        m_order.clear();
    } else {
        m_order.resize(m_assets.size());
        std::iota(m_order.begin(), m_order.end(), std::size_t{0});
        std::stable_sort(m_order.begin(), m_order.end(), [&](std::size_t a, std::size_t b) {
            const int c = CompareBy(column, m_assets[a], m_assets[b]);
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
    }
    // Selection and the current row follow their assets.
    std::vector<int> rowOf(m_order.empty() ? 0 : m_assets.size());
    for (std::size_t row = 0; row < m_order.size(); ++row) {
        rowOf[m_order[row]] = static_cast<int>(row);
    }
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i) {
        const std::size_t asset = assetsBefore[static_cast<std::size_t>(i)];
        const int row = m_order.empty() ? static_cast<int>(asset) : rowOf[asset];
        after << index(row, before[i].column());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace rendo
