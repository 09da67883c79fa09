// The keyboard's stops in a window, checked as a user without a mouse meets them: Tab all the way round,
// and at each control its name and description for a screen reader and a focus that shows.
#pragma once

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTabBar>
#include <QTest>
#include <QWidget>

namespace werant::test {

inline QString nameOf(const QWidget* widget)
{
    if (widget == nullptr)
        return QStringLiteral("<none>");
    // An unnamed control by its kind, and where it lies.
    if (widget->objectName().isEmpty())
        return QStringLiteral("<%1 in %2>")
            .arg(QLatin1String(widget->metaObject()->className()), nameOf(widget->parentWidget()));
    return widget->objectName();
}

// What the keyboard meets at each control it stops at: a screen reader must be told the control's name
// and what it is for, and the control must look otherwise while it has the keyboard than once the focus
// has moved on, or a user without a mouse cannot tell where the keys go.
class FocusStops {
public:
    void arrive(QWidget* control)
    {
        at_ = control;
        if (control == nullptr)
            return;
        told(control);
        focused_ = control->grab().toImage();
    }
    // Every control on show in `window` that the keys can reach, whether Tab stops at it or not (the
    // further buttons of a group of choices).
    void tellAll(const QWidget& window)
    {
        for (QWidget* control : window.findChildren<QWidget*>()) {
            // A control that hands the keys on (a page control to its tabs) is told by the one that takes them.
            if (control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus) != 0 &&
                control->focusProxy() == nullptr)
                told(control);
        }
    }
    // The focus has moved on from the control it last arrived at.
    void leave()
    {
        if (at_ && at_ != QApplication::focusWidget() && at_->isVisible() && at_->grab().toImage() == focused_)
            failures_.append(nameOf(at_) + QStringLiteral(": the focus does not show"));
    }
    const QStringList& failures() const { return failures_; }
    void fail(const QString& failure) { failures_.append(failure); }

private:
    void told(QWidget* control)
    {
        // Tabs are told one by one: the tab row's name is its current tab's, and a tab tells its description.
        if (auto* tabs = qobject_cast<QTabBar*>(control)) {
            QAccessibleInterface* row = QAccessible::queryAccessibleInterface(tabs);
            for (int tab = 0; row != nullptr && tab < tabs->count(); ++tab) {
                if (tabs->isTabVisible(tab))
                    told(row->child(tab), nameOf(tabs) + u'/' + tabs->tabText(tab));
            }
            return;
        }
        told(QAccessible::queryAccessibleInterface(control), nameOf(control));
    }
    void told(const QAccessibleInterface* told, const QString& name)
    {
        if ((told == nullptr || told->text(QAccessible::Name).trimmed().isEmpty()) && !untold_.contains(name + 'N')) {
            untold_.insert(name + 'N');
            failures_.append(name + QStringLiteral(": no accessible name"));
        }
        if ((told == nullptr || told->text(QAccessible::Description).trimmed().isEmpty()) &&
            !untold_.contains(name + 'D')) {
            untold_.insert(name + 'D');
            failures_.append(name + QStringLiteral(": no accessible description"));
        }
    }

    QSet<QString> untold_;
    QPointer<QWidget> at_;
    QImage focused_;
    QStringList failures_;
};

// Tab from the focused control of the active window all the way round back to it, checking each stop;
// the names of the controls reached, in order. A control may keep the keys for a few presses (a text
// takes Tab from link to link): it counts once.
inline QStringList tabRound(FocusStops& stops)
{
    QWidget* first = QApplication::focusWidget();
    if (first == nullptr)
        return {};
    QStringList reached{nameOf(first)};
    QWidget* last = first;
    stops.arrive(first);
    for (int step = 0; step < 100; ++step) {
        QTest::keyClick(last, Qt::Key_Tab);
        QWidget* at = first->window()->focusWidget();
        if (at == last)
            continue;
        stops.leave();
        if (at == first)
            return reached;
        if (at == nullptr)
            break;
        reached.append(nameOf(at));
        stops.arrive(at);
        last = at;
    }
    // A window of one control keeps the keys on it; past the first, a control that keeps Tab for good, or
    // a focus lost on the way, leaves a keyboard user stuck.
    if (last == first && first->window()->focusWidget() == first)
        return reached;
    stops.fail(QStringLiteral("Tab does not come round to %1: it stays at %2 after %3")
                   .arg(nameOf(first), nameOf(first->window()->focusWidget()), reached.join(QStringLiteral(", "))));
    return reached;
}

}  // namespace werant::test
