#include "frameless_window.h"

#include "common/guard.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <utility>

namespace werant::ui {

namespace {

constexpr int resizeGrip = 5;

// A screen reader announces the program's window as a window (a frame), as it does a main window, and not
// as a plain area of some window.
QAccessibleInterface* windowAccessible(const QString& /*className*/, QObject* object)
{
    auto* window = qobject_cast<FramelessWindow*>(object);
    return window != nullptr ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

}  // namespace

Qt::Edges edgesAt(const QSize& size, const QPoint& point, int grip)
{
    Qt::Edges edges;
    if (point.x() < grip)
        edges |= Qt::LeftEdge;
    if (point.x() >= size.width() - grip)
        edges |= Qt::RightEdge;
    if (point.y() < grip)
        edges |= Qt::TopEdge;
    if (point.y() >= size.height() - grip)
        edges |= Qt::BottomEdge;
    return edges;
}

QRect resized(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum)
{
    QRect result = start;
    if (edges & Qt::LeftEdge)
        result.setLeft(qMin(start.left() + delta.x(), start.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        result.setRight(qMax(start.right() + delta.x(), start.left() + minimum.width() - 1));
    if (edges & Qt::TopEdge)
        result.setTop(qMin(start.top() + delta.y(), start.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        result.setBottom(qMax(start.bottom() + delta.y(), start.top() + minimum.height() - 1));
    return result;
}

FramelessWindow::FramelessWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setMouseTracking(true);
    static const bool announced = [] {
        QAccessible::installFactory(&windowAccessible);
        return true;
    }();
    Q_UNUSED(announced)
    connect(qApp, &QCoreApplication::aboutToQuit, this, guarded([this] { rememberPlacement(); }));
}

void FramelessWindow::setTitleBar(QWidget* bar)
{
    titleBar_ = bar;
    titleBar_->installEventFilter(this);
}

void FramelessWindow::showAtStart()
{
    placement_ = Placement::load();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (placement_.maximized) {
        // Without a window manager a frameless window is not maximised for us: cover the screen first.
        setGeometry(available);
        showMaximized();
    } else {
        setGeometry(placement_.normalOn(available));
        show();
    }
}

void FramelessWindow::toggleMaximized()
{
    const QScreen* shown = screen();
    const QRect available = shown != nullptr ? shown->availableGeometry() : geometry();
    if (isMaximized()) {
        showNormal();
        setGeometry(placement_.normalOn(available));
    } else {
        // Covering the screen first maximises the window where no window manager does it.
        placement_.normal = geometry();
        setGeometry(available);
        showMaximized();
    }
}

void FramelessWindow::rememberPlacement()
{
    placement_.maximized = isMaximized();
    if (!placement_.maximized)
        placement_.normal = geometry();
    placement_.save();
}

bool FramelessWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The title bar stands in for the window frame: drag to move, double-click to maximise or restore.
    if (watched == titleBar_) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            moving_ = false;
            toggleMaximized();
            return true;
        }
        if (moveByHand(event))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool FramelessWindow::moveByHand(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // A maximised window stays where it is; the system moves the others, or we do where it cannot.
        QWindow* handle = windowHandle();
        moving_ = !isMaximized() && (handle == nullptr || !handle->startSystemMove());
        grabbed_ = mouse->globalPosition().toPoint() - pos();
        return true;
    }
    case QEvent::MouseMove:
        if (moving_)
            move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - grabbed_);
        return moving_;
    case QEvent::MouseButtonRelease:
        return std::exchange(moving_, false);
    default:
        return false;
    }
}

void FramelessWindow::changeEvent(QEvent* event)
{
    // A restored window has a thin border to grab for resizing; a maximised one has none.
    if (event->type() == QEvent::WindowStateChange) {
        const int margin = isMaximized() || isFullScreen() ? 0 : resizeGrip;
        if (layout() != nullptr)
            layout()->setContentsMargins(margin, margin, margin, margin);
        emit maximizedChanged(isMaximized());
    }
    QWidget::changeEvent(event);
}

void FramelessWindow::mousePressEvent(QMouseEvent* event)
{
    const Qt::Edges edges = edgesAt(size(), event->position().toPoint(), resizeGrip);
    if (event->button() != Qt::LeftButton || !edges || isMaximized())
        return QWidget::mousePressEvent(event);
    // The system resizes the window where it can; otherwise the window follows the pointer itself.
    if (windowHandle() != nullptr && windowHandle()->startSystemResize(edges))
        return;
    resizing_ = edges;
    resizeStart_ = event->globalPosition().toPoint();
    resizeFrom_ = geometry();
}

void FramelessWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (resizing_) {
        setGeometry(resized(resizeFrom_, resizing_, event->globalPosition().toPoint() - resizeStart_,
                            minimumSizeHint().expandedTo(QSize(400, 300))));
        return;
    }
    const Qt::Edges edges = isMaximized() ? Qt::Edges() : edgesAt(size(), event->position().toPoint(), resizeGrip);
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        setCursor(Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        setCursor(Qt::SizeHorCursor);
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void FramelessWindow::mouseReleaseEvent(QMouseEvent* event)
{
    resizing_ = {};
    QWidget::mouseReleaseEvent(event);
}

}  // namespace werant::ui
