/*
 * Keeps, reads and applies the user's colour choice. The choice is stored in the INI file at
 * Placement::file() under "appearance/colours", as its caption from choiceName. schemeFor turns a
 * choice and the desktop's appearance into a widget scheme, which applyColourChoice hands to
 * ProgramStyle. Loading falls back to System when the settings cannot be read or hold no known
 * caption.
 */
#include "colour_choice.h"

#include "placement.h"
#include "widgets/program_style.h"

#include <QGuiApplication>
#include <QSettings>

namespace werant::ui {

namespace {

const QString key = QStringLiteral("appearance/colours");

// The list loadColourChoice scans for the stored caption; a choice missing here could never be
// loaded.
constexpr ColourChoice choices[] = {ColourChoice::Light, ColourChoice::Dark, ColourChoice::System};

}  // namespace

QString choiceName(ColourChoice choice)
{
    switch (choice) {
    case ColourChoice::Light:
        return QStringLiteral("Jasny");
    case ColourChoice::Dark:
        return QStringLiteral("Ciemny");
    case ColourChoice::System:
        return QStringLiteral("Systemowy");
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

widgets::ColourScheme schemeFor(ColourChoice choice, const platform::DesktopAppearance& desktop)
{
    switch (choice) {
    case ColourChoice::Light:
        return widgets::ColourScheme::Light;
    case ColourChoice::Dark:
        return widgets::ColourScheme::Dark;
    case ColourChoice::System:
        break;
    }
    // High contrast is checked before dark, so a desktop both dark and high-contrast gets
    // HighContrast.
    if (desktop.highContrast)
        return widgets::ColourScheme::HighContrast;
    return desktop.dark ? widgets::ColourScheme::Dark : widgets::ColourScheme::Light;
}

ColourChoice loadColourChoice()
{
    if (!Placement::settingsReadable())
        return ColourChoice::System;
    const QSettings settings(Placement::file(), QSettings::IniFormat);
    const QString stored = settings.value(key).toString();
    for (const ColourChoice choice : choices) {
        if (choiceName(choice) == stored)
            return choice;
    }
    return ColourChoice::System;
}

void applyColourChoice(ColourChoice choice)
{
    // What the platform theme gave before the program set colours of its own tells a dark desktop.
    static const QPalette platformPalette = QGuiApplication::palette();
    const platform::DesktopAppearance desktop = choice == ColourChoice::System
                                                    ? platform::DesktopAppearance::read(platformPalette)
                                                    : platform::DesktopAppearance();
    widgets::ProgramStyle::apply(schemeFor(choice, desktop));
}

void saveColourChoice(ColourChoice choice)
{
    // When the file may not be written, it returns without touching it; the text passed in is what
    // the warning reports.
    if (!Placement::settingsWritable(QStringLiteral("wybór kolorów nie został zapisany")))
        return;
    QSettings settings(Placement::file(), QSettings::IniFormat);
    settings.setValue(key, choiceName(choice));
}

}  // namespace werant::ui
