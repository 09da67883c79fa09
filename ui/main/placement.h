// Where the frameless main window stands: its restored size, and the size and position remembered
// between runs.
#pragma once

#include <QRect>
#include <QString>

namespace werant::ui {

// A restored window on a screen whose free area is `available`: three quarters of it, centred.
QRect restoredGeometry(const QRect& available);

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
    // Why `file()` cannot be written now, as words to put in a message, or empty when it can. Creates
    // the configuration folder of a new account. QSettings would wait on a FIFO or a held lock for as
    // long as it takes, so the file and its lock must be small regular files and the lock free.
    static QString writeRefusal();

    // Whether QSettings may read `file()`: not when it is not a regular file of at most 1 MiB (a FIFO,
    // a link, a huge file), which is then named in a warning.
    static bool settingsReadable();
    // Whether QSettings may write `file()`: it is readable, and its lock file is free and harmless.
    // When not, a warning ends with `lost` (what was not saved).
    static bool settingsWritable(const QString& lost);

    // The restored geometry to use on a screen whose free area is `available`: the saved one when it
    // fits there, otherwise three quarters of the screen.
    QRect normalOn(const QRect& available) const;
};

}  // namespace werant::ui
