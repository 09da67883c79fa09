/*
 * Builds the program's objects in member order and gives the application its window icon from the
 * resources. It then lets the main window set up the data module and the features. The update
 * check may install updates only in the portable layout.
 */
#include "program.h"

#include "log_file.h"
#include "update/update_check.h"

#include <QApplication>
#include <QIcon>

// Registered on demand: the icon lives in a static library.
static void registerApplicationIcon()
{
    Q_INIT_RESOURCE(app_icons);
}

namespace werant {

Program::Program(const QString& programFolder, const QString& buildTitle, ProgramFolder::Layout layout)
    : gl(buildTitle), fdb(programFolder), features(gl, fdb, programFolder, buildTitle, log::defaultPath())
{
    registerApplicationIcon();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/werant.svg")));
    gl.setUp(fdb, features);
    features.updateCheck->setInstallsUpdates(layout == ProgramFolder::Layout::Portable);
}

}  // namespace werant
