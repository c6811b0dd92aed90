#include "TDataSentakuBox.h"

#include "DataFolderChecks.h"
#include "DataListFilter.h"
#include "DataListSort.h"
#include "DataListTables.h"
#include "DataSentakuModel.h"
#include "DataSentakuRows.h"
#include "TDataDetailsWriteBack.h"
#include "TDataListGrid.h"
#include "TDataListKensakuBox.h"
#include "TDataListRefresher.h"
#include "TDataLockToggle.h"
#include "TDataPlaceChoice.h"
#include "TDataSentakuParams.h"
#include "TDataSyosaiInfoBox.h"
#include "THintLine.h"
#include "TIncrementalSearch.h"
#include "data/SharedSettings.h"
#include "data/SysDef.h"
#include "ui/DialogFont.h"
#include "ui/SyoriRegistry.h"
#include "ui/TxAnimeProgressDialog.h"
#include "ui_TDataSentakuBox.h"
#include "util/MessageService.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace rendo {

TDataSentakuBox::TDataSentakuBox(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::TDataSentakuBox>())
{
    try {
        setFont(DialogFont());
        m_model = new DataSentakuModel(this);
        m_loaded = std::make_unique<DataSentakuRows>(*m_model, Shared().ConnectionMode);
        m_searchBox = new TDataListKensakuBox(this);
        m_searchBox->setListType(0);
        buildForm();
        m_initialised = true;
    } catch (const std::exception&) {
        m_initialised = false;
    }
}

TDataSentakuBox::~TDataSentakuBox() = default;

QTableView* TDataSentakuBox::grid() const
{
    return m_ui->DataListGrid;
}

void TDataSentakuBox::buildForm()
{
    m_ui->setupUi(this);
    const bool clientServer = Shared().ConnectionMode == TConnectionMode::ClientServer;
    setWindowTitle(clientServer ? QStringLiteral("データ選択（サーバー）") : QStringLiteral("データ選択"));

    // The search is not offered for picking data for another program; shared transfer and the
    // cloud are kept by the accounting product itself.
    m_ui->btnCloud->setVisible(false);
    m_ui->btnShareGet->setVisible(!clientServer);
    m_ui->btnSharePut->setVisible(!clientServer);
    m_ui->chkAutoShare->setVisible(!clientServer);
    m_ui->pnlDataPlace->setVisible(clientServer);
    if (clientServer) {
        // The cloud button takes the place of the hidden share button.
        m_ui->topLayout->removeWidget(m_ui->btnCloud);
        m_ui->topLayout->insertWidget(m_ui->topLayout->indexOf(m_ui->btnShareGet), m_ui->btnCloud);
    }
    connect(m_ui->btnInfo, &QPushButton::clicked, this, [this] { InfoPressed(); });
    connect(m_ui->btnRefresh, &QPushButton::clicked, this, [this] { RefreshPressed(); });
    connect(m_ui->btnEsc, &QPushButton::clicked, this, [this] { CancelPressed(); });
    connect(m_ui->btnF12, &QPushButton::clicked, this, [this] { SelectCurrentRow(); });

    setUpGrid(clientServer);

    m_incremental =
        new TIncrementalSearch(m_ui->DataListGrid, this, [this](int row) { m_grid->SetCurrentRow(row, false); });

    m_hint = new THintLine(this, m_ui->HintMemo);
    if (clientServer) {
        connectPlaceChoice();
    }
    updateFunctionButtons();
}

void TDataSentakuBox::setUpGrid(bool clientServer)
{
    m_grid = new TDataListGrid(m_ui->DataListGrid, m_model, clientServer);
    m_ui->DataListGrid->installEventFilter(this);
    m_refresher = std::make_unique<TDataListRefresher>(
        *m_loaded, *m_grid,
        [this](int currentLoaded) {
            load();
            fill(currentLoaded);
        },
        clientServer);
    connect(m_grid, &TDataListGrid::HeaderClicked, this, &TDataSentakuBox::SortByHeader);
    connect(m_grid, &TDataListGrid::LockClicked, this, &TDataSentakuBox::LockColumnClicked);
    connect(m_grid, &TDataListGrid::RowActivated, this, [this] { SelectCurrentRow(); });
}

void TDataSentakuBox::connectPlaceChoice()
{
    const auto choosing = [this] { updateFunctionButtons(); };
    const auto changed = [this](bool boxLeft) {
        if (boxLeft) {
            updateFunctionButtons();
        }
        load();
        fill();
        if (boxLeft) {
            m_ui->DataListGrid->setFocus();
        }
    };
    m_places = new TDataPlaceChoice(m_ui->cmbDataPlace, m_ui->btnDataPlace, m_ui->DataListGrid,
                                    Shared().CurrentDataPlace, choosing, changed);
}

