#include "TDataListKensakuBox.h"

#include "DataListSort.h"
#include "DataListTables.h"
#include "data/DbErrorLog.h"
#include "data/SharedSettings.h"
#include "data/TDM.h"
#include "data/TSeihinVersionList.h"
#include "data/TUserList.h"
#include "data/firebird/FbError.h"
#include "data/firebird/FbStatement.h"
#include "data/firebird/FbTransaction.h"
#include "shell/TAppInfoRec.h"
#include "ui/DialogFont.h"
#include "util/Cp932.h"
#include "util/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace rendo {

namespace {

const QString kReadFailed = QStringLiteral("検索条件レコードの参照に失敗しました。");
const QString kUpdateFailed = QStringLiteral("検索条件レコードの更新に失敗しました。");
const QString kNone = QStringLiteral("選択なし");

void BindKey(FbStatement& statement, const TDataKensakuRec& rec)
{
    statement.param("OPCODE").setInteger(rec.OPCODE);
    statement.param("LISTTYPE").setInteger(rec.LISTTYPE);
}

void BindConditions(FbStatement& statement, const TDataKensakuRec& rec)
{
    statement.param("JYOKENUSE").setInteger(rec.JYOKENUSE);
    statement.param("DATATYPE").setInteger(rec.DATATYPE);
    statement.param("CODETYPE").setInteger(rec.CODETYPE);
    statement.param("DATACODE").setText(rec.DATACODE);
    statement.param("DATANAME").setText(rec.DATANAME);
    statement.param("TANTO").setInteger(rec.TANTO);
    statement.param("DATAVER").setText(rec.DATAVER);
    statement.param("SEIHINNAME").setText(rec.SEIHINNAME);
    statement.param("SORTCOL").setInteger(SortColumnToCode(rec.SORTCOL));
    statement.param("SORTTYPE").setInteger(rec.SORTTYPE);
}

// The combo index of a stored data kind; 0 ("選択なし") for anything not offered.
int KindIndexOf(std::int32_t dataType, std::int32_t codeType)
{
    if (dataType == 1) {
        return 1;
    }
    if (dataType == 3) {
        return 4;
    }
    const auto table = DataKindTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (dataType == 2 && table[i].DataType == 2 && table[i].CodeType == codeType) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

} // namespace

TDataListKensakuBox::TDataListKensakuBox(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("検索条件の設定"));
    setFont(DialogFont());
    try {
        m_transaction = std::make_unique<FbTransaction>(DM().IBDatabaseDEF);
        m_query = std::make_unique<FbStatement>(DM().IBDatabaseDEF, *m_transaction);
        buildControls();
        m_initialised = true;
    } catch (const std::exception&) {
        m_initialised = false;
    }
}

TDataListKensakuBox::~TDataListKensakuBox()
{
    // The statement goes before its transaction.
    m_query.reset();
    m_transaction.reset();
}

void TDataListKensakuBox::buildControls()
{
    auto* form = new QFormLayout;
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("edtCode"));
    m_code->setMaxLength(8);
    // Codes are typed without the input method.
    m_code->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
    m_code->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_code->setAccessibleName(QStringLiteral("コード"));
    m_code->setAccessibleDescription(QStringLiteral("検索するデータのコードを8桁以内で入力します。"));
    form->addRow(QStringLiteral("コード:"), m_code);

    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("cmbDataKind"));
    m_kind->addItem(kNone);
    for (const TDataKindEntry& entry : DataKindTable()) {
        m_kind->addItem(entry.Name);
    }
    m_kind->setAccessibleName(QStringLiteral("データ区分"));
    m_kind->setAccessibleDescription(QStringLiteral("検索するデータの区分を選びます。"));
    form->addRow(QStringLiteral("データ区分:"), m_kind);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edtDataName"));
    m_name->setMaxLength(40);
    m_name->setAccessibleName(QStringLiteral("データリスト名"));
    m_name->setAccessibleDescription(QStringLiteral("データリスト名に含まれる文字を入力します。"));
    form->addRow(QStringLiteral("データリスト名:"), m_name);

    m_operator = new QComboBox(this);
    m_operator->setObjectName(QStringLiteral("cmbOperator"));
    m_operator->setAccessibleName(QStringLiteral("担当者"));
    m_operator->setAccessibleDescription(QStringLiteral("検索するデータの担当者を選びます。"));
    form->addRow(QStringLiteral("担当者:"), m_operator);

    m_version = new QComboBox(this);
    m_version->setObjectName(QStringLiteral("cmbDataVersion"));
    m_version->setAccessibleName(QStringLiteral("データバージョン"));
    m_version->setAccessibleDescription(QStringLiteral("検索するデータのバージョンを選びます。"));
    form->addRow(QStringLiteral("データバージョン:"), m_version);

    m_alwaysUse = new QCheckBox(QStringLiteral("この検索条件を毎回有効にする"), this);
    m_alwaysUse->setObjectName(QStringLiteral("chkAlwaysUse"));
    m_alwaysUse->setAccessibleName(QStringLiteral("この検索条件を毎回有効にする"));
    m_alwaysUse->setAccessibleDescription(
        QStringLiteral("チェックすると、データ選択を開くたびにこの条件で検索します。"));

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_ok->setAccessibleName(QStringLiteral("OK"));
    m_ok->setAccessibleDescription(QStringLiteral("この条件でデータを検索します。"));
    m_cancel->setAccessibleName(QStringLiteral("キャンセル"));
    m_cancel->setAccessibleDescription(QStringLiteral("条件を変えずに閉じます。"));
    connect(m_ok, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_alwaysUse);
    layout->addLayout(buttons);
    setTabOrder(m_code, m_kind);
    setTabOrder(m_kind, m_name);
    setTabOrder(m_name, m_operator);
    setTabOrder(m_operator, m_version);
    setTabOrder(m_version, m_alwaysUse);
    setTabOrder(m_alwaysUse, m_ok);
    setTabOrder(m_ok, m_cancel);
}

