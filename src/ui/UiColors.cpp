/*
 * Turns a framework colour number into a QColor. The top byte tells system colours, which are
 * looked up in the palette, from plain ones, which are unpacked byte by byte.
 */
#include "UiColors.h"

#include <QApplication>

namespace rendo {

QColor ToQColor(TColor color, const QPalette& palette)
{
    if ((color & 0xFF000000u) == clSystemColor) {
        switch (color) {
        case clWindow:
            // The Active group is used here and below, so the colour does not depend on whether
            // the window has the focus.
            return palette.color(QPalette::Active, QPalette::Base);
        case clWindowText:
            return palette.color(QPalette::Active, QPalette::WindowText);
        case clHighlight:
            return palette.color(QPalette::Active, QPalette::Highlight);
        case clHighlightText:
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        case clBtnFace:
            return palette.color(QPalette::Active, QPalette::Button);
        case clGrayText:
            // The platform's grey text, which stays legible on silver; some styles' disabled
            // text is nearly silver itself.
            return QColor(0x6D, 0x6D, 0x6D);
        case clBtnText:
            return palette.color(QPalette::Active, QPalette::ButtonText);
        // A system colour without a case of its own gets the window background.
        default:
            return palette.color(QPalette::Active, QPalette::Window);
        }
    }
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

QColor ToQColor(TColor color)
{
    return ToQColor(color, QApplication::palette());
}

} // namespace rendo
