#include "TDataPlaceChoice.h"

#include "data/SharedSettings.h"
#include "logon/TDataPlaceBox.h"
#include "logon/TDataPlaceList.h"
#include "util/Cp932.h"
#include "util/MessageService.h"

#include <QComboBox>
#include <QEvent>
#include <QPushButton>
#include <utility>

namespace rendo {

namespace {

std::string FolderOf(const TDataPlaceList& places, int place)
{
    const std::string folder = places.PlacePathOf(place);
    return folder.empty() ? Shared().SystemDataFolder : folder;
}

} // namespace

TDataPlaceChoice::TDataPlaceChoice(QComboBox* places, QPushButton* settings, QWidget* grid, int place,
                                   std::function<void()> choosing, std::function<void(bool boxLeft)> changed)
    : QObject(places), m_places(places), m_grid(grid), m_choosing(std::move(choosing)), m_changed(std::move(changed)),
      m_place(place), m_folder(Shared().SystemDataFolder)
{
    connect(m_places, &QComboBox::activated, this, [this] {
        // Until the choice is left, the list shown belongs to the old place.
        m_grid->setEnabled(false);
        m_choosing();
    });
    m_places->installEventFilter(this);
    connect(settings, &QPushButton::clicked, this, [this] { settingsPressed(); });
}

void TDataPlaceChoice::fill(const TDataPlaceList& places)
{
    m_places->clear();
    for (const TDataPlaceRec& place : places.Places()) {
        m_places->addItem(FromCp932(place.NAME), place.REC);
    }
}

void TDataPlaceChoice::Prepare(int place)
{
    TDataPlaceList places;
    places.LoadPlaces(true);
    fill(places);
    int index = places.PlaceIndexOf(place);
    m_place = place;
    if (index < 0) {
        m_place = 0;
        index = places.PlaceIndexOf(0);
    }
    m_places->setCurrentIndex(index);
    m_folder = FolderOf(places, m_place);
}

void TDataPlaceChoice::settingsPressed()
{
    if (TDataPlaceBox::Execute(m_places->window()) != mrOk) {
        return;
    }
    TDataPlaceList places;
    places.LoadPlaces(true);
    fill(places);
    const int index = places.PlaceIndexOf(m_place);
    if (index >= 0) {
        m_places->setCurrentIndex(index);
        return;
    }
    // The place shown was removed: back to the standard place.
    m_place = 0;
    m_folder = places.PlacePathOf(0);
    m_places->setCurrentIndex(places.PlaceIndexOf(0));
    m_changed(false);
}

bool TDataPlaceChoice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_places && event->type() == QEvent::FocusOut && !m_grid->isEnabled()) {
        // Leaving the place choice takes the new place.
        const int place = m_places->currentData().toInt();
        TDataPlaceList places;
        places.LoadPlaces(true);
        m_place = place;
        m_folder = FolderOf(places, place);
        m_grid->setEnabled(true);
        m_changed(true);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace rendo
