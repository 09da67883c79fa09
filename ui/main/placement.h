// Where the frameless main window stands: its restored size, the edges a pointer grabs, and the size
// and position remembered between runs.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace werant::ui {

// A restored window on a screen whose free area is `available`: three quarters of it, centred.
QRect restoredGeometry(const QRect& available);

// The window edges that a pointer at `point` (in window coordinates) grabs: within `grip` pixels of
// the border of a window of size `size`.
Qt::Edges edgesAt(const QSize& size, const QPoint& point, int grip);

// `start` with the grabbed `edges` moved by `delta`, never smaller than `minimum`.
QRect resized(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum);

// The window as it was left: its restored geometry and whether it was maximised.
struct Placement {
    QRect normal;
    bool maximized = true;

    // The file that keeps it: the user's configuration folder, never the program folder (a test's own
    // folder under QStandardPaths' test mode).
    static QString file();
    // What `file()` holds; maximised with no restored geometry when nothing was saved. A file that is
    // not a regular one of at most 1 MiB (a FIFO, a link, a huge file) is named in a warning and
    // neither read nor written over: the window starts with these defaults.
    static Placement load();
    void save() const;

    // The restored geometry to use on a screen whose free area is `available`: the saved one when it
    // fits there, otherwise three quarters of the screen.
    QRect normalOn(const QRect& available) const;
};

}  // namespace werant::ui
