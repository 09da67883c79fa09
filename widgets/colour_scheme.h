// The program's colours in each of its schemes: the light silver-grey look, a dark one that follows a
// dark desktop, and high contrast. The palette's roles carry most of them; the few colours of the
// program's own (status rows, the reminder banner, the ribbon) are accents with a value per scheme.
#pragma once

#include <QColor>
#include <QPalette>

namespace werant::widgets {

enum class ColourScheme { Light, Dark, HighContrast };

enum class Accent {
    ExpiredRow,        // background of an expired policy's row, under the palette's Text
    DueRow,            // background of a row due soon, under the palette's Text
    Banner,            // background of the reminder banner
    BannerText,        // its text
    TitleBarTop,       // the ribbon's title bar, a gradient from top to bottom, under WindowText
    TitleBarBottom,    //
    RibbonPage,        // the ribbon's pages and its selected tab, under WindowText
    RibbonGroup,       // a group of buttons on a page
    RibbonGroupText,   // the caption under a group
    Border,            // frames of the ribbon's groups, tabs and pages
    Hover,             // a ribbon or tool button under the pointer, under WindowText
    HoverBorder,       //
    Pressed,           // a pressed or checked button, under WindowText
    PressedBorder,     //
    ApplicationLight,  // the round application button, centre and edge of its gradient, under ButtonText
    ApplicationDark,   //
    InstructionLink,   // links in the instruction panels, on Base
    Focus,             // the ring or edge of the control with the keyboard focus, on Button, Base or Window
};

// The palette of `scheme` for every colour group (inactive as active; disabled text dimmed).
QPalette schemePalette(ColourScheme scheme);

// The accent `accent` in `scheme`.
QColor accentColour(ColourScheme scheme, Accent accent);

// WCAG's contrast ratio of two colours, from 1 (same luminance) to 21 (black on white).
double contrastRatio(const QColor& first, const QColor& second);

}  // namespace werant::widgets
