#include "TServerSentakuBox.h"
#include "ui_TServerSentakuBox.h"

#include "ui/DialogFont.h"
#include "ui/RowGridKeys.h"
#include "util/Cp932.h"
#include "util/DpiScale.h"

#include <QHeaderView>

namespace rendo {

namespace {

int Scaled(int value)
{
    return ScaleToDpi(value, ScreenDpi(), 96);
}

QTableWidgetItem* Cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

TServerSentakuBox::TServerSentakuBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::TServerSentakuBox>())
{
    setFont(DialogFont());
    m_ui->setupUi(this);
    m_loaded = m_list.Load();
    FillGrid();

    QPushButton* ok = m_ui->btnOK;
    ok->setEnabled(!Rows().empty());
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->grdServerData, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
    connect(m_ui->grdServerData, &QTableWidget::currentCellChanged, this,
            [this, ok] { ok->setEnabled(m_ui->grdServerData->currentRow() >= 0 && !Rows().empty()); });
    m_ui->grdServerData->setFocus();
}

TServerSentakuBox::~TServerSentakuBox() = default;

// One row per data set, in the widths of a 96-dpi screen scaled to this one.
void TServerSentakuBox::FillGrid()
{
    QTableWidget* grid = m_ui->grdServerData;
    RowGridKeys::Install(grid);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + Scaled(6));
    const std::vector<TServerDataRec>& rows = Rows();
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const TServerDataRec& row = rows[static_cast<std::size_t>(i)];
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        grid->setItem(i, 0, Cell(FromCp932(row.DriveLetter), Qt::AlignCenter));
        grid->setItem(i, 1, Cell(QString::number(row.Rec), right));
        grid->setItem(i, 2, Cell(FromCp932(row.EntText)));
        grid->setItem(i, 3, Cell(FromCp932(row.Shougou)));
        grid->setItem(i, 4, Cell(QString::number(row.Nendo), right));
    }
    const int widths[] = {60, 50, 180, 200, 50};
    for (int column = 0; column < 5; ++column) {
        grid->setColumnWidth(column, Scaled(widths[column]));
    }
    grid->setMinimumSize(Scaled(560), Scaled(260));
    if (!rows.empty()) {
        grid->selectRow(0);
    }
}

std::optional<TServerDataRec> TServerSentakuBox::Chosen() const
{
    const int row = m_ui->grdServerData->currentRow();
    if (row < 0 || row >= static_cast<int>(Rows().size())) {
        return std::nullopt;
    }
    return Rows()[static_cast<std::size_t>(row)];
}

std::optional<TServerDataRec> TServerSentakuBox::Execute(QWidget* owner)
{
    TServerSentakuBox box(owner);
    if (!box.Loaded() || box.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return box.Chosen();
}

} // namespace rendo
