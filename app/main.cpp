/*
 * Starts the program in a fixed order. First come the environment and the application's
 * description, then the one-off command-line jobs, which end the process. Next come the
 * application object, Polish texts, options, log and theme. The program folder is chosen and
 * locked before anything opens a database, and the register address is settled. Only then are the
 * program's objects built and the event loop entered.
 */
#include "application.h"
#include "command_line.h"
#include "common/edition.h"
#include "common/error.h"
#include "environment.h"
#include "links/browser_sheet.h"
#include "localization.h"
#include "log_file.h"
#include "platform/message_box.h"
#include "program.h"
#include "program_folder.h"
#include "theme.h"
#include "ui/main/register_setting.h"

#include <QDebug>
#include <QDir>

#include <memory>

int main(int argc, char** argv)
{
    werant::ignoreRelativeXdgFolders();
    werant::describeApplication();
    // Each of these returns only when its options are absent, so a one-off job never makes the
    // window application.
    werant::CommandLine::answerInformationRequests(argc, argv);
    werant::CommandLine::answerBackupRequest(argc, argv);
    werant::CommandLine::answerRegisterRequests(argc, argv);
    werant::links::BrowserSheet::prepareApplication();
    werant::Application application(argc, argv);
    werant::usePolish(application);
    const werant::CommandLine commandLine = werant::CommandLine::read(application);
    werant::log::install(werant::log::defaultPath());
    try {
        // A theme that fails is reported in a message box, and the start goes on.
        werant::applyTheme(application, QStringLiteral("Silver"));
    } catch (const werant::Error& error) {
        werant::Application::showError(error.message());
    }

    // The program folder is settled and held before any database is opened.
    const werant::ProgramFolder folder = werant::ProgramFolder::decide(
        QCoreApplication::applicationDirPath(), commandLine.programFolder, werant::edition::buildTitle());
    std::unique_ptr<werant::ProgramFolderLock> lock;
    try {
        lock = folder.take();
        // A second start on a folder that is already held informs the user and ends with 1.
        if (!lock->acquired()) {
            const QString text = QStringLiteral("Program jest już uruchomiony w folderze %1.").arg(folder.path);
            qWarning().noquote() << "werant:" << text;
            werant::platform::MessageBox::inform(nullptr, text);
            return 1;
        }
    } catch (const werant::Error& error) {
        werant::Application::showError(error.message());
        return 1;
    }
    // Set only after the lock is held, so relative paths resolve inside the locked folder.
    if (folder.becomesCurrent)
        QDir::setCurrent(folder.path);

    // --register keeps the register's address for the starts to come; without it the kept one is used.
    QString registerUri;
    try {
        if (commandLine.registerUri) {
            registerUri = *commandLine.registerUri;
            werant::ui::RegisterSetting::save(registerUri);
        } else {
            registerUri = werant::ui::RegisterSetting::load();
        }
    } catch (const werant::Error& error) {
        werant::Application::showError(error.message());
        return 1;
    }

    werant::Program program(folder.path, werant::edition::buildTitle(), folder.layout);
    program.gl.setRegister(registerUri);
    program.gl.showAtStart();
    return werant::Application::exec();
}
