// What the desktop asks of a program's colours: a dark scheme, high contrast, or nothing. Read from the
// desktop portal's appearance settings on the session bus where it runs, else from what Qt's platform
// theme reports (its palette, GTK_THEME).
#pragma once

#include <QPalette>
#include <QVariant>

#include <optional>

namespace werant::platform {

struct DesktopAppearance {
    bool dark = false;
    bool highContrast = false;

    // Asks the portal, if one is running, and looks at `platformPalette` (the palette Qt had from the
    // platform theme before the program set its own) otherwise.
    static DesktopAppearance read(const QPalette& platformPalette);

    // From the portal's "color-scheme" (0 no preference, 1 dark, 2 light) and "contrast" (0 normal,
    // 1 high) values, each missing when the portal did not say; from `platformPalette` and `gtkTheme`
    // where it did not.
    static DesktopAppearance decide(const std::optional<uint>& colourScheme, const std::optional<uint>& contrast,
                                    const QPalette& platformPalette, const QString& gtkTheme);
};

}  // namespace werant::platform
