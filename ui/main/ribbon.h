// The ribbon `AdvToolBarPager1`: the frameless main window's title bar (round "ZR" button, title,
// minimise / maximise-restore / close), the page tabs with a fold button, and the active page's groups.
// The window moves by the title bar (FramelessWindow::setTitleBar).
#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QHBoxLayout;

namespace werant::ui {

class RibbonGroup : public QFrame {
    Q_OBJECT
public:
    RibbonGroup(const QString& caption, QWidget* parent = nullptr);

    // A large button for `action`, its icon above its caption (the icon alone when the action has no
    // caption); `name` is its object name, `keyTip` the letter that presses it while key tips are shown.
    QToolButton* addButton(const QString& name, QAction* action, const QString& keyTip);
    QString caption() const;

    struct KeyTip {
        QToolButton* button;
        QString letter;
    };
    QList<KeyTip> keyTips() const { return keyTips_; }

private:
    QList<KeyTip> keyTips_;
    QHBoxLayout* buttons_;
    QLabel* caption_;
};

class RibbonPage : public QWidget {
    Q_OBJECT
public:
    RibbonPage(const QString& name, const QString& caption, const QString& keyTip, QWidget* parent = nullptr);

    RibbonGroup* addGroup(const QString& caption);
    QList<RibbonGroup*> groups() const { return groups_; }
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    // The letter that opens the page while key tips are shown.
    QString keyTip() const { return keyTip_; }
    // The key tips of its buttons, group by group.
    QList<RibbonGroup::KeyTip> keyTips() const;

signals:
    void captionChanged(const QString& caption);

private:
    QString caption_;
    QString keyTip_;
    QList<RibbonGroup*> groups_;
    QHBoxLayout* layout_;
};

class Ribbon : public QWidget {
    Q_OBJECT
public:
    explicit Ribbon(QWidget* parent = nullptr);

    RibbonPage* addPage(const QString& name, const QString& caption, const QString& keyTip, bool tabVisible = true);
    QList<RibbonPage*> pages() const { return pages_; }
    RibbonPage* page(const QString& name) const;

    void setPageTabVisible(RibbonPage* page, bool visible);
    bool isPageTabVisible(RibbonPage* page) const;
    void setActivePage(RibbonPage* page);
    RibbonPage* activePage() const;
    // Makes the page `step` tabs to the right (to the left when negative) active, round from the last
    // shown tab to the first.
    void stepActivePage(int step);
    // The pages whose tabs are shown, from left to right.
    QList<RibbonPage*> visiblePages() const;
    // Where the tab of `page` lies, in the ribbon's coordinates.
    QRect tabRect(RibbonPage* page) const;

    void setTitle(const QString& title);
    QString title() const;

    // Folds the ribbon down to its tabs, or unfolds it.
    void setFolded(bool folded);
    bool isFolded() const;

    QWidget* titleBar() const { return titleBar_; }
    // The maximise button restores a maximised window.
    void setWindowMaximized(bool maximized);

    // The edge length of the large buttons' icons, one size for every page.
    static constexpr int largeIconSize = 32;

signals:
    void closeClicked();
    void maximizeClicked();

private:
    QList<RibbonPage*> pages_;
    QLabel* title_;
    QTabBar* tabs_;
    QStackedWidget* stack_;
    QToolButton* fold_;
    QToolButton* maximize_;
    QWidget* titleBar_;
};

}  // namespace werant::ui
