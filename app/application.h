// The application object and the general error handler: an exception that leaves any event handler
// is shown in a message box and the program goes on.
#pragma once

#include <QApplication>

namespace werant {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows `text` as an error, over the active window.
    static void showError(const QString& text);
};

}  // namespace werant
