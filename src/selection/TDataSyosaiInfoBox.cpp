#include "TDataSyosaiInfoBox.h"

#include "DataListTables.h"
#include "data/DataPaths.h"
#include "data/OperatorRights.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "data/TDataStatus.h"
#include "ui/DialogFont.h"
#include "util/Cp932.h"
#include "util/MessageService.h"
#include "util/ShiftJisText.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace rendo {

namespace {

const QString kNotSet = QStringLiteral("設定なし");

QString OrNotSet(const QString& text)
{
    return text.trimmed().isEmpty() ? kNotSet : text;
}

QString KindName(std::int32_t dataType, std::int32_t codeType)
{
    for (const TDataKindEntry& entry : DataKindTable()) {
        if (entry.DataType == dataType && (dataType != 2 ? true : entry.CodeType == codeType)) {
            return entry.Name;
        }
    }
    return QString();
}

} // namespace

TDataSyosaiInfoBox::TDataSyosaiInfoBox(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("データの詳細情報"));
    setFont(DialogFont());
    buildControls();
    setMinimumWidth(620);
}

QLabel* TDataSyosaiInfoBox::addValue(QFormLayout* form, const QString& caption, const char* name)
{
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A screen reader reads the value under its caption.
    label->setAccessibleName(QString(caption).remove(QChar(':')));
    label->setAccessibleDescription(QStringLiteral("この項目の内容です。マウスで選んでコピーできます。"));
    form->addRow(caption, label);
    return label;
}

