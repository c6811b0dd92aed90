#pragma once

#include "TDataPlaceList.h"

#include <QDialog>
#include <cstdint>
#include <string>

class QPushButton;
class QTableView;

namespace rendo {

// "データの場所の設定": manages the data places of the database server. Every change is
// stored in the system database as soon as it is made.
class TDataPlaceBox : public QDialog
{
    Q_OBJECT

public:
    explicit TDataPlaceBox(QWidget* parent = nullptr);

    // False when the places could not be read (the error has been reported).
    bool Loaded() const { return m_loaded; }
    const TDataPlaceList& Places() const { return m_list; }
    // The list index of the current row, -1 when none.
    int CurrentRow() const;

    // Shows the dialog modally; 1 after "閉じる" or Esc (every change is stored as it is
    // made), 2 without showing it when the places could not be read.
    static int Execute(QWidget* owner = nullptr);

public slots:
    void reject() override;

private:
    class PlaceModel;

    void NewPlace();
    void RenamePlace();
    void DeletePlace();
    void MovePlace(int step);
    void UpdateButtons();
    // Stores the changes; on a database error reports it and reads the places again, so that
    // the grid shows what the database holds. The row of rec stays current.
    void Store(std::int32_t rec);
    void Reload(std::int32_t rec);
    void SelectRow(int row);
    // True with the typed name (CP932) in name; false after telling the user why it cannot be used.
    bool CheckedName(const QString& typed, std::string& name);
    // A folder of the system database as the file operations of the connection mode take it.
    static std::string FileOperationPath(const std::string& folder);

    TDataPlaceList m_list;
    bool m_loaded = false;
    PlaceModel* m_model;
    QTableView* m_grid;
    QPushButton* m_btnNew;
    QPushButton* m_btnRename;
    QPushButton* m_btnDelete;
    QPushButton* m_btnUp;
    QPushButton* m_btnDown;
    QPushButton* m_btnClose;
};

} // namespace rendo
