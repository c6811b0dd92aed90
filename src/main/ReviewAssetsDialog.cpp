#include "ReviewAssetsDialog.h"
#include "ui_ReviewAssetsDialog.h"

#include "ReviewAssetsModel.h"
#include "ScheduleReviewModel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>

namespace rendo {

ReviewAssetsDialog::ReviewAssetsDialog(const QString& formName, const std::vector<TReviewAsset>& assets,
                                       QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ReviewAssetsDialog>())
{
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("明細表の資産 - %1").arg(formName));
    m_ui->lblSchedule->setText(QStringLiteral("%1　%2 件").arg(formName, CountText(assets.size())));
    m_ui->lblHint->setText(QStringLiteral("番号・名称の入力: 検索　Ctrl+1～8: 並べ替え　Ctrl+C: コピー　Esc: 閉じる"));
    m_model = new ReviewAssetsModel(assets, this);
    QTableView* grid = m_ui->gridAssets;
    grid->setModel(m_model);
    // Uniform rows and fixed column widths: nothing is measured per row, however many there are.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->verticalHeader()->hide();
    const int widths[ReviewAssetsModel::ColumnCount] = {90, 180, 110, 110, 60, 100, 100, 100};
    for (int column = 0; column < ReviewAssetsModel::ColumnCount; ++column) {
        grid->setColumnWidth(column, widths[column]);
    }
    grid->horizontalHeader()->setStretchLastSection(true);
    // The file's order until a header is clicked.
    grid->horizontalHeader()->setSortIndicatorClearable(true);
    grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grid->setSortingEnabled(true);
    grid->installEventFilter(this);
    if (m_model->rowCount() > 0) {
        grid->setCurrentIndex(m_model->index(0, 0));
    }
    grid->setFocus();
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);

    m_searchBox = new QLineEdit(this);
    m_searchBox->setObjectName(QStringLiteral("edtIncrementalSearch"));
    m_searchBox->setReadOnly(true);
    m_searchBox->setFocusPolicy(Qt::NoFocus);
    m_searchBox->setFixedSize(160, 20);
    m_searchBox->setStyleSheet(QStringLiteral("background: #FFFFC0; border: 1px solid #808080;"));
    m_searchBox->hide();
    m_searchTimer = new QTimer(this);
    m_searchTimer->setObjectName(QStringLiteral("IncrementalSearchTimer"));
    m_searchTimer->setSingleShot(true);
    connect(m_searchTimer, &QTimer::timeout, this, &ReviewAssetsDialog::searchNow);
}

ReviewAssetsDialog::~ReviewAssetsDialog() = default;

bool ReviewAssetsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->gridAssets && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            copySelection();
            return true;
        }
        const bool control = key->modifiers() & Qt::ControlModifier;
        if (control && key->key() >= Qt::Key_1 &&
            key->key() < Qt::Key_1 + static_cast<int>(ReviewAssetsModel::ColumnCount)) {
            sortByKey(key->key() - Qt::Key_1);
            return true;
        }
        const QString text = key->text();
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !text.isEmpty() && text.at(0).isPrint() &&
            !(text == QStringLiteral(" ") && m_searchText.isEmpty())) {
            typed(text);
            return true;
        }
    } else if (watched == m_ui->gridAssets && event->type() == QEvent::InputMethod) {
        // A name typed through the input method arrives as its committed text.
        const auto* input = static_cast<QInputMethodEvent*>(event);
        if (!input->commitString().isEmpty()) {
            typed(input->commitString());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ReviewAssetsDialog::sortByKey(int column)
{
    QHeaderView* header = m_ui->gridAssets->horizontalHeader();
    const bool again = header->sortIndicatorSection() == column && header->sortIndicatorOrder() == Qt::AscendingOrder;
    m_ui->gridAssets->sortByColumn(column, again ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void ReviewAssetsDialog::copySelection()
{
    QList<int> rows;
    for (const QModelIndex& index : m_ui->gridAssets->selectionModel()->selectedRows()) {
        rows << index.row();
    }
    if (rows.isEmpty() && m_ui->gridAssets->currentIndex().isValid()) {
        rows << m_ui->gridAssets->currentIndex().row();
    }
    std::sort(rows.begin(), rows.end());
    QApplication::clipboard()->setText(m_model->CopyText(rows));
}

void ReviewAssetsDialog::typed(const QString& text)
{
    m_searchText += text;
    m_searchBox->setText(m_searchText);
    const QRect area = m_ui->gridAssets->geometry();
    m_searchBox->move(area.left() + area.width() / 10 + 4, area.top() - 12);
    m_searchBox->show();
    m_searchBox->raise();
    // Typing on within a second goes on with the same search.
    m_searchTimer->start(1000);
}

void ReviewAssetsDialog::searchNow()
{
    const QString text = m_searchText;
    m_searchText.clear();
    m_searchBox->hide();
    QTableView* grid = m_ui->gridAssets;
    const int current = grid->currentIndex().isValid() ? grid->currentIndex().row() : -1;
    const int row = m_model->FindRow(text, current);
    if (row >= 0) {
        grid->setCurrentIndex(m_model->index(row, 0));
        grid->scrollTo(m_model->index(row, 0));
    }
}

} // namespace rendo
