/*
 * Builds the ribbon from plain Qt widgets: a title bar whose buttons minimise the top-level window
 * or report clicks through signals, a tab bar, and a stacked widget of pages whose indices match
 * the tabs'. Each RibbonPage lays out RibbonGroups from left to right, and each group lays out
 * large buttons that show a QAction and record the letter that presses them. Ribbon finds a page's
 * tab by the page's index in pages_, so pages must come only through addPage, which appends to the
 * tab bar, the stack and pages_ in the same order.
 */
#include "ribbon.h"

#include "common/guard.h"
#include "widgets/deferred_icon.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace werant::ui {

namespace {

QIcon titleIcon(const char* name)
{
    return widgets::deferredIcon(QStringLiteral(":/ribbon/%1.svg").arg(QLatin1String(name)));
}

QToolButton* titleButton(QWidget* parent, const QString& name, const QString& accessibleName, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    // The tooltip repeats the accessible name, since these buttons show only an icon.
    button->setToolTip(accessibleName);
    button->setIcon(titleIcon(icon));
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    return button;
}

}  // namespace

RibbonGroup::RibbonGroup(const QString& caption, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("RibbonGroup"));
    setFrameShape(QFrame::StyledPanel);
    setAccessibleName(caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(2);
    // Stretch factor 1 gives the spare height to the button row, which keeps the caption at the
    // bottom of the group.
    layout->addLayout(buttons_, 1);
    caption_ = new QLabel(caption, this);
    caption_->setObjectName(QStringLiteral("RibbonGroupCaption"));
    caption_->setAlignment(Qt::AlignHCenter);
    layout->addWidget(caption_);
}

QToolButton* RibbonGroup::addButton(const QString& name, QAction* action, const QString& keyTip)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setDefaultAction(action);
    // A caption-less action still gives its button a name to read out, taken from its tooltip.
    button->setAccessibleName(action->text().isEmpty() ? action->toolTip() : action->text());
    button->setIconSize(QSize(Ribbon::largeIconSize, Ribbon::largeIconSize));
    button->setToolButtonStyle(action->text().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // AlignTop keeps buttons of different heights lined up along the top of the group.
    buttons_->addWidget(button, 0, Qt::AlignTop);
    // Key tips are kept in the order the buttons were added, which is their order on screen.
    keyTips_.append({button, keyTip});
    return button;
}

QString RibbonGroup::caption() const
{
    return caption_->text();
}

RibbonPage::RibbonPage(const QString& name, const QString& caption, const QString& keyTip, QWidget* parent)
    : QWidget(parent), caption_(caption), keyTip_(keyTip), layout_(new QHBoxLayout(this))
{
    setObjectName(name);
    setAccessibleName(caption);
    layout_->setContentsMargins(2, 2, 2, 2);
    // The trailing stretch packs the groups to the left; addGroup inserts every group before it.
    layout_->addStretch(1);
}

RibbonGroup* RibbonPage::addGroup(const QString& caption)
{
    auto* group = new RibbonGroup(caption, this);
    // count() - 1 is the stretch's place, so a new group lands after the groups already added and
    // still before the stretch.
    layout_->insertWidget(layout_->count() - 1, group);
    groups_.append(group);
    return group;
}

QList<RibbonGroup::KeyTip> RibbonPage::keyTips() const
{
    QList<RibbonGroup::KeyTip> tips;
    for (const RibbonGroup* group : groups_)
        tips.append(group->keyTips());
    return tips;
}

void RibbonPage::setCaption(const QString& caption)
{
    caption_ = caption;
    setAccessibleName(caption);
    // Ribbon listens to this to rename the page's tab.
    emit captionChanged(caption);
}

