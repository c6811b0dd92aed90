#pragma once

#include <QFont>
#include <QString>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace rendo {

// Makes the window the active, topmost window of the application.
void BringToFront(QWidget* window);
// Drops the mouse and key events still waiting for the window (and its children), so that
// clicks made while it was busy do not act afterwards.
void FlushInput(QWidget* window);
// A function key that stands for a button (F12 for OK): when the event is that key without
// modifiers, clicks the button if it is enabled, consumes the key and returns true.
bool ClickOnKey(QKeyEvent* event, int key, QAbstractButton* button);
// Pixel width of the text in the font, times the factor, truncated.
int TextWidth(const QString& text, const QFont& font, double factor = 1.0);
// The top-level window with the given class name (of its Qt class, or the object name) and/or
// title; nullptr when both are empty, when none matches, and for the class "desktop" (there
// is no desktop icon list to give).
QWidget* FindWindowByName(const QString& className, const QString& title);

// The window measurements the framework lays its windows out with, taken from the style and
// the real metrics of the application's font: the menu height, the caption height and the
// frame height.
struct WindowMetrics
{
    int MenuHeight = 0;
    int CaptionHeight = 0;
    int FrameHeight = 0;
};
WindowMetrics CurrentWindowMetrics();

} // namespace rendo
