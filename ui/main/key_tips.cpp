/*
 * Shows the ribbon's key-tip letters and acts on what the user types while they are shown. An
 * event filter on the whole application sees every event, but acts on keys only when they reach
 * widgets whose window is `window_`. `level_` moves between Hidden, Pages and Buttons. `altAlone_`
 * follows a bare Alt press until its release. `unfolded_` records that the tips opened a folded
 * ribbon, so that going back to the page tips or hiding them folds it again. Each change of level
 * deletes the old badges and places new labels over the window.
 */
#include "key_tips.h"

#include "ribbon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QToolButton>

namespace werant::ui {

namespace {

// The letter of a key, or nothing for a key that types no letter.
QString letterOf(const QKeyEvent& key)
{
    // Qt's codes for A to Z run in sequence and stand for both cases, so the result is always
    // upper case. For example, Key_C gives 'A' + 2, which is "C". Letters outside A–Z give an
    // empty string.
    if (key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z)
        return QString(QChar(u'A' + (key.key() - Qt::Key_A)));
    return {};
}

// Lets a modifier pressed while the tips are shown pass through without hiding them.
bool isModifier(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt ||
           key == Qt::Key_AltGr;
}

}  // namespace

// Parented to the window, so it is destroyed with it. The filter on `qApp` sees events for every
// object in the program.
KeyTips::KeyTips(Ribbon& ribbon, QWidget& window) : QObject(&window), ribbon_(ribbon), window_(window)
{
    qApp->installEventFilter(this);
}

KeyTips::~KeyTips()
{
    // Stops `qApp` from calling a filter that is being destroyed.
    qApp->removeEventFilter(this);
}

void KeyTips::showPageTips()
{
    clearBadges();
    // This is the way back from the button tips after Esc: a ribbon that the tips unfolded is
    // folded again.
    if (unfolded_) {
        ribbon_.setFolded(true);
        unfolded_ = false;
    }
    level_ = Level::Pages;
    for (RibbonPage* page : ribbon_.visiblePages()) {
        const QRect tab = ribbon_.tabRect(page);
        // Each badge sits on the middle of the tab's bottom edge. It is mapped from ribbon
        // coordinates to window coordinates because the badges are children of the window.
        addBadge(page->keyTip(), ribbon_.mapTo(&window_, QPoint(tab.center().x(), tab.bottom())));
    }
}

void KeyTips::showButtonTips(RibbonPage* page)
{
    clearBadges();
    ribbon_.setActivePage(page);
    // The ribbon is unfolded only if it was folded, and `unfolded_` remembers this so only such a
    // ribbon is folded again later.
    if (ribbon_.isFolded()) {
        ribbon_.setFolded(false);
        unfolded_ = true;
    }
    level_ = Level::Buttons;
    for (const RibbonGroup::KeyTip& tip : page->keyTips()) {
        // The button's size is only known once the page is laid out.
        tip.button->ensurePolished();
        page->layout()->activate();
        // On the lower right of the icon, clear of the caption under it.
        const QRect area = tip.button->rect();
        const QSize icon = tip.button->iconSize();
        // For a button 60 pixels wide with a 32-pixel icon, x is 30 + 16 = 46 and y is top + 2 +
        // 24, which is three quarters of the way down the icon.
        addBadge(tip.letter, tip.button->mapTo(&window_, QPoint(area.center().x() + icon.width() / 2,
                                                                area.top() + 2 + icon.height() * 3 / 4)));
    }
}

void KeyTips::hide()
{
    clearBadges();
    level_ = Level::Hidden;
    if (unfolded_) {
        ribbon_.setFolded(true);
        unfolded_ = false;
    }
}

void KeyTips::clearBadges()
{
    // Deletes the labels and then drops the pointers, so nothing dangling is left in `badges_`.
    qDeleteAll(badges_);
    badges_.clear();
}

void KeyTips::addBadge(const QString& letter, const QPoint& anchor)
{
    auto* badge = new QLabel(letter, &window_);
    badge->setObjectName(QStringLiteral("KeyTip"));
    badge->setTextFormat(Qt::PlainText);
    badge->setAlignment(Qt::AlignCenter);
    // Clicks go through the badge to the widget under it.
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge->setStyleSheet(
        QStringLiteral("QLabel#KeyTip { background: #3b3b3b; color: white; border: 1px solid white;"
                       " border-radius: 3px; padding: 0px 3px; font-weight: bold; }"));
    badge->adjustSize();
    // The badge is at least as wide as it is high, so a label 12 wide and 18 high becomes 18 by
    // 18.
    const QSize size = badge->size().expandedTo(QSize(badge->height(), 0));
    badge->resize(size);
    // Centres the badge on the anchor.
    badge->move(anchor.x() - size.width() / 2, anchor.y() - size.height() / 2);
    badge->show();
    badge->raise();
    badges_.append(badge);
}

bool KeyTips::inWindow(QObject* watched) const
{
    // Dialogs and other top-level windows do not count, so their keys pass untouched.
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget != nullptr && widget->window() == &window_;
}

bool KeyTips::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // While tips are shown a letter is theirs, never a shortcut's.
        if (level_ != Level::Hidden && inWindow(watched)) {
            // Accepting the override sends the key on as an ordinary key press instead of firing a
            // shortcut.
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (inWindow(watched))
            return typed(static_cast<const QKeyEvent&>(*event));
        break;
    case QEvent::KeyRelease: {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // Only a real release of an Alt that was pressed alone toggles the tips: from Hidden it
        // shows the page tips, from any other level it hides them.
        if (key.key() == Qt::Key_Alt && altAlone_ && !key.isAutoRepeat() && inWindow(watched)) {
            altAlone_ = false;
            if (level_ == Level::Hidden)
                showPageTips();
            else
                hide();
            return true;
        }
        break;
    }
    // A click or wheel anywhere in the program, not only in the window, cancels a pending Alt and
    // hides the tips.
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        altAlone_ = false;
        if (level_ != Level::Hidden)
            hide();
        break;
    case QEvent::WindowDeactivate:
    case QEvent::Resize:
        // Only events of the window itself count here; the badges are placed once, at fixed
        // positions.
        if (watched == &window_ && level_ != Level::Hidden)
            hide();
        break;
    default:
        break;
    }
    // Every other event goes on unchanged.
    return false;
}

