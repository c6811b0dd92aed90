#pragma once

#include "TDataListRec.h"
#include "data/TDataInfomationRec.h"

#include <QDialog>
#include <string>

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rendo {

// "データの詳細情報": one data set's information, with its display name and its two prohibitions
// (updates, journal input) editable, and the clearing of a stuck data status. The owner
// prepares it, runs it and, after OK, reads the choices back and does the writing. For a data
// set marked damaged, OK is offered only with the status box, to clear the mark; the owner
// validates the database before it does (TDataDetailsWriteBack).
class TDataSyosaiInfoBox : public QDialog
{
    Q_OBJECT
public:
    explicit TDataSyosaiInfoBox(QWidget* parent = nullptr);

    // Reads the folder's information (when it holds the company database) and fills the
    // controls. folder is the upper-cased data folder; editAllowed is the owner's permission.
    void Prepare(const TDataListRec& row, const std::string& folder, int updateLock, int readOnly,
                 const std::string& displayName, bool editAllowed);
    // Prepare, then modal; 1 after OK.
    int Execute(const TDataListRec& row, const std::string& folder, int updateLock, int readOnly,
                const std::string& displayName, bool editAllowed);

    // What the user chose, valid after OK. Texts are CP932.
    const std::string& DisplayName() const { return m_displayName; }
    int UpdateLock() const { return m_updateLock; }
    int ReadOnly() const { return m_readOnly; }
    bool ClearStatus() const { return m_clearStatus; }
    // The rebuild of the company database belongs to data maintenance; never done here.
    bool Rebuilt() const { return false; }

    bool EditAllowed() const { return m_editAllowed; }
    bool StatusBoxShown() const { return m_statusBoxShown; }
    const TDataInfomationRec& Info() const { return m_info; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    // The folder's information into m_info (status 0 when it cannot be read); whether the folder
    // holds the company database.
    bool readInfo(const std::string& folder);
    void showBasicValues(const TDataListRec& row, const std::string& displayName, bool locked, bool hasData);
    void okClicked();
    QLabel* addValue(QFormLayout* form, const QString& caption, const char* name);

    TDataListRec m_row;
    TDataInfomationRec m_info;
    bool m_editAllowed = false;
    bool m_statusBoxShown = false;
    std::string m_displayName;
    int m_updateLock = 0;
    int m_readOnly = 0;
    bool m_clearStatus = false;

    QLabel* m_folder = nullptr;
    QLabel* m_status = nullptr;
    QCheckBox* m_statusClear = nullptr;
    QCheckBox* m_updateLockBox = nullptr;
    QCheckBox* m_readOnlyBox = nullptr;
    QLabel* m_code = nullptr;
    QLabel* m_kind = nullptr;
    QLabel* m_company = nullptr;
    QLabel* m_kana = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_year = nullptr;
    QLabel* m_period = nullptr;
    QLabel* m_tanto = nullptr;
    QLabel* m_bumon = nullptr;
    QLabel* m_siten = nullptr;
    QLabel* m_siwake = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace rendo
