// The user's choice of colours on "Ustawienia": "Jasny", "Ciemny" or "Systemowy" (follow the desktop),
// kept in werant.ini beside the window's placement.
#pragma once

#include "platform/desktop_appearance.h"
#include "widgets/colour_scheme.h"

#include <QString>

namespace werant::ui {

enum class ColourChoice { Light, Dark, System };

// "Jasny", "Ciemny", "Systemowy": the captions on "Ustawienia" and the values in werant.ini.
QString choiceName(ColourChoice choice);

// The scheme `choice` gives on a desktop that asks for `desktop`. Following the desktop, high contrast
// comes first, then dark; the light scheme is the default.
widgets::ColourScheme schemeFor(ColourChoice choice, const platform::DesktopAppearance& desktop);

// The choice kept in werant.ini: "Systemowy" when none is kept, the file holds something else or
// cannot be read.
ColourChoice loadColourChoice();
// Gives the program the colours of `choice` on the desktop it runs on; throws an Error when it cannot.
void applyColourChoice(ColourChoice choice);

// Keeps `choice` in werant.ini; a file that may not be written is named in a warning and left alone.
void saveColourChoice(ColourChoice choice);

}  // namespace werant::ui
