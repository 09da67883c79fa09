#include "application.h"
#include "common/edition.h"
#include "common/error.h"
#include "program.h"
#include "theme.h"

int main(int argc, char** argv)
{
    werant::Application application(argc, argv);
    application.setApplicationName(QStringLiteral("werant"));
    application.setApplicationDisplayName(werant::edition::buildTitle());
    try {
        werant::applyTheme(application, QStringLiteral("Silver"));
    } catch (const werant::Error& error) {
        werant::Application::showError(error.message());
    }
    werant::Program program(QCoreApplication::applicationDirPath(), werant::edition::buildTitle());
    program.gl.showMaximized();
    return werant::Application::exec();
}
