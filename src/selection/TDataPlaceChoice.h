#pragma once

#include <QObject>
#include <functional>
#include <string>

class QComboBox;
class QPushButton;
class QWidget;

namespace rendo {

class TDataPlaceList;

// The data place choice of the data selection (client/server): the named places of the data
// list in the combo box, and the place settings behind the button beside it. A place picked in
// the box takes effect when the box is left; meanwhile the grid, whose list belongs to the old
// place, is disabled. The owner reloads its list when told that the place changed.
class TDataPlaceChoice : public QObject
{
    Q_OBJECT
public:
    // choosing: a place was picked and the grid disabled. changed: the place to show is now
    // Place(); boxLeft when the box was left (the grid is enabled again), else the place shown
    // was removed in the settings.
    TDataPlaceChoice(QComboBox* places, QPushButton* settings, QWidget* grid, int place, std::function<void()> choosing,
                     std::function<void(bool boxLeft)> changed);

    // Fills the box and selects the place, or the standard place 0 when it is gone (no reload).
    void Prepare(int place);
    int Place() const { return m_place; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill(const TDataPlaceList& places);
    void settingsPressed();

    QComboBox* m_places;
    QWidget* m_grid;
    std::function<void()> m_choosing;
    std::function<void(bool)> m_changed;
    int m_place;
    // The folder of the place shown, as the place list names it.
    std::string m_folder;
};

} // namespace rendo
