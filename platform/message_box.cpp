#include "message_box.h"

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
    if (handler())
        return handler()(text);
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, buttons, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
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
