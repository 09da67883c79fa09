/*
 * Sends each message box through show, which passes the text through shownText and then either
 * gives it to the handler a test installed or opens a modal QMessageBox showing it as plain text.
 * The handler is a function-local static shared by every caller; setHandler replaces it, and an
 * empty function brings back the real boxes.
 */
#include "message_box.h"

#include "common/shown_text.h"

#include <QApplication>

namespace werant::platform {

namespace {

MessageBox::Handler& handler()
{
    static MessageBox::Handler instance;
    return instance;
}

QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                 QMessageBox::StandardButtons buttons)
{
    // Messages carry server answers, file names and error texts: shown as plain text, never as markup.
    const QString shown = shownText(text);
    // An empty std::function tests false, so the real box is used.
    if (handler())
        return handler()(shown);
    QMessageBox box(icon, QApplication::applicationDisplayName(), QString(), buttons, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
    // exec blocks in a local event loop until a button is pressed.
    return QMessageBox::StandardButton(box.exec());
}

}  // namespace

void MessageBox::inform(QWidget* parent, const QString& text)
{
    show(parent, QMessageBox::Information, text, QMessageBox::Ok);
}

QMessageBox::StandardButton MessageBox::ask(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons)
{
    return show(parent, QMessageBox::Question, text, buttons);
}

void MessageBox::error(QWidget* parent, const QString& text)
{
    show(parent, QMessageBox::Critical, text, QMessageBox::Ok);
}

void MessageBox::setHandler(Handler replacement)
{
    handler() = std::move(replacement);
}

}  // namespace werant::platform