bool TDataListKensakuBox::runInTransaction(const char* where, const QString& message, const std::function<void()>& work)
{
    if (!m_transaction || !m_query) {
        return false;
    }
    const bool startedHere = !m_transaction->inTransaction();
    try {
        if (startedHere) {
            m_transaction->start();
        }
        work();
        m_query->close();
        if (startedHere) {
            m_transaction->commit();
        }
        return true;
    } catch (const EFirebirdError& error) {
        m_query->close();
        if (m_transaction->inTransaction()) {
            try {
                m_transaction->rollback();
            } catch (...) {
            }
        }
        ReportDbError(error, where, message);
    } catch (const std::exception& error) {
        m_query->close();
        if (m_transaction->inTransaction()) {
            try {
                m_transaction->rollback();
            } catch (...) {
            }
        }
        ShowErrorDetail(message, QString::fromUtf8(error.what()), MessageKind::Error);
    }
    return false;
}

bool TDataListKensakuBox::SelectRecord(TDataKensakuRec& rec)
{
    rec = TDataKensakuRec{};
    rec.OPCODE = Shared().OperatorCode;
    rec.LISTTYPE = m_listType;
    TDataKensakuRec read = rec;
    const bool ok = runInTransaction("TDataListKensakuBox.SelectRecord", kReadFailed, [&] {
        FbStatement& q = *m_query;
        q.setSql("SELECT JYOKENUSE,DATATYPE,CODETYPE,DATACODE,DATANAME,TANTO,DATAVER,SEIHINNAME,SORTCOL,SORTTYPE "
                 "FROM KENSAKUJYOKEN WHERE (OPCODE=:OPCODE)AND(LISTTYPE=:LISTTYPE)");
        BindKey(q, read);
        q.open();
        if (!q.eof()) {
            read.JYOKENUSE = static_cast<std::int32_t>(q.field("JYOKENUSE").asInteger());
            read.DATATYPE = static_cast<std::int32_t>(q.field("DATATYPE").asInteger());
            read.CODETYPE = static_cast<std::int32_t>(q.field("CODETYPE").asInteger());
            read.DATACODE = q.field("DATACODE").asText();
            read.DATANAME = q.field("DATANAME").asText();
            read.TANTO = static_cast<std::int32_t>(q.field("TANTO").asInteger());
            read.DATAVER = q.field("DATAVER").asText();
            read.SEIHINNAME = q.field("SEIHINNAME").asText();
            read.SORTCOL = SortCodeToColumn(static_cast<std::int32_t>(q.field("SORTCOL").asInteger()));
            read.SORTTYPE = q.field("SORTTYPE").asInteger() != 0 ? 1 : 0;
            q.close();
            return;
        }
        q.close();
        q.setSql("INSERT INTO KENSAKUJYOKEN(OPCODE,LISTTYPE,JYOKENUSE,DATATYPE,CODETYPE,DATACODE,DATANAME,TANTO,"
                 "DATAVER,SEIHINNAME,SORTCOL,SORTTYPE) VALUES (:OPCODE,:LISTTYPE,:JYOKENUSE,:DATATYPE,:CODETYPE,"
                 ":DATACODE,:DATANAME,:TANTO,:DATAVER,:SEIHINNAME,:SORTCOL,:SORTTYPE)");
        BindKey(q, read);
        BindConditions(q, read);
        q.execute();
    });
    if (ok) {
        rec = read;
    }
    return ok;
}

bool TDataListKensakuBox::UpdateRecord(const TDataKensakuRec& rec)
{
    return runInTransaction("TDataListKensakuBox.UpdateRecord", kUpdateFailed, [&] {
        FbStatement& q = *m_query;
        q.setSql("UPDATE KENSAKUJYOKEN SET JYOKENUSE=:JYOKENUSE,DATATYPE=:DATATYPE,CODETYPE=:CODETYPE,"
                 "DATACODE=:DATACODE,DATANAME=:DATANAME,TANTO=:TANTO,DATAVER=:DATAVER,SEIHINNAME=:SEIHINNAME,"
                 "SORTCOL=:SORTCOL,SORTTYPE=:SORTTYPE WHERE (OPCODE=:OPCODE)AND(LISTTYPE=:LISTTYPE)");
        BindKey(q, rec);
        BindConditions(q, rec);
        q.execute();
    });
}