Ribbon::Ribbon(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AdvToolBarPager1"));
    setAccessibleName(QStringLiteral("Wstążka"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    titleBar_ = new QWidget(this);
    titleBar_->setObjectName(QStringLiteral("RibbonTitleBar"));
    auto* titleLayout = new QHBoxLayout(titleBar_);
    titleLayout->setContentsMargins(4, 2, 2, 2);
    auto* application = new QToolButton(titleBar_);
    application->setObjectName(QStringLiteral("ApplicationButton"));
    application->setText(QStringLiteral("ZR"));
    application->setAccessibleName(QStringLiteral("ZR"));
    application->setAccessibleDescription(QStringLiteral("Znak programu, bez poleceń"));
    // It runs nothing, so the keys pass it by.
    application->setFocusPolicy(Qt::NoFocus);
    application->setFixedSize(34, 34);
    titleLayout->addWidget(application);
    title_ = new QLabel(titleBar_);
    title_->setObjectName(QStringLiteral("RibbonTitle"));
    title_->setAlignment(Qt::AlignCenter);
    titleLayout->addWidget(title_, 1);
    auto* minimize =
        titleButton(titleBar_, QStringLiteral("MinimizeButton"), QStringLiteral("Minimalizuj"), "window-minimize");
    maximize_ =
        titleButton(titleBar_, QStringLiteral("MaximizeButton"), QStringLiteral("Maksymalizuj"), "window-maximize");
    auto* close = titleButton(titleBar_, QStringLiteral("CloseButton"), QStringLiteral("Zamknij"), "window-close");
    titleLayout->addWidget(minimize);
    titleLayout->addWidget(maximize_);
    titleLayout->addWidget(close);
    layout->addWidget(titleBar_);
    // Minimising is done here on the top-level window, while maximise and close are only reported,
    // leaving the window to act.
    connect(minimize, &QToolButton::clicked, this, guarded([this] { window()->showMinimized(); }));
    connect(maximize_, &QToolButton::clicked, this, &Ribbon::maximizeClicked);
    connect(close, &QToolButton::clicked, this, &Ribbon::closeClicked);

    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("RibbonTabs"));
    tabs_->setAccessibleName(QStringLiteral("Strony wstążki"));
    tabs_->setAccessibleDescription(
        QStringLiteral("Następna strona: Ctrl+Tab lub Ctrl+PgDn, poprzednia: Ctrl+Shift+Tab "
                       "lub Ctrl+PgUp; litery stron po naciśnięciu Alt lub F10"));
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    tabRow->addWidget(tabs_, 1);
    fold_ = new QToolButton(this);
    fold_->setObjectName(QStringLiteral("FoldButton"));
    fold_->setAccessibleName(QStringLiteral("Zwiń wstążkę"));
    fold_->setAccessibleDescription(QStringLiteral("Zwija wstążkę do kart stron i rozwija ją (Ctrl+F1)"));
    fold_->setCheckable(true);
    fold_->setArrowType(Qt::UpArrow);
    fold_->setAutoRaise(true);
    tabRow->addWidget(fold_);
    layout->addLayout(tabRow);

    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("RibbonPages"));
    // A wide page is cut off at the window's edge rather than keeping the window from getting narrower.
    stack_->setMinimumWidth(1);
    layout->addWidget(stack_);

    // The stack follows the tab bar by index alone, which holds because addPage adds each page to
    // both in the same order.
    connect(tabs_, &QTabBar::currentChanged, stack_, &QStackedWidget::setCurrentIndex);
    // setFolded checks the button again, but setChecked with an unchanged value emits no toggled,
    // so this does not loop.
    connect(fold_, &QToolButton::toggled, this, guarded([this](bool folded) { setFolded(folded); }));
}

RibbonPage* Ribbon::addPage(const QString& name, const QString& caption, const QString& keyTip, bool tabVisible)
{
    auto* page = new RibbonPage(name, caption, keyTip, stack_);
    stack_->addWidget(page);
    const int index = tabs_->addTab(caption);
    // The tooltip spells out the keys, for example "Klawisze: Alt, D" for a page whose key tip is
    // D.
    tabs_->setTabToolTip(index, QStringLiteral("Klawisze: Alt, %1").arg(keyTip));
    tabs_->setTabVisible(index, tabVisible);
    pages_.append(page);
    connect(page, &RibbonPage::captionChanged, this,
            guarded([this, page](const QString& text) { tabs_->setTabText(int(pages_.indexOf(page)), text); }));
    return page;
}

