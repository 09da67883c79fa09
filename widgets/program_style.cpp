#include "program_style.h"

#include "common/error.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>

#include <optional>

namespace werant::widgets {

namespace {

QStyle* fusion()
{
    QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"));
    if (style == nullptr)
        throw Error(QStringLiteral("Nie można zastosować wyglądu programu: brak stylu Fusion"));
    return style;
}

bool named(const QWidget* widget, const char* name)
{
    return widget != nullptr && widget->objectName() == QLatin1String(name);
}

// The widgets that show a colour of their own: their window colour (and text) become the accents'.
struct Surface {
    const char* name;
    Accent background;
    std::optional<Accent> text;
};

const Surface surfaces[] = {
    {"RibbonPages", Accent::RibbonPage, {}},
    {"RibbonGroup", Accent::RibbonGroup, {}},
    {"PolicyBanner", Accent::Banner, Accent::BannerText},
};

}  // namespace

ProgramStyle::ProgramStyle(ColourScheme scheme) : QProxyStyle(fusion()), scheme_(scheme) {}

QPalette ProgramStyle::standardPalette() const
{
    return schemePalette(scheme_);
}

void ProgramStyle::polish(QPalette& palette)
{
    palette = schemePalette(scheme_);
}

void ProgramStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (named(widget, "RibbonTitleBar")) {
        QLinearGradient gradient(0, 0, 0, 1);
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        gradient.setColorAt(0, accentColour(scheme_, Accent::TitleBarTop));
        gradient.setColorAt(1, accentColour(scheme_, Accent::TitleBarBottom));
        QPalette palette = widget->palette();
        palette.setBrush(QPalette::Window, gradient);
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
        return;
    }
    if (named(widget, "RibbonGroupCaption")) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, accentColour(scheme_, Accent::RibbonGroupText));
        widget->setPalette(palette);
        return;
    }
    if (named(widget, "RibbonTitle") || named(widget, "ApplicationButton") || named(widget, "PolicyBanner")) {
        QFont font = widget->font();
        font.setBold(true);
        widget->setFont(font);
    }
    for (const Surface& surface : surfaces) {
        if (!named(widget, surface.name))
            continue;
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, accentColour(scheme_, surface.background));
        if (surface.text)
            palette.setColor(QPalette::WindowText, accentColour(scheme_, *surface.text));
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
}

void ProgramStyle::unpolish(QWidget* widget)
{
    // The next style sets the colours again; nothing of this one's stays behind.
    for (const char* name : {"RibbonTitleBar", "RibbonGroupCaption", "RibbonPages", "RibbonGroup", "PolicyBanner"}) {
        if (named(widget, name)) {
            widget->setPalette(QPalette());
            widget->setAutoFillBackground(false);
        }
    }
    QProxyStyle::unpolish(widget);
}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    if (element == PE_PanelButtonTool && named(widget, "ApplicationButton")) {
        // The round application button, lit from a little above its centre.
        const QRectF circle = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        QRadialGradient gradient(circle.center().x(), circle.top() + circle.height() * 0.4, circle.width() * 0.7);
        gradient.setColorAt(0, accentColour(scheme_, Accent::ApplicationLight));
        gradient.setColorAt(1, accentColour(scheme_, Accent::ApplicationDark));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(accentColour(scheme_, Accent::Border).darker(120));
        painter->setBrush(gradient);
        painter->drawEllipse(circle);
        painter->restore();
        return;
    }
    if (element == PE_PanelButtonTool && qobject_cast<const QToolButton*>(widget) != nullptr) {
        // Tool buttons lie flat on their page; the pointer and a press light them in amber.
        const bool down = option->state.testAnyFlags(State_Sunken | State_On);
        const bool hover = option->state.testFlag(State_MouseOver) && option->state.testFlag(State_Enabled);
        if (!down && !hover)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(accentColour(scheme_, down ? Accent::PressedBorder : Accent::HoverBorder));
        painter->setBrush(accentColour(scheme_, down ? Accent::Pressed : Accent::Hover));
        painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter->restore();
        return;
    }
    if (element == PE_Frame && named(widget, "RibbonGroup")) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(accentColour(scheme_, Accent::Border));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter->restore();
        return;
    }
    if (element == PE_FrameFocusRect) {
        // Fusion shows the focus only once a key moved it in the window, in a pale shade of the selection;
        // here it always shows, in a window opened by a key as well, in a colour that stands out.
        return drawFocusRing(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), painter);
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element == PE_PanelButtonCommand && option->state.testFlag(State_HasFocus)) {
        // Fusion draws no focus ring on a button, only an edge that the default button has as well: a
        // ring inside the button tells which one has the keys.
        drawFocusRing(QRectF(option->rect).adjusted(3.5, 3.5, -3.5, -3.5), painter);
    }
    // In high contrast every field and frame has a visible edge, whatever Fusion derives from black.
    if (scheme_ == ColourScheme::HighContrast &&
        (element == PE_FrameLineEdit || element == PE_Frame || element == PE_PanelButtonCommand)) {
        painter->save();
        painter->setPen(option->palette.color(QPalette::WindowText));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
    if (element == PE_FrameLineEdit && option->state.testFlag(State_HasFocus)) {
        // A field with the keys has the focus colour's edge, as lists and buttons do.
        drawFocusRing(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), painter);
    }
    if (element == PE_Frame && option->state.testFlag(State_HasFocus) &&
        qobject_cast<const QAbstractScrollArea*>(widget) != nullptr) {
        // A list, a tree or a text with the keys has its edge in the focus colour, empty or not.
        painter->save();
        painter->setPen(accentColour(scheme_, Accent::Focus));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

void ProgramStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    if (element == CE_TabBarTabShape && named(widget, "RibbonTabs")) {
        // Only the chosen page's tab stands out, joined to the page below it.
        if (!option->state.testFlag(State_Selected))
            return;
        const QRect tab = option->rect;
        painter->save();
        painter->fillRect(tab, accentColour(scheme_, Accent::RibbonPage));
        painter->setPen(accentColour(scheme_, Accent::Border));
        painter->drawLine(tab.bottomLeft(), tab.topLeft());
        painter->drawLine(tab.topLeft(), tab.topRight());
        painter->drawLine(tab.topRight(), tab.bottomRight());
        painter->restore();
        return;
    }
    if (element == CE_TabBarTabLabel && option->state.testFlag(State_HasFocus)) {
        // The tab with the keys shows the ring every other control shows (Fusion draws its own only after
        // a Tab, and past this style).
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            QStyleOptionTab label = *tab;
            label.state &= ~State_HasFocus;
            QProxyStyle::drawControl(element, &label, painter, widget);
            return drawFocusRing(QRectF(tab->rect).adjusted(3.5, 3.5, -3.5, -3.5), painter);
        }
    }
    if (element == CE_Splitter) {
        painter->fillRect(option->rect, accentColour(scheme_, Accent::Border));
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void ProgramStyle::drawFocusRing(const QRectF& ring, QPainter* painter) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(accentColour(scheme_, Accent::Focus), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(ring, 2, 2);
    painter->restore();
}

void ProgramStyle::apply(ColourScheme scheme)
{
    // The application owns the style and deletes the one before.
    QApplication::setStyle(new ProgramStyle(scheme));
    QApplication::setPalette(schemePalette(scheme));
}

ColourScheme ProgramStyle::active()
{
    const auto* style = qobject_cast<const ProgramStyle*>(QApplication::style());
    return style != nullptr ? style->scheme() : ColourScheme::Light;
}

QColor ProgramStyle::accent(Accent accent)
{
    return accentColour(active(), accent);
}

}  // namespace werant::widgets
