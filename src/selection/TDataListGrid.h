#pragma once

#include <QObject>
#include <string>

class QTableView;

namespace rendo {

class DataSentakuModel;

// The data selection's grid over its model: the columns' widths and the colours of the
// connection mode and edition, the current row, kept in view, and the clicks the window acts on.
class TDataListGrid : public QObject
{
    Q_OBJECT
public:
    // The view shows the model (both owned by the window); the look is set here.
    TDataListGrid(QTableView* view, DataSentakuModel* model, bool clientServer);

    // The current display row; -1 for none.
    int CurrentRow() const;
    // Makes a row current and scrolls it into view, or with sixAbove to the top with six rows
    // above it; a row out of range changes nothing.
    void SetCurrentRow(int row, bool sixAbove);
    // Makes the row of a data folder current with six rows above it; nothing when none has it.
    void ShowPath(const std::string& path);

signals:
    // A click on a column's header.
    void HeaderClicked(int column);
    // A click on a row's lock column; client/server only.
    void LockClicked(int row);
    // A double click on a row.
    void RowActivated(int row);

private:
    void applyColours();

    QTableView* m_view;
    DataSentakuModel* m_model;
};

} // namespace rendo