bool TDataListKensakuBox::UpdateRecordSortField(const TDataKensakuRec& rec)
{
    return runInTransaction("TDataListKensakuBox.UpdateRecordSortField", kUpdateFailed, [&] {
        FbStatement& q = *m_query;
        q.setSql("UPDATE KENSAKUJYOKEN SET SORTCOL=:SORTCOL,SORTTYPE=:SORTTYPE "
                 "WHERE (OPCODE=:OPCODE)AND(LISTTYPE=:LISTTYPE)");
        BindKey(q, rec);
        q.param("SORTCOL").setInteger(SortColumnToCode(rec.SORTCOL));
        q.param("SORTTYPE").setInteger(rec.SORTTYPE);
        q.execute();
    });
}

void TDataListKensakuBox::Prepare(const TDataKensakuRec& conditions)
{
    m_conditions = conditions;
    if (!m_initialised) {
        return;
    }
    m_code->setText(FromCp932(conditions.DATACODE));
    m_name->setText(FromCp932(conditions.DATANAME));
    m_kind->setCurrentIndex(KindIndexOf(conditions.DATATYPE, conditions.CODETYPE));

    m_operator->clear();
    m_operatorCodes.assign(1, 0);
    m_operator->addItem(kNone);
    TUserList users;
    if (users.BuildUserList()) {
        for (const TUserListRec& item : users.Items()) {
            m_operatorCodes.push_back(item.OpCode);
            m_operator->addItem(FromCp932(item.Text.empty() ? item.OpName : item.Text));
        }
    }
    int operatorIndex = 0;
    for (std::size_t i = 1; i < m_operatorCodes.size(); ++i) {
        if (conditions.TANTO != 0 && m_operatorCodes[i] == conditions.TANTO) {
            operatorIndex = static_cast<int>(i);
            break;
        }
    }
    m_operator->setCurrentIndex(operatorIndex);

    m_version->clear();
    m_versions.assign(1, VersionEntry{});
    m_version->addItem(kNone);
    const TSeihinVersionList versions(Shared().EditionKind, 15, AppInfo().RegKey, AppInfo().ZaimuRegKey);
    int versionIndex = 0;
    for (const TDataVersionRec& row : versions.rows()) {
        char text[48];
        std::snprintf(text, sizeof text, "%d.%d", row.Major, row.Minor1);
        m_versions.push_back({text, row.Name});
        m_version->addItem(FromCp932(row.Name) + QStringLiteral(" (%1)").arg(QString::fromLatin1(text)));
        if (versionIndex == 0 && !conditions.DATAVER.empty() && conditions.DATAVER == text) {
            versionIndex = m_version->count() - 1;
        }
    }
    m_version->setCurrentIndex(versionIndex);
    m_alwaysUse->setChecked(conditions.JYOKENUSE == 1);
}

int TDataListKensakuBox::Execute(const TDataKensakuRec& conditions)
{
    Prepare(conditions);
    return exec();
}

void TDataListKensakuBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_initialised) {
        ShowMessage(MessageKind::Error,
                    QStringLiteral("%1画面の初期化に失敗しました。\r処理を終了します。").arg(windowTitle()), mbYes);
        QTimer::singleShot(0, this, [this] { done(mrCancel); });
        return;
    }
    m_code->setFocus();
}

void TDataListKensakuBox::okClicked()
{
    TDataKensakuRec& c = m_conditions;
    const int kind = m_kind->currentIndex();
    if (kind <= 0) {
        c.DATATYPE = 0;
        c.CODETYPE = 0;
    } else {
        const TDataKindEntry& entry = DataKindTable()[static_cast<std::size_t>(kind - 1)];
        c.DATATYPE = entry.DataType;
        c.CODETYPE = entry.CodeType;
    }
    c.DATACODE = ToCp932(m_code->text());
    c.DATANAME = ToCp932(m_name->text());
    const int op = m_operator->currentIndex();
    c.TANTO = op > 0 && op < static_cast<int>(m_operatorCodes.size()) ? m_operatorCodes[op] : 0;
    const int ver = m_version->currentIndex();
    const VersionEntry chosen = ver > 0 && ver < static_cast<int>(m_versions.size()) ? m_versions[ver] : VersionEntry{};
    c.DATAVER = chosen.text;
    c.DATAVER2.clear();
    c.VersionCompareKind = 0;
    c.SEIHINNAME = chosen.product;
    c.JYOKENUSE = m_alwaysUse->isChecked() ? 1 : 0;
    done(mrOk);
}

} // namespace rendo
