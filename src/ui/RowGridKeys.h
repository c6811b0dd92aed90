#pragma once

#include <QObject>

class QAbstractItemView;

namespace rendo {

// The keys of a grid that selects whole rows, as the Windows grid control moves them: Home and
// End go to the first and last row (with or without Ctrl; the column stays), and with Shift
// they extend the selection there in a grid that selects several rows. Page Up and Page Down
// keep the view's own move of a page of rows. Installed as an event filter of the view, which
// owns it; it changes nothing but the current row and the selection.
class RowGridKeys : public QObject
{
    Q_OBJECT
public:
    static void Install(QAbstractItemView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit RowGridKeys(QAbstractItemView* view);

    QAbstractItemView* m_view;
};

} // namespace rendo
