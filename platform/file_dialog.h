// Every file name the user chooses goes through here, so tests can answer in place of the dialog.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace werant::platform {

class FileDialog {
public:
    // What a test puts in place of the real dialog: gets the suggested path, returns the chosen one
    // (empty: cancelled).
    using Handler = std::function<QString(const QString& suggested)>;

    // Asks where to save a file; `suggested` is the full path offered, `filter` the kinds shown
    // ("Pliki PDF (*.pdf)"). Empty when the user cancelled. A name typed without the filter's
    // extension gets it.
    static QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                const QString& filter);

    // Asks which existing file to open; `suggested` is the full path offered. Empty when cancelled.
    static QString openFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                const QString& filter);

    // Replaces the real dialog (an empty handler restores it).
    static void setHandler(Handler handler);
};

}  // namespace werant::platform
