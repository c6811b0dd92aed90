#include "TDataPlaceBox.h"
#include "ui_TDataPlaceBox.h"

#include "data/SharedSettings.h"
#include "ui/DialogFont.h"
#include "ui/RowGridKeys.h"
#include "util/Cp932.h"
#include "util/DpiScale.h"
#include "util/MessageService.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QShortcut>

namespace rendo {

namespace {

int Scaled(int value)
{
    return ScaleToDpi(value, ScreenDpi(), 96);
}

} // namespace

// The grid's rows: every place of the list in display order, numbered from 1.
class TDataPlaceBox::PlaceModel : public QAbstractTableModel
{
public:
    PlaceModel(const TDataPlaceList& list, QObject* parent) : QAbstractTableModel(parent), m_list(list) {}

    void Refresh()
    {
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_list.Places().size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount()) {
            return {};
        }
        const TDataPlaceRec& place = m_list.Places()[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole) {
            switch (index.column()) {
            case 0:
                return index.row() + 1;
            case 1:
                return FromCp932(place.NAME);
            default:
                return FromCp932(place.PATH);
            }
        }
        if (role == Qt::TextAlignmentRole && index.column() == 0) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
            return {};
        }
        switch (section) {
        case 0:
            return QStringLiteral("No");
        case 1:
            return QStringLiteral("名称");
        default:
            return QStringLiteral("フォルダパス");
        }
    }

private:
    const TDataPlaceList& m_list;
};

TDataPlaceBox::TDataPlaceBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::TDataPlaceBox>()), m_editor(std::make_unique<TDataPlaceEditor>()),
      m_model(new PlaceModel(m_editor->Places(), this))
{
    setFont(DialogFont());
    m_ui->setupUi(this);
    SetUpGrid();
    ConnectButtons();

    m_editor->Load();
    m_model->Refresh();
    connect(m_ui->grdPlaces->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { UpdateButtons(); });
    const int current = Places().PlaceIndexOf(Shared().CurrentDataPlace);
    SelectRow(current >= 0 ? current : 0);
    UpdateButtons();
    m_ui->grdPlaces->setFocus();
}

TDataPlaceBox::~TDataPlaceBox() = default;

// The sizes of a 96-dpi screen, scaled to this one. The folder column elides on the left: a
// long folder keeps its distinguishing end in view.
void TDataPlaceBox::SetUpGrid()
{
    QTableView* grid = m_ui->grdPlaces;
    grid->setModel(m_model);
    RowGridKeys::Install(grid);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + Scaled(6));
    grid->setColumnWidth(0, Scaled(40));
    grid->setColumnWidth(1, Scaled(230));
    grid->setColumnWidth(2, Scaled(230));
    grid->setMinimumWidth(Scaled(40 + 230 + 230) + grid->verticalScrollBar()->sizeHint().width() + Scaled(6));
    grid->setMinimumHeight(Scaled(320));
    m_ui->moveSpacing->changeSize(0, Scaled(16), QSizePolicy::Minimum, QSizePolicy::Fixed);
    for (QPushButton* button :
         {m_ui->btnNew, m_ui->btnRename, m_ui->btnDelete, m_ui->btnUp, m_ui->btnDown, m_ui->btnClose}) {
        button->setMinimumWidth(Scaled(100));
    }
}

void TDataPlaceBox::ConnectButtons()
{
    const auto current = [this] { return CurrentRow(); };
    connect(m_ui->btnNew, &QPushButton::clicked, this, [this, current] { Refresh(m_editor->NewPlace(current())); });
    connect(m_ui->btnRename, &QPushButton::clicked, this,
            [this, current] { Refresh(m_editor->RenamePlace(current())); });
    connect(m_ui->btnDelete, &QPushButton::clicked, this,
            [this, current] { Refresh(m_editor->DeletePlace(current())); });
    connect(m_ui->btnUp, &QPushButton::clicked, this, [this, current] { Refresh(m_editor->MovePlace(current(), -1)); });
    connect(m_ui->btnDown, &QPushButton::clicked, this,
            [this, current] { Refresh(m_editor->MovePlace(current(), 1)); });
    connect(m_ui->btnClose, &QPushButton::clicked, this, [this] { done(1); });

    // The function keys act at once, like a click, whatever has the focus.
    const auto functionKey = [this](Qt::Key key, QPushButton* button) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled()) {
                button->click();
            }
        });
    };
    functionKey(Qt::Key_F2, m_ui->btnNew);
    functionKey(Qt::Key_F3, m_ui->btnRename);
    functionKey(Qt::Key_F5, m_ui->btnDelete);
}

int TDataPlaceBox::CurrentRow() const
{
    const QModelIndex index = m_ui->grdPlaces->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void TDataPlaceBox::reject()
{
    // Esc and the close box end the dialog as "閉じる" does: nothing is left to cancel.
    done(1);
}

void TDataPlaceBox::Refresh(std::optional<std::int32_t> rec)
{
    if (!rec) {
        return;
    }
    m_model->Refresh();
    const int row = Places().PlaceIndexOf(*rec);
    SelectRow(row >= 0 ? row : 0);
    UpdateButtons();
}

void TDataPlaceBox::SelectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    m_ui->grdPlaces->selectionModel()->setCurrentIndex(index,
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_ui->grdPlaces->scrollTo(index);
}

void TDataPlaceBox::UpdateButtons()
{
    const TDataPlaceEditor::Actions actions = m_editor->ActionsAt(CurrentRow());
    m_ui->btnNew->setEnabled(actions.newPlace);
    m_ui->btnRename->setEnabled(actions.rename);
    m_ui->btnDelete->setEnabled(actions.remove);
    m_ui->btnUp->setEnabled(actions.up);
    m_ui->btnDown->setEnabled(actions.down);
}

int TDataPlaceBox::Execute(QWidget* owner)
{
    TDataPlaceBox box(owner);
    if (!box.Loaded()) {
        return mrCancel;
    }
    return box.exec();
}

} // namespace rendo
