// The program's look: Qt's Fusion style with the palette of a colour scheme, and the ribbon, its
// buttons and the reminder banner drawn in that scheme's accents. One style for the whole program, set
// at start and again when the user picks other colours.
#pragma once

#include "colour_scheme.h"

#include <QProxyStyle>

class QApplication;

namespace werant::widgets {

class ProgramStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Over Fusion; throws an Error when this Qt has no Fusion style.
    explicit ProgramStyle(ColourScheme scheme);

    ColourScheme scheme() const { return scheme_; }

    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
    QPalette standardPalette() const override;
    void polish(QPalette& palette) override;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

    // Gives the whole program the look of `scheme`; the widgets already made take it at once.
    static void apply(ColourScheme scheme);
    // The scheme of the style in use: Light while none of the program's is set.
    static ColourScheme active();
    // The accent `accent` of the scheme in use.
    static QColor accent(Accent accent);

private:
    // The ring that shows where the keyboard focus is.
    void drawFocusRing(const QRectF& ring, QPainter* painter) const;

    ColourScheme scheme_;
};

}  // namespace werant::widgets
