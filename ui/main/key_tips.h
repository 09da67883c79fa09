// The ribbon's key tips: Alt pressed and let go on its own, or F10, puts a letter on each page tab; a
// page's letter opens that page and puts a letter on each of its buttons; a button's letter presses the
// button. Esc goes back one step; Alt or F10 again, a click, another key or leaving the window hides them.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QKeyEvent;
class QLabel;
class QPoint;
class QWidget;

namespace werant::ui {

class Ribbon;
class RibbonPage;

class KeyTips : public QObject {
    Q_OBJECT
public:
    enum class Level { Hidden, Pages, Buttons };

    // Watches the keys typed anywhere in `window`, whose ribbon is `ribbon`.
    KeyTips(Ribbon& ribbon, QWidget& window);
    ~KeyTips() override;
    Q_DISABLE_COPY_MOVE(KeyTips)

    Level level() const { return level_; }
    // The letters on show, as small labels over the window.
    QList<QLabel*> badges() const { return badges_; }

    // Shows the letters of the page tabs.
    void showPageTips();
    void hide();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inWindow(QObject* watched) const;
    // Whether the key was the tips' to take.
    bool typed(const QKeyEvent& key);
    void showButtonTips(RibbonPage* page);
    void clearBadges();
    void addBadge(const QString& letter, const QPoint& anchor);

    Ribbon& ribbon_;
    QWidget& window_;
    Level level_ = Level::Hidden;
    QList<QLabel*> badges_;
    // Alt went down and nothing else happened since: its release shows the tips.
    bool altAlone_ = false;
    // The ribbon was folded and a page was opened over it by its letter: it folds again afterwards.
    bool unfolded_ = false;
};

}  // namespace werant::ui
