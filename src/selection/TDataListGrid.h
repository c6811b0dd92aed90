#pragma once

#include <QObject>
#include <string>

class QTableView;

namespace rendo {

class DataSentakuModel;

// The data selection's grid over its model: the columns' widths and the colours of the
// connection mode and edition, and the current row, kept in view.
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

private:
    void applyColours();

    QTableView* m_view;
    DataSentakuModel* m_model;
};

} // namespace rendo