void TDataSyosaiInfoBox::buildControls()
{
    auto* manage = new QGroupBox(QStringLiteral("管理情報"), this);
    auto* manageForm = new QFormLayout(manage);
    m_folder = addValue(manageForm, QStringLiteral("データフォルダ:"), "lblDataFolder");
    m_folder->setWordWrap(true);
    m_status = addValue(manageForm, QStringLiteral("データの状態:"), "lblDataStatus");
    m_statusClear = new QCheckBox(QStringLiteral("データの状態をクリアする"), manage);
    m_statusClear->setObjectName(QStringLiteral("chkStatusClear"));
    m_statusClear->setStyleSheet(QStringLiteral("color: red;"));
    m_statusClear->setAccessibleName(QStringLiteral("データの状態をクリアする"));
    m_statusClear->setAccessibleDescription(
        QStringLiteral("チェックして[OK]を押すと、データベースを検査し、正常なときに破損の印を消します。"));
    manageForm->addRow(QString(), m_statusClear);
    m_updateLockBox = new QCheckBox(QStringLiteral("禁止する"), manage);
    m_updateLockBox->setObjectName(QStringLiteral("chkUpdateLock"));
    m_updateLockBox->setAccessibleName(QStringLiteral("データの更新を禁止する"));
    m_updateLockBox->setAccessibleDescription(QStringLiteral("チェックすると、このデータを更新できなくなります。"));
    manageForm->addRow(QStringLiteral("データの更新:"), m_updateLockBox);
    m_readOnlyBox = new QCheckBox(QStringLiteral("禁止する"), manage);
    m_readOnlyBox->setObjectName(QStringLiteral("chkReadOnly"));
    m_readOnlyBox->setAccessibleName(QStringLiteral("仕訳の入力を禁止する"));
    m_readOnlyBox->setAccessibleDescription(QStringLiteral("チェックすると、このデータに仕訳を入力できなくなります。"));
    manageForm->addRow(QStringLiteral("仕訳の入力:"), m_readOnlyBox);

    auto* basic = new QGroupBox(QStringLiteral("基本情報"), this);
    auto* basicForm = new QFormLayout(basic);
    m_code = addValue(basicForm, QStringLiteral("コード:"), "lblCode");
    m_kind = addValue(basicForm, QStringLiteral("データ区分:"), "lblDataKind");
    m_company = addValue(basicForm, QStringLiteral("会社名:"), "lblCompany");
    m_kana = addValue(basicForm, QStringLiteral("フリガナ:"), "lblKana");
    m_name = new QLineEdit(basic);
    m_name->setObjectName(QStringLiteral("edtDataListName"));
    m_name->setMaxLength(20);
    m_name->setAccessibleName(QStringLiteral("データリスト名"));
    m_name->setAccessibleDescription(QStringLiteral("データリストに表示する名前を20文字以内で入力します。"));
    basicForm->addRow(QStringLiteral("データリスト名:"), m_name);
    m_year = addValue(basicForm, QStringLiteral("会計年度:"), "lblNendo");
    m_period = addValue(basicForm, QStringLiteral("会計期間:"), "lblPeriod");
    m_tanto = addValue(basicForm, QStringLiteral("担当者コード:"), "lblTanto");
    m_bumon = addValue(basicForm, QStringLiteral("部門管理:"), "lblBumon");
    m_siten = addValue(basicForm, QStringLiteral("本支店管理:"), "lblSiten");
    m_siwake = addValue(basicForm, QStringLiteral("仕訳件数:"), "lblSiwake");

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_ok->setAccessibleName(QStringLiteral("OK"));
    m_ok->setAccessibleDescription(QStringLiteral("変更した内容を保存して閉じます。"));
    m_cancel->setAccessibleName(QStringLiteral("キャンセル"));
    m_cancel->setAccessibleDescription(QStringLiteral("変更を保存せずに閉じます。"));
    connect(m_ok, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    auto* groups = new QHBoxLayout;
    groups->addWidget(manage, 1);
    groups->addWidget(basic, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
}

bool TDataSyosaiInfoBox::readInfo(const std::string& folder)
{
    InitDataInfoRec(m_info);
    const int mode = Shared().ConnectionMode;
    TDataInfomation information;
    information.setMode(mode);
    bool hasData = false;
    try {
        hasData = DM().DataFileExists(JoinDataPath(folder, Shared().CompanyDbFileName), mode);
        if (hasData) {
            information.ReadIniFile(Shared().DatabaseHost, folder, m_info);
        }
    } catch (const std::exception&) {
        // An information file or database that cannot be read counts as unreachable.
        m_info.Status = 0;
    }
    if (!hasData) {
        // A folder without its company database has nothing to show or to change.
        m_info.Status = 0;
    }
    return hasData;
}

void TDataSyosaiInfoBox::Prepare(const TDataListRec& row, const std::string& folder, int updateLock, int readOnly,
                                 const std::string& displayName, bool editAllowed)
{
    m_row = row;
    m_updateLock = updateLock;
    m_readOnly = readOnly;
    m_displayName = displayName;
    m_clearStatus = false;
    const bool hasData = readInfo(folder);
    const int status = m_info.Status;
    const bool allowedStatus =
        status == TDataStatus::Free ||
        (Shared().ConnectionMode == TConnectionMode::ClientServer && status == TDataStatus::InUse);
    const bool lockingOperator = m_info.OpCode != 0 && m_info.OpCode == Shared().OperatorCode;
    // A folder without data (status 0) has no status to clear.
    m_statusBoxShown = status != 0 && !allowedStatus && (IsUnrestrictedOperator() || lockingOperator);
    m_editAllowed = editAllowed && status != 0 && status != TDataStatus::Locked && !TrimZenkaku(row.Shougou).empty() &&
                    !m_statusBoxShown;

    // The folder, with the product's own data folder named instead of spelled out.
    QString shownFolder = FromCp932(folder).toUpper();
    const QString appData = FromCp932(Shared().AppDataFolder).toUpper();
    if (!appData.isEmpty()) {
        shownFolder.replace(appData, QStringLiteral("[%1のデータ]").arg(FromCp932(Shared().AppTitle)));
    }
    m_folder->setText(shownFolder);
    m_status->setText(DataStatusName(status));
    m_statusClear->setVisible(m_statusBoxShown);
    m_statusClear->setChecked(false);
    m_updateLockBox->setChecked(updateLock != 0);
    m_readOnlyBox->setChecked(readOnly != 0);
    m_updateLockBox->setEnabled(m_editAllowed);
    const bool journalSwitch = row.VerMajor >= 12;
    m_readOnlyBox->setEnabled(m_editAllowed && journalSwitch);
    showBasicValues(row, displayName, status == TDataStatus::Locked, hasData);

    // A damaged data set offers OK only to clear its mark, which the owner takes back once the
    // database validates.
    const bool okShown =
        status != 0 && (status == TDataStatus::Damaged ? m_statusBoxShown : m_editAllowed || m_statusBoxShown);
    m_ok->setVisible(okShown);
    m_ok->setDefault(okShown);
    m_cancel->setText(okShown ? QStringLiteral("キャンセル") : QStringLiteral("閉じる"));
    m_cancel->setDefault(!okShown);
}

void TDataSyosaiInfoBox::showBasicValues(const TDataListRec& row, const std::string& displayName, bool locked,
                                         bool hasData)
{
    m_code->setText(OrNotSet(FromCp932(row.DataCode)));
    m_kind->setText(OrNotSet(KindName(row.DataType, row.CodeType)));
    m_company->setText(OrNotSet(FromCp932(row.Shougou)));
    m_kana->setText(locked ? QStringLiteral("-") : OrNotSet(FromCp932(m_info.Kana)));
    const std::string name = TrimZenkaku(displayName).empty() ? row.Shougou : displayName;
    m_name->setText(FromCp932(name));
    m_name->setReadOnly(!m_editAllowed);
    m_year->setText(row.Nendo != 0 && !TrimZenkaku(row.Shougou).empty() ? QStringLiteral("%1期").arg(row.Nendo)
                                                                        : kNotSet);
    m_period->setText(OrNotSet(FromCp932(row.PeriodText)));
    m_tanto->setText(row.Tantou != 0 ? QString::number(row.Tantou) : kNotSet);
    if (locked) {
        m_bumon->setText(QStringLiteral("-"));
        m_siten->setText(QStringLiteral("-"));
        m_siwake->setText(QStringLiteral("-件"));
        return;
    }
    if (m_info.Bumon == 1) {
        m_bumon->setText(QStringLiteral("損益のみに%1部門設定").arg(m_info.BumonCnt));
    } else if (m_info.Bumon == 2) {
        m_bumon->setText(QStringLiteral("全科目に%1部門設定").arg(m_info.BumonCnt));
    } else {
        m_bumon->setText(kNotSet);
    }
    m_siten->setText(m_info.Siten != 0 ? QStringLiteral("%1支店設定").arg(m_info.SitenCnt) : kNotSet);
    m_siwake->setText(hasData ? QStringLiteral("%1件").arg(m_info.Siwake) : kNotSet);
}

int TDataSyosaiInfoBox::Execute(const TDataListRec& row, const std::string& folder, int updateLock, int readOnly,
                                const std::string& displayName, bool editAllowed)
{
    Prepare(row, folder, updateLock, readOnly, displayName, editAllowed);
    return exec();
}

void TDataSyosaiInfoBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_editAllowed) {
        m_name->setFocus();
    } else {
        m_cancel->setFocus();
    }
}

void TDataSyosaiInfoBox::okClicked()
{
    if (!m_ok->isVisible()) {
        return;
    }
    if (m_editAllowed && m_name->text().trimmed().isEmpty()) {
        const int answer =
            ShowMessage(MessageKind::Confirmation,
                        QStringLiteral("データリスト名が入力されていません。会社名を設定しますか？"), mbOK | mbCancel);
        if (answer == mrOk) {
            m_name->setText(FromCp932(m_row.Shougou));
        }
        m_name->setFocus();
        return;
    }
    if (m_editAllowed) {
        m_displayName = ToCp932(m_name->text());
        m_updateLock = m_updateLockBox->isChecked() ? 1 : 0;
        m_readOnly = m_readOnlyBox->isChecked() ? 1 : 0;
    }
    m_clearStatus = m_statusBoxShown && m_statusClear->isChecked();
    done(mrOk);
}

} // namespace rendo