RibbonPage* Ribbon::page(const QString& name) const
{
    for (RibbonPage* page : pages_) {
        // Pages are matched by object name; the first match wins, and an unknown name gives
        // nullptr.
        if (page->objectName() == name)
            return page;
    }
    return nullptr;
}

void Ribbon::setPageTabVisible(RibbonPage* page, bool visible)
{
    tabs_->setTabVisible(int(pages_.indexOf(page)), visible);
}

bool Ribbon::isPageTabVisible(RibbonPage* page) const
{
    return tabs_->isTabVisible(int(pages_.indexOf(page)));
}

void Ribbon::setActivePage(RibbonPage* page)
{
    tabs_->setCurrentIndex(int(pages_.indexOf(page)));
}

RibbonPage* Ribbon::activePage() const
{
    // QList::value gives nullptr when no tab is current (index -1).
    return pages_.value(tabs_->currentIndex());
}

void Ribbon::stepActivePage(int step)
{
    const QList<RibbonPage*> visible = visiblePages();
    if (visible.isEmpty())
        return;
    const auto count = visible.size();
    // at is -1 when the active page's tab is hidden, and the step then counts from the first shown
    // tab.
    const auto at = visible.indexOf(activePage());
    // step % count lies between -(count - 1) and count - 1, so adding count keeps the sum
    // non-negative before the last modulo. With three shown tabs, the first one active and step
    // -1: -1 % 3 is -1, and (0 - 1 + 3) % 3 is 2, the last tab; step 4 gives (0 + 1 + 3) % 3 = 1.
    setActivePage(visible.at(((at < 0 ? 0 : at) + step % count + count) % count));
}

QList<RibbonPage*> Ribbon::visiblePages() const
{
    QList<RibbonPage*> visible;
    // pages_ is in tab order from left to right, since addPage appends to both.
    for (RibbonPage* page : pages_) {
        if (isPageTabVisible(page))
            visible.append(page);
    }
    return visible;
}

QRect Ribbon::tabRect(RibbonPage* page) const
{
    const QRect rect = tabs_->tabRect(int(pages_.indexOf(page)));
    // The tab bar gives the rectangle in its own coordinates; only the top-left corner needs
    // mapping, as the size does not change.
    return QRect(tabs_->mapTo(this, rect.topLeft()), rect.size());
}

void Ribbon::setTitle(const QString& title)
{
    title_->setText(title);
    title_->setAccessibleName(title);
}

QString Ribbon::title() const
{
    return title_->text();
}

void Ribbon::setFolded(bool folded)
{
    // Hiding the stack leaves the title bar and the tab row in place.
    stack_->setVisible(!folded);
    // Checking the button here keeps it in step when folding comes from a keyboard shortcut
    // instead of a click, and isFolded reads this state back.
    fold_->setChecked(folded);
    fold_->setArrowType(folded ? Qt::DownArrow : Qt::UpArrow);
    fold_->setAccessibleName(folded ? QStringLiteral("Rozwiń wstążkę") : QStringLiteral("Zwiń wstążkę"));
}

bool Ribbon::isFolded() const
{
    return fold_->isChecked();
}

void Ribbon::setWindowMaximized(bool maximized)
{
    // Only the button's look and name change; the window's state is up to whoever handles
    // maximizeClicked.
    maximize_->setIcon(titleIcon(maximized ? "window-restore" : "window-maximize"));
    maximize_->setAccessibleName(maximized ? QStringLiteral("Przywróć") : QStringLiteral("Maksymalizuj"));
}

}  // namespace werant::ui