bool KeyTips::typed(const QKeyEvent& key)
{
    // Held keys are swallowed while the tips are shown and passed on otherwise; they leave
    // `altAlone_` as it was.
    if (key.isAutoRepeat())
        return level_ != Level::Hidden;
    // Some platforms count Alt among the modifiers of its own press, some do not.
    if (key.key() == Qt::Key_Alt && (key.modifiers() & ~Qt::AltModifier) == Qt::NoModifier) {
        altAlone_ = true;
        // The Alt press itself still goes on; only its release is acted on.
        return false;
    }
    altAlone_ = false;
    if (key.key() == Qt::Key_F10 && key.modifiers() == Qt::NoModifier) {
        if (level_ == Level::Hidden)
            showPageTips();
        else
            hide();
        return true;
    }
    // While hidden, every key except F10 passes.
    if (level_ == Level::Hidden || isModifier(key.key()))
        return false;
    if (key.key() == Qt::Key_Escape) {
        // Esc steps back one level: Buttons goes to Pages, which folds the ribbon again, and Pages
        // goes to Hidden.
        if (level_ == Level::Buttons)
            showPageTips();
        else
            hide();
        return true;
    }
    const QString letter = letterOf(key);
    // An arrow key, for example, hides the tips and still moves as usual.
    if (letter.isEmpty()) {
        // Any other key leaves the tips and does what it always does.
        hide();
        return false;
    }
    if (level_ == Level::Pages) {
        for (RibbonPage* page : ribbon_.visiblePages()) {
            if (page->keyTip() == letter) {
                showButtonTips(page);
                return true;
            }
        }
    } else {
        for (const RibbonGroup::KeyTip& tip : ribbon_.activePage()->keyTips()) {
            if (tip.letter == letter) {
                // Hiding first removes the badges and refolds the ribbon before the button's
                // action runs.
                hide();
                tip.button->click();
                return true;
            }
        }
    }
    // A letter that belongs to no tip keeps the tips shown, beeps and is swallowed.
    QApplication::beep();
    return true;
}

}  // namespace werant::ui
