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
    // caption); `name` is its object name.
    QToolButton* addButton(const QString& name, QAction* action);
    QString caption() const;

private:
    QHBoxLayout* buttons_;
    QLabel* caption_;
};

class RibbonPage : public QWidget {
    Q_OBJECT
public:
    RibbonPage(const QString& name, const QString& caption, QWidget* parent = nullptr);

    RibbonGroup* addGroup(const QString& caption);
    QList<RibbonGroup*> groups() const { return groups_; }
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

signals:
    void captionChanged(const QString& caption);

private:
    QString caption_;
    QList<RibbonGroup*> groups_;
    QHBoxLayout* layout_;
};

class Ribbon : public QWidget {
    Q_OBJECT
public:
    explicit Ribbon(QWidget* parent = nullptr);

    RibbonPage* addPage(const QString& name, const QString& caption, bool tabVisible = true);
    QList<RibbonPage*> pages() const { return pages_; }
    RibbonPage* page(const QString& name) const;

    void setPageTabVisible(RibbonPage* page, bool visible);
    bool isPageTabVisible(RibbonPage* page) const;
    void setActivePage(RibbonPage* page);
    RibbonPage* activePage() const;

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
