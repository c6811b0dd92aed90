#pragma once

#include "TDataPlaceEditor.h"

#include <QDialog>
#include <cstdint>
#include <memory>
#include <optional>

namespace rendo {

namespace Ui {
class TDataPlaceBox;
}

// "データの場所の設定": manages the data places of the database server. Every change is
// stored in the system database as soon as it is made. The edits are TDataPlaceEditor's; the
// dialog shows the places, offers the edits of the current row (the buttons, F2, F3, F5) and
// keeps the edited place current. The layout is TDataPlaceBox.ui.
class TDataPlaceBox : public QDialog
{
    Q_OBJECT

public:
    explicit TDataPlaceBox(QWidget* parent = nullptr);
    ~TDataPlaceBox() override;

    // False when the places could not be read (the error has been reported).
    bool Loaded() const { return m_editor->Loaded(); }
    const TDataPlaceList& Places() const { return m_editor->Places(); }
    // The list index of the current row, -1 when none.
    int CurrentRow() const;

    // Shows the dialog modally; 1 after "閉じる" or Esc (every change is stored as it is
    // made), 2 without showing it when the places could not be read.
    static int Execute(QWidget* owner = nullptr);

public slots:
    void reject() override;

private:
    class PlaceModel;

    void SetUpGrid();
    void ConnectButtons();
    void UpdateButtons();
    // After an edit: the grid shows the list again with the place of rec current.
    void Refresh(std::optional<std::int32_t> rec);
    void SelectRow(int row);

    const std::unique_ptr<Ui::TDataPlaceBox> m_ui;
    const std::unique_ptr<TDataPlaceEditor> m_editor;
    PlaceModel* m_model;
};

} // namespace rendo
