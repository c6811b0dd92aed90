#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QKeyEvent;
class QLineEdit;
class QTableView;
class QTimer;
class QWidget;

namespace rendo {

// The incremental search of the data selection's grid: digits, letters and a few signs typed on
// the grid gather in a small box over the grid's top edge (up to eight are shown); when typing
// pauses, the next row after the current one whose code (column ColCode) begins with them,
// in any case and wrapping round, is selected. The box is a child of the window it floats in.
class TIncrementalSearch : public QObject
{
    Q_OBJECT
public:
    // select makes a row of the grid current.
    TIncrementalSearch(QTableView* grid, QWidget* window, std::function<void(int)> select);

    // A key pressed on the grid with rows: true when it was taken as a search character.
    bool KeyTyped(const QKeyEvent& key);
    // Ends the search without selecting (the window closes).
    void Stop();
    const QString& Text() const { return m_text; }

private:
    void add(const QString& character);
    void timeout();

    QTableView* m_grid;
    std::function<void(int)> m_select;
    QString m_text;
    QLineEdit* m_box = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace rendo
