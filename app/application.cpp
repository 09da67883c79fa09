#include "application.h"

#include "platform/message_box.h"

#include <QDebug>

#include <exception>

namespace werant {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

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
