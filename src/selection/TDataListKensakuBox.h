#pragma once

#include "TDataKensakuRec.h"

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace rendo {

class FbStatement;
class FbTransaction;

// "検索条件の設定": the conditions of the data list for the operator, stored in KENSAKUJYOKEN of
// the system database (key OPCODE, LISTTYPE) with the operator's sort order.
//
// The three database operations run in the dialog's own read-committed transaction on the
// system database of the data module, started and committed when it is not active. Database
// errors are reported under "TDataListKensakuBox.<operation>"; the operation then gives false.
class TDataListKensakuBox : public QDialog
{
    Q_OBJECT
public:
    explicit TDataListKensakuBox(QWidget* parent = nullptr);
    ~TDataListKensakuBox() override;

    int listType() const { return m_listType; }
    void setListType(int listType) { m_listType = listType; }

    // Clears the record (OPCODE = Shared().OperatorCode, LISTTYPE = listType()) and reads the
    // operator's row; inserts the cleared record when there is none. A failed read leaves the
    // record cleared.
    bool SelectRecord(TDataKensakuRec& rec);
    // Every condition column and the sort of the row of rec's key.
    bool UpdateRecord(const TDataKensakuRec& rec);
    // Only SORTCOL and SORTTYPE.
    bool UpdateRecordSortField(const TDataKensakuRec& rec);

    // Edits a copy of the conditions modally; 1 (OK) with the edited conditions in
    // conditions(), else 2.
    int Execute(const TDataKensakuRec& conditions);
    // Prepares the controls from the conditions without showing (Execute does this first).
    void Prepare(const TDataKensakuRec& conditions);
    const TDataKensakuRec& conditions() const { return m_conditions; }

private:
    void buildControls();
    void okClicked();
    void showEvent(QShowEvent* event) override;
    // Runs work in the dialog's transaction; reports a failure under where with message.
    bool runInTransaction(const char* where, const QString& message, const std::function<void()>& work);

    int m_listType = 0;
    bool m_initialised = false;
    TDataKensakuRec m_conditions;
    std::unique_ptr<FbTransaction> m_transaction;
    std::unique_ptr<FbStatement> m_query;
    // Operator codes and versions behind the combo entries (index 0 "選択なし").
    std::vector<std::int32_t> m_operatorCodes;
    struct VersionEntry
    {
        std::string text; // "major.minor1"
        std::string product;
    };
    std::vector<VersionEntry> m_versions;

    QLineEdit* m_code = nullptr;
    QComboBox* m_kind = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_operator = nullptr;
    QComboBox* m_version = nullptr;
    QCheckBox* m_alwaysUse = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace rendo