int TDataSentakuBox::dataPlace() const
{
    return m_places ? m_places->Place() : 0;
}

bool TDataSentakuBox::gridUsable() const
{
    return m_ui->DataListGrid->isEnabled() && m_ui->pnlFunctionKeys->isEnabled();
}

void TDataSentakuBox::updateFunctionButtons()
{
    const bool active = gridUsable();
    m_ui->btnF12->setText(active ? QStringLiteral("F12:選択") : QStringLiteral("F12:"));
}

void TDataSentakuBox::SetParams(const QStringList& lines)
{
    m_parameterList = lines;
    m_launchConditions = TDataKensakuRec{};
    m_launchConditions.OPCODE = Shared().OperatorCode;
    const TDataSentakuParams params = TDataSentakuParams::Parse(lines, Shared().OperatorCode);
    m_launchConditions = params.Conditions;
    if (params.ProcessKind) {
        m_processKind = *params.ProcessKind;
    }
    if (params.FormStyle) {
        m_formStyle = *params.FormStyle;
        setWindowFlag(Qt::WindowStaysOnTopHint, m_formStyle < 0 || m_formStyle > 2);
    }
}

void TDataSentakuBox::showInitialisationFailure()
{
    ShowMessage(MessageKind::Error,
                QStringLiteral("%1画面の初期化に失敗しました。\r処理を終了します。").arg(windowTitle()), mbYes);
}

int TDataSentakuBox::Kidou(bool modal)
{
    if (!modal) {
        show();
        return 1;
    }
    if (!m_initialised) {
        showInitialisationFailure();
        return -1;
    }
    PrepareOpening();
    return exec();
}

bool TDataSentakuBox::PrepareOpening()
{
    if (!m_initialised) {
        return false;
    }
    m_closing = false;
    m_cancelPressed = false;
    if (m_processKind == 3) {
        m_ui->btnCloud->setVisible(false);
    }
    if (m_places) {
        m_places->Prepare(Shared().CurrentDataPlace);
    }

    m_searchBox->SelectRecord(m_searchConditions);
    if (m_launchConditions.JYOKENUSE == 1) {
        // The caller's conditions, in the operator's sort.
        m_launchConditions.SORTCOL = m_searchConditions.SORTCOL;
        m_launchConditions.SORTTYPE = m_searchConditions.SORTTYPE;
    }
    m_activeConditions = ConditionsInForce(m_searchConditions, m_launchConditions);
    m_sort = {m_activeConditions.SORTCOL, m_activeConditions.SORTTYPE != 0};
    m_model->setSort(m_sort.Column, m_sort.Descending);

    load();
    if (m_loaded->Rows().empty()) {
        m_model->clear();
        return true;
    }
    fill();
    {
        const QSignalBlocker blocker(m_ui->chkAutoShare);
        m_ui->chkAutoShare->setChecked(Shared().AutoSharedTransfer);
    }
    m_previousDataPath = Shared().CurrentDataPath;
    return true;
}

void TDataSentakuBox::load()
{
    m_loaded->Load(dataPlace(), m_sort.Column, m_sort.Descending, m_activeConditions);
}

void TDataSentakuBox::fill(int currentLoaded)
{
    m_grid->SetCurrentRow(m_loaded->Show(m_sort.Column, m_sort.Descending, currentLoaded), false);
}

void TDataSentakuBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_initialised) {
        showInitialisationFailure();
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    // The launcher shows the hourglass until the process returns; the dialog waits for the user.
    if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor) {
        QApplication::changeOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    m_ui->DataListGrid->viewport()->update();
    m_grid->ShowPath(Shared().CurrentDataPath);
    m_ui->DataListGrid->setFocus();
    m_hint->Show(m_ui->DataListGrid);
}

void TDataSentakuBox::SortByHeader(int column)
{
    if (m_grid->CurrentRow() < 0 || !IsSortColumn(column)) {
        return;
    }
    m_sort = SortAfterClick(m_sort, column);
    load();
    fill();
}

DataSelectionFlow TDataSentakuBox::flow() const
{
    return DataSelectionFlow(TDataSession::Current(), m_processKind, Shared().AutoSharedTransfer);
}

