// A window without the system's frame: the program draws its own title bar, by which the window moves,
// with a thin border to resize it by. It maximises and restores itself and opens where the last run
// left it. Where a window manager is present the system moves and resizes it; where none is, the window
// follows the pointer itself.
#pragma once

#include "ui/main/placement.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

namespace werant::ui {

// The window edges that a pointer at `point` (in window coordinates) grabs: within `grip` pixels of
// the border of a window of size `size`.
Qt::Edges edgesAt(const QSize& size, const QPoint& point, int grip);

// `start` with the grabbed `edges` moved by `delta`, never smaller than `minimum`.
QRect resized(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum);

class FramelessWindow : public QWidget {
    Q_OBJECT
public:
    explicit FramelessWindow(QWidget* parent = nullptr);

    // Dragging `bar` moves the window; a double-click on it maximises or restores the window.
    void setTitleBar(QWidget* bar);

    // Shows the window as it was left at the last run (maximised the first time).
    void showAtStart();
    // Maximise, or restore to the size the window had before (three quarters of the screen at first).
    void toggleMaximized();

signals:
    void maximizedChanged(bool maximized);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Moves the window by the title bar where the system cannot (no window manager).
    bool moveByHand(QEvent* event);
    void rememberPlacement();

    Placement placement_;
    QWidget* titleBar_ = nullptr;
    QPoint grabbed_;  // where the title bar was grabbed, relative to the window, while moving by hand
    bool moving_ = false;
    Qt::Edges resizing_;  // the edges being dragged where the system cannot resize the window
    QPoint resizeStart_;
    QRect resizeFrom_;
};

}  // namespace werant::ui
