#pragma once

#include "util/TColor.h"

#include <QColor>
#include <QPalette>

namespace rendo {

// The colour a widget paints for a framework colour: plain colours as they are, system colours
// (button face, window text, grey text ...) from the palette.
QColor ToQColor(TColor color, const QPalette& palette);
// The same with the application's palette.
QColor ToQColor(TColor color);

} // namespace rendo
