// Every message box of the program goes through here, so tests can read and answer them.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

namespace werant::platform {

class MessageBox {
public:
    // What a test puts in place of the real box: gets the text, returns the button pressed.
    using Handler = std::function<QMessageBox::StandardButton(const QString& text)>;

    // A plain message with one OK button.
    static void inform(QWidget* parent, const QString& text);
    // A question; returns the button pressed.
    static QMessageBox::StandardButton ask(QWidget* parent, const QString& text,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No);
    // An error; the general error handler shows every failure through it.
    static void error(QWidget* parent, const QString& text);

    // Replaces the real boxes (an empty handler restores them).
    static void setHandler(Handler handler);
};

}  // namespace werant::platform