void TDataSentakuBox::applyPaths(const TSelectionPaths& paths)
{
    Shared().CurrentDataPath = paths.CurrentDataPath;
    Shared().RegisteredDataPath = paths.RegisteredDataPath;
}

void TDataSentakuBox::SelectCurrentRow()
{
    const int row = m_grid->CurrentRow();
    const DataSelectionFlow selection = flow();
    TRowChoice choice = selection.ChooseRow(gridUsable() && row >= 0 ? m_model->record(row) : nullptr);
    switch (choice.Outcome) {
    case TRowOutcome::Nothing:
        return;
    case TRowOutcome::StoredOnServer:
        ShowMessage(
            MessageKind::Information,
            QStringLiteral("このデータは共有サーバーに保管されています。\r共有取得を実行してから選択して下さい。"));
        return;
    case TRowOutcome::NeedsCreation:
        if (!createData(selection, choice, m_model->record(row)->Rec)) {
            return;
        }
        break;
    case TRowOutcome::Chosen:
        break;
    case TRowOutcome::Damaged:
        m_loaded->MarkDamaged(row);
        [[fallthrough]];
    case TRowOutcome::Refused:
        DataListRefreshRow(row);
        m_grid->SetCurrentRow(row, false);
        return;
    }
    applyPaths(choice.Paths);
    done(mrOk);
}

bool TDataSentakuBox::createData(const DataSelectionFlow& selection, TRowChoice& choice, std::int32_t rec)
{
    const int answer = ShowMessage(
        MessageKind::Confirmation,
        QStringLiteral("選択したパスにはデータが存在しません。\r新規にデータを作成しますか？"), mbYes | mbNo);
    if (answer != mrYes) {
        return false;
    }
    const QString parameters = selection.BeginCreation(choice, rec, static_cast<quintptr>(winId()));
    // Through the launcher the main window installed, as every framework unit starts a process.
    const int started = StartSyori(QStringLiteral("QmKihonWiz"), 1, parameters);
    choice = selection.CreationFinished(choice, started == mrOk);
    return choice.Outcome == TRowOutcome::Chosen;
}

void TDataSentakuBox::CancelPressed()
{
    if (!m_ui->pnlFunctionKeys->isEnabled()) {
        return;
    }
    m_cancelPressed = true;
    done(mrCancel);
}

void TDataSentakuBox::done(int result)
{
    if (!m_initialised) {
        QDialog::done(mrCancel);
        return;
    }
    if (!m_closing) {
        m_closing = true;
        m_incremental->Stop();
        if (result != mrOk) {
            result = mrCancel;
            const TCancelFallback fallback = flow().CancelFallback(m_previousDataPath);
            if (fallback.Outcome == TCancelOutcome::KeepPrevious) {
                applyPaths(fallback.Paths);
            } else if (fallback.Outcome == TCancelOutcome::PreviousDeleted) {
                ShowMessage(MessageKind::Information, QStringLiteral("前回、選択したデータは削除されています。\r"));
            }
        }
        closingStore();
    }
    QDialog::done(result);
}

void TDataSentakuBox::closingStore()
{
    m_activeConditions.SORTCOL = m_sort.Column < 0 ? 0 : m_sort.Column;
    m_activeConditions.SORTTYPE = m_sort.Descending ? 1 : 0;
    m_activeConditions.OPCODE = Shared().OperatorCode;
    m_activeConditions.LISTTYPE = 0;
    m_searchBox->UpdateRecordSortField(m_activeConditions);
    Shared().CurrentDataPlace = Shared().ConnectionMode == TConnectionMode::ClientServer ? dataPlace() : 0;
    fnPutSysDef();
}

void TDataSentakuBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        CancelPressed();
    } else if (key == Qt::Key_F12) {
        SelectCurrentRow();
    } else if (key < Qt::Key_F1 || key > Qt::Key_F8) {
        QDialog::keyPressEvent(event);
        return;
    }
    // F1 to F8: their buttons are inactive for picking data.
    event->accept();
}

bool TDataSentakuBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_ui->DataListGrid || event->type() != QEvent::KeyPress) {
        return QDialog::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const int code = key->key();
    if (code == Qt::Key_Escape || code == Qt::Key_F12 || (code >= Qt::Key_F1 && code <= Qt::Key_F8)) {
        keyPressEvent(key);
        return true;
    }
    if (code == Qt::Key_Return || code == Qt::Key_Enter) {
        if (m_model->rowCount() > 0 && m_grid->CurrentRow() >= 0) {
            SelectCurrentRow();
        }
        return true;
    }
    return m_model->rowCount() > 0 && m_incremental->KeyTyped(*key);
}

