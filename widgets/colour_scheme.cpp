/*
 * Holds each colour as a table row with one value per scheme, and picks a column by scheme.
 * schemePalette copies the role tables into a QPalette and accentColour searches the accent table.
 * contrastRatio compares two colours by relative luminance, so colour pairs can be checked against
 * the contrast rule.
 */
#include "colour_scheme.h"

#include <QtMath>

namespace werant::widgets {

namespace {

// One palette role with its colour in the light, dark and high-contrast schemes, read through
// pick.
struct RoleColours {
    QPalette::ColorRole role;
    QRgb light, dark, highContrast;
};

// The light column is the program's silver-grey look.
constexpr RoleColours roles[] = {
    {QPalette::Window, 0xeceef1, 0x2b2f36, 0x000000},
    {QPalette::WindowText, 0x1e2329, 0xe8eaed, 0xffffff},
    {QPalette::Base, 0xffffff, 0x1f2227, 0x000000},
    {QPalette::AlternateBase, 0xf4f5f7, 0x262a30, 0x101010},
    {QPalette::Text, 0x1e2329, 0xe8eaed, 0xffffff},
    {QPalette::Button, 0xe6e9ed, 0x3a3f47, 0x000000},
    {QPalette::ButtonText, 0x1e2329, 0xe8eaed, 0xffffff},
    {QPalette::BrightText, 0xffffff, 0xffffff, 0xffffff},
    {QPalette::Highlight, 0xc9d6e6, 0x3d5a80, 0x1aebff},
    {QPalette::HighlightedText, 0x101418, 0xffffff, 0x000000},
    {QPalette::ToolTipBase, 0xfffbe6, 0x3a3f47, 0x000000},
    {QPalette::ToolTipText, 0x1e2329, 0xe8eaed, 0xffffff},
    {QPalette::Link, 0x1a5fb4, 0x8ab4f8, 0xffff00},
    {QPalette::LinkVisited, 0x613583, 0xc6a0f6, 0xffbf00},
    {QPalette::PlaceholderText, 0x5f6873, 0xa0a8b2, 0xd0d0d0},
    {QPalette::Light, 0xffffff, 0x50565f, 0xffffff},
    {QPalette::Midlight, 0xf4f5f7, 0x454a52, 0xc0c0c0},
    {QPalette::Mid, 0xb3bbc4, 0x30343a, 0x808080},
    {QPalette::Dark, 0x9aa3ad, 0x1d2024, 0xffffff},
    {QPalette::Shadow, 0x6b737c, 0x000000, 0xffffff},
};

// Text that cannot be acted on is dimmed; it is exempt from the contrast rule, yet still legible.
constexpr RoleColours disabledRoles[] = {
    {QPalette::WindowText, 0x80888f, 0x858c96, 0x9a9a9a},
    {QPalette::Text, 0x80888f, 0x858c96, 0x9a9a9a},
    {QPalette::ButtonText, 0x80888f, 0x858c96, 0x9a9a9a},
    {QPalette::HighlightedText, 0x80888f, 0x858c96, 0x9a9a9a},
};

struct AccentColours {
    Accent accent;
    QRgb light, dark, highContrast;
};

constexpr AccentColours accents[] = {
    {Accent::ExpiredRow, 0xf6c6c6, 0x6b2a2a, 0x5a0000},
    {Accent::DueRow, 0xffe39b, 0x5c4a12, 0x382a00},
    {Accent::Banner, 0xffe39b, 0x5c4a12, 0xffff00},
    {Accent::BannerText, 0x3a2a00, 0xffe39b, 0x000000},
    {Accent::TitleBarTop, 0xf7f8fa, 0x363b43, 0x000000},
    {Accent::TitleBarBottom, 0xdde1e6, 0x2a2e35, 0x000000},
    {Accent::RibbonPage, 0xf9fafb, 0x30343b, 0x000000},
    {Accent::RibbonGroup, 0xf4f5f7, 0x353a42, 0x000000},
    {Accent::RibbonGroupText, 0x4a5561, 0xb9c0c8, 0xffffff},
    {Accent::Border, 0xb3bbc4, 0x555c66, 0xffffff},
    {Accent::Hover, 0xfdf3d3, 0x4d4220, 0x002a30},
    {Accent::HoverBorder, 0xe3c26f, 0xa8893a, 0x1aebff},
    {Accent::Pressed, 0xf7dc93, 0x6b5a24, 0x003038},
    {Accent::PressedBorder, 0xc9a440, 0xc9a440, 0xffff00},
    {Accent::ApplicationLight, 0xffffff, 0x5a616b, 0x000000},
    {Accent::ApplicationDark, 0xb8c0c9, 0x2b2f36, 0x000000},
    {Accent::InstructionLink, 0xd40000, 0xff7b72, 0xffff00},
    {Accent::Focus, 0x1a5fb4, 0x8ab4f8, 0xc000ff},
};

// Serves both row types, which need only light, dark and highContrast fields. The return after the
// switch covers a scheme value outside the enum, which falls back to light.
template <class Row>
QColor pick(const Row& row, ColourScheme scheme)
{
    switch (scheme) {
    case ColourScheme::Light:
        return QColor(row.light);
    case ColourScheme::Dark:
        return QColor(row.dark);
    case ColourScheme::HighContrast:
        return QColor(row.highContrast);
    }
    return QColor(row.light);
}

// Turns one sRGB channel in 0..1 into linear light: 0.02 is below the knee and gives about 0.0015,
// while 0.5 gives ((0.5 + 0.055) / 1.055)^2.4, about 0.214.
double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : qPow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    // The weights sum to 1, so white gives 1 and black 0.
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

}  // namespace

QPalette schemePalette(ColourScheme scheme)
{
    QPalette palette;
    // Setting a role without a group sets it in every group, disabled included, so the disabled
    // loop must come second for its dimmed text to win.
    for (const RoleColours& row : roles)
        palette.setColor(row.role, pick(row, scheme));
    for (const RoleColours& row : disabledRoles)
        palette.setColor(QPalette::Disabled, row.role, pick(row, scheme));
    return palette;
}

QColor accentColour(ColourScheme scheme, Accent accent)
{
    // A linear search. Each Accent value has a row, so the invalid default QColor comes back only
    // for a value outside the enum.
    for (const AccentColours& row : accents) {
        if (row.accent == accent)
            return pick(row, scheme);
    }
    return {};
}

double contrastRatio(const QColor& first, const QColor& second)
{
    const double a = luminance(first), b = luminance(second);
    // The order of the arguments does not matter, and the 0.05 keeps the ratio finite for black:
    // white on black gives (1 + 0.05) / (0 + 0.05) = 21.
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

}  // namespace werant::widgets
