#include "DataSentakuModel.h"

#include "data/SharedSettings.h"

#include "util/Cp932.h"

#include <QBrush>
#include <QPainter>
#include <QPen>

namespace rendo {

namespace {

// The small pictures of the lock, share and cloud columns, drawn once.
QPixmap LockPicture()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.drawArc(4, 1, 8, 10, 0, 180 * 16);
    p.fillRect(3, 7, 10, 8, QColor(200, 150, 20));
    return picture;
}

QPixmap SharePicture()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 110, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(1, 5, 6, 6);
    p.drawEllipse(9, 1, 6, 6);
    p.drawEllipse(9, 9, 6, 6);
    p.setPen(QPen(QColor(40, 110, 200), 1.5));
    p.drawLine(4, 8, 12, 4);
    p.drawLine(4, 8, 12, 12);
    return picture;
}

QPixmap CloudPicture(bool shared)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(shared ? QColor(60, 140, 230) : QColor(170, 170, 170));
    p.drawEllipse(1, 6, 8, 8);
    p.drawEllipse(5, 3, 9, 9);
    p.drawRect(4, 9, 10, 5);
    return picture;
}

} // namespace

DataSentakuModel::DataSentakuModel(QObject* parent) : QAbstractTableModel(parent) {}

bool DataSentakuModel::IsFreeSlot(const TDataListRec& rec)
{
    const QString text = FromCp932(rec.EntText);
    return text.isEmpty() || text == QStringLiteral("空き領域") || text == QStringLiteral("新しい領域");
}

QString DataSentakuModel::HeaderText(int column)
{
    switch (column) {
    case ColNo:
        return QStringLiteral("No");
    case ColCode:
        return QStringLiteral("コード");
    case ColCloud:
        return QStringLiteral("ｸﾗｳﾄﾞ");
    case ColName:
        return QStringLiteral("データ名  ");
    case ColNendo:
        return QStringLiteral("会計年度");
    case ColPeriod:
        return QStringLiteral("会計期間");
    case ColFolder:
        return QStringLiteral("データフォルダ");
    case ColVersion:
        return QStringLiteral("バージョン");
    case ColLock:
        return QStringLiteral("鍵");
    case ColShare:
        return QStringLiteral("共有");
    default:
        return QString();
    }
}

void DataSentakuModel::setRows(const TDataSentakuRecArray* rows, const TDataSentakuRecDispArray& display)
{
    beginResetModel();
    m_rows = rows;
    m_display.clear();
    if (rows) {
        m_display.reserve(display.size());
        for (const std::int32_t loaded : display) {
            if (loaded < 0 || static_cast<std::size_t>(loaded) >= rows->size()) {
                continue;
            }
            const TDataSentakuRec& rec = (*rows)[static_cast<std::size_t>(loaded)];
            if (rec.Gassan > 2) {
                continue;
            }
            if (static_cast<int>(m_display.size()) >= kRowLimit) {
                break;
            }
            m_display.push_back({loaded, -1});
            for (int child = 0; child < rec.ChildCount() && static_cast<int>(m_display.size()) < kRowLimit; ++child) {
                m_display.push_back({loaded, child});
            }
        }
    }
    endResetModel();
}

void DataSentakuModel::clear()
{
    setRows(nullptr, {});
}

void DataSentakuModel::setSort(int column, bool descending)
{
    m_sortColumn = column;
    m_descending = descending;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int DataSentakuModel::ColumnWidth(int column, bool clientServer)
{
    const int cloudWidth = 0; // cloud sharing is not offered by this program
    const int sideWidth = 32;
    const int widths[ColumnCount] = {40,  70,  cloudWidth, 280 - cloudWidth - sideWidth, 80,
                                     180, 200, 90,         clientServer ? 32 : 0,        clientServer ? 0 : 32};
    return column >= 0 && column < ColumnCount ? widths[column] : 0;
}

DataSentakuModel::TColours DataSentakuModel::ColoursFor(int connectionMode, int editionKind)
{
    if (connectionMode == TConnectionMode::ClientServer) {
        return {QColor(225, 240, 255), QColor(0, 64, 128), QColor(190, 215, 245)};
    }
    if (editionKind != 0) {
        return {QColor(238, 255, 242), QColor(0, 128, 0), QColor(200, 240, 210)};
    }
    return {QColor(255, 240, 225), QColor(255, 107, 36), QColor(255, 220, 190)};
}

void DataSentakuModel::setColours(const QColor& alternate, const QColor& focus)
{
    m_alternate = alternate;
    m_focus = focus;
    if (!m_display.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    }
}

void DataSentakuModel::rowChanged(int row)
{
    if (row >= 0 && row < rowCount()) {
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
}

int DataSentakuModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_display.size());
}

int DataSentakuModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const TDataListRec* DataSentakuModel::record(int row) const
{
    if (!m_rows || row < 0 || row >= rowCount()) {
        return nullptr;
    }
    const DisplayRow& d = m_display[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(d.loaded) >= m_rows->size()) {
        return nullptr;
    }
    const TDataSentakuRec& parent = (*m_rows)[static_cast<std::size_t>(d.loaded)];
    if (d.child < 0) {
        return &parent;
    }
    if (d.child >= parent.ChildCount()) {
        return nullptr;
    }
    return &parent.Children[static_cast<std::size_t>(d.child)];
}

int DataSentakuModel::loadedIndex(int row) const
{
    return row >= 0 && row < rowCount() ? m_display[static_cast<std::size_t>(row)].loaded : -1;
}

int DataSentakuModel::childIndex(int row) const
{
    return row >= 0 && row < rowCount() ? m_display[static_cast<std::size_t>(row)].child : -1;
}

int DataSentakuModel::rowOfLoaded(int loaded) const
{
    for (std::size_t i = 0; i < m_display.size(); ++i) {
        if (m_display[i].loaded == loaded && m_display[i].child < 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QVariant DataSentakuModel::displayText(const TDataListRec& rec, int column, bool member) const
{
    const bool free = IsFreeSlot(rec);
    switch (column) {
    case ColNo:
        return member ? QString() : QString::number(rec.Rec);
    case ColCode:
        return FromCp932(rec.DataCode);
    case ColName:
        return FromCp932(rec.DispName);
    case ColNendo:
        return free ? QString() : QStringLiteral("%1 期").arg(rec.Nendo);
    case ColPeriod:
        return free ? QStringLiteral("～") : FromCp932(rec.PeriodText);
    case ColFolder: {
        QString folder = FromCp932(rec.PasName);
        if (!m_appDataFolder.isEmpty()) {
            folder.replace(m_appDataFolder, QStringLiteral("~"), Qt::CaseInsensitive);
        }
        return folder;
    }
    case ColVersion:
        return FromCp932(rec.VerText);
    default:
        return QString();
    }
}

QVariant DataSentakuModel::decoration(const TDataListRec& rec, int column) const
{
    auto* self = const_cast<DataSentakuModel*>(this);
    switch (column) {
    case ColLock:
        if (rec.DataLock == 0) {
            return {};
        }
        if (m_lock.isNull()) {
            self->m_lock = LockPicture();
        }
        return m_lock;
    case ColShare:
        if (!(rec.NetDrive == 1 && rec.KyoyuLock == 0)) {
            return {};
        }
        if (m_share.isNull()) {
            self->m_share = SharePicture();
        }
        return m_share;
    case ColCloud: {
        const int which = rec.Cloud != 0 ? 1 : 0;
        if (m_cloud[which].isNull()) {
            self->m_cloud[which] = CloudPicture(which == 1);
        }
        return m_cloud[which];
    }
    default:
        return {};
    }
}

QVariant DataSentakuModel::data(const QModelIndex& index, int role) const
{
    const TDataListRec* rec = index.isValid() ? record(index.row()) : nullptr;
    if (!rec) {
        return {};
    }
    const int column = index.column();
    const bool member = childIndex(index.row()) >= 0;
    switch (role) {
    case Qt::DisplayRole:
        return displayText(*rec, column, member);
    case Qt::DecorationRole:
        return decoration(*rec, column);
    case Qt::TextAlignmentRole:
        if (column == ColNo) {
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        }
        if (column == ColNendo || column == ColPeriod || column == ColVersion || column >= ColLock ||
            column == ColCloud) {
            return QVariant(Qt::AlignCenter);
        }
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (rec->DataStatus == 1) {
            return QBrush(Qt::red);
        }
        return QBrush(index.row() % 2 == 1 ? m_alternate : QColor(Qt::white));
    case Qt::ForegroundRole:
        // The upgrade test of update-locked data sets is not part of this program: no row
        // needs it, so no row is grey.
        return QBrush(QColor(Qt::black));
    case RecRole:
        return rec->Rec;
    case DataLockRole:
        return rec->DataLock;
    case SharedHereRole:
        return rec->NetDrive == 1 && rec->KyoyuLock == 1 ? 1 : 0;
    case VersionRole:
        return QStringLiteral("%1.%2.%3").arg(rec->VerMajor).arg(rec->VerMinor1).arg(rec->VerMinor2);
    case UpgradeLockRole:
        return 0;
    case GassanRole:
        return static_cast<int>(rec->Gassan);
    case LoadedIndexRole:
        return loadedIndex(index.row());
    case ChildIndexRole:
        return childIndex(index.row());
    case DataStatusRole:
        return static_cast<int>(rec->DataStatus);
    case CloudRole:
        return static_cast<int>(rec->Cloud);
    case ReadOnlyRole:
        return rec->ReadOnly;
    case LocalPathRole:
        return FromCp932(rec->LocalPath);
    default:
        return {};
    }
}

QVariant DataSentakuModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        QString text = HeaderText(section);
        if (section == m_sortColumn) {
            text += m_descending ? QStringLiteral("▼") : QStringLiteral("▲");
        }
        return text;
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant(Qt::AlignCenter);
    }
    return {};
}

} // namespace rendo