void TDataSentakuBox::RefreshPressed()
{
    if (!m_ui->DataListGrid->isEnabled()) {
        ShowDataListNotResponding();
        return;
    }
    const int answer = ShowMessage(MessageKind::Confirmation,
                                   QStringLiteral("データリストの更新を行います。\rよろしいですか？"), mbYes | mbNo);
    if (answer != mrYes) {
        return;
    }
    TxAnimeProgressDialog progress;
    progress.SetCaption(QStringLiteral("更新中"));
    progress.SetInfoLabel(QStringLiteral("データリストの更新中…"));
    progress.SetAviFile(QString::fromStdString(ProgressClipFile()));
    progress.SetCancelBtnShow(true);
    progress.Show(this);
    DataListRefreshAll(&progress);
    progress.Close();
    show();
    activateWindow();
    m_ui->DataListGrid->setFocus();
}

void TDataSentakuBox::DataListRefreshAll(TxAnimeProgressDialog* progress)
{
    m_refresher->All(progress);
}

int TDataSentakuBox::DataListRefreshRow(int row)
{
    return m_refresher->Row(row);
}

void TDataSentakuBox::InfoPressed()
{
    if (!m_ui->DataListGrid->isEnabled()) {
        ShowDataListNotResponding();
        return;
    }
    int row = m_grid->CurrentRow();
    if (!m_loaded->DataSetOf(row)) {
        return;
    }
    const std::string folder = m_loaded->Record(row)->LocalPath;
    TDataDetailsWriteBack writeBack(m_loaded->List(), TDataSession::Current());
    if (writeBack.FindsDamage(*m_loaded->Record(row))) {
        m_loaded->MarkDamaged(row);
        DataListRefreshRow(row);
        // The refresh may have rebuilt the members or emptied the slot: the row is looked up again,
        // and a data set that is gone from the grid has no details to show.
        row = m_grid->CurrentRow();
    }
    TDataSentakuRec* parent = m_loaded->DataSetOf(row);
    TDataListRec* found = m_loaded->Record(row);
    if (!parent || !found || found->LocalPath != folder) {
        m_ui->DataListGrid->setFocus();
        return;
    }
    const int child = m_model->childIndex(row);
    TDataListRec& rec = *found;
    TDataSyosaiInfoBox details(this);
    // The folder is read as it is spelled (paths are case-sensitive here); the dialog shows it
    // in capitals.
    if (details.Execute(rec, folder, rec.UpdateLock, rec.ReadOnly, rec.EntText,
                        TDataDetailsWriteBack::EditAllowed(rec)) != mrOk) {
        m_ui->DataListGrid->setFocus();
        return;
    }
    const TDataDetailsAnswer answer{details.DisplayName(), details.UpdateLock(), details.ReadOnly(),
                                    details.ClearStatus(), details.Rebuilt(),    details.Info()};
    if (writeBack.Apply(*parent, child, folder, answer)) {
        DataListRefreshRow(row);
    }
    m_model->rowChanged(row);
    m_ui->DataListGrid->setFocus();
}

void TDataSentakuBox::LockColumnClicked(int row)
{
    TDataListRec* rec = m_loaded->Record(row);
    if (!rec || !m_ui->DataListGrid->isEnabled()) {
        return;
    }
    TDataLockToggle lock(m_loaded->List(), TDataSession::Current());
    const TLockResult result = lock.Toggle(*rec);
    switch (result.Outcome) {
    case TLockOutcome::Nothing:
        return;
    case TLockOutcome::RefusedStatus:
        ShowDataStateBox(QStringLiteral("選択データの状態"), rec->LocalPath, result.Info,
                         QStringLiteral("このデータは%1のため処理が行えません。").arg(DataStatusName(result.Status)));
        return;
    case TLockOutcome::RefusedOtherOperator:
        ShowDataStateBox(QStringLiteral("ロックデータの状態"), rec->LocalPath, result.Info,
                         QStringLiteral("このデータは違うオペレータによりロックされているため解除は行えません。"));
        return;
    case TLockOutcome::Locked:
    case TLockOutcome::Unlocked:
        m_model->rowChanged(row);
        return;
    }
}

void RegisterDataSentakuBox()
{
    RegisterSyoriClass(
        TDataSentakuBox::staticMetaObject, [] { return new TDataSentakuBox(); }, QStringLiteral("QmDataSenkaku"));
}

} // namespace rendo
