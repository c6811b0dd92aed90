#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QTableWidget;

namespace rendo {

// A data set on the shared server (a row of SERVERDATALIST); texts are CP932.
struct TServerDataRec
{
    std::string DriveLetter;
    std::int32_t Rec = 0;
    std::string EntText;
    std::string Shougou;
    std::int32_t Nendo = 0;
    std::string PasName;
};

// "共有データの選択": the data sets the shared server keeps for the operator's group, one of
// which the user chooses (OK, Enter or a double click; Esc or "キャンセル" cancels).
class TServerSentakuBox : public QDialog
{
    Q_OBJECT

public:
    explicit TServerSentakuBox(QWidget* parent = nullptr);

    // The slots of the group (Shared().GroupId) that hold a data set, by drive letter and REC,
    // read from the open system database. False on a database error (reported).
    static bool LoadServerDataList(std::vector<TServerDataRec>& rows);

    bool Loaded() const { return m_loaded; }
    const std::vector<TServerDataRec>& Rows() const { return m_rows; }
    // The highlighted data set, or nothing.
    std::optional<TServerDataRec> Chosen() const;

    // Shows the dialog modally; the chosen data set, nothing when cancelled or when the list
    // could not be read.
    static std::optional<TServerDataRec> Execute(QWidget* owner = nullptr);

private:
    std::vector<TServerDataRec> m_rows;
    bool m_loaded = false;
    QTableWidget* m_grid;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};

} // namespace rendo
