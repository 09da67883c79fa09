#include "application.h"

#include "common/guard.h"
#include "platform/message_box.h"

#include <QDebug>

#include <exception>

namespace werant {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setErrorHandler(&Application::showError);
}

// The last resort: handlers connected to signals stop their own errors (common/guard.h); an error that
// still leaves an event handler is shown here.
bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
    } catch (...) {
        showError(QStringLiteral("Nieznany błąd"));
    }
    return false;
}

void Application::showError(const QString& text)
{
    qWarning().noquote() << "werant: error:" << text;
    platform::MessageBox::error(QApplication::activeWindow(), text);
}

}  // namespace werant
