#include "application.h"
#include "common/edition.h"
#include "common/error.h"
#include "links/browser_sheet.h"
#include "program.h"
#include "theme.h"

#include <QScreen>

int main(int argc, char** argv)
{
    werant::links::BrowserSheet::prepareApplication();
    werant::Application application(argc, argv);
    application.setApplicationName(QStringLiteral("werant"));
    application.setApplicationDisplayName(werant::edition::buildTitle());
    try {
        werant::applyTheme(application, QStringLiteral("Silver"));
    } catch (const werant::Error& error) {
        werant::Application::showError(error.message());
    }
    werant::Program program(QCoreApplication::applicationDirPath(), werant::edition::buildTitle());
    // Without a window manager a frameless window is not maximised for us: cover the screen first.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        program.gl.setGeometry(screen->availableGeometry());
    program.gl.showMaximized();
    return werant::Application::exec();
}
