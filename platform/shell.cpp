/*
 * Gives the desktop shell one access point: instance returns the Shell set through setInstance, or
 * else a DesktopShell held in a function-local static. DesktopShell reports a failed open or start
 * only to the debug output.
 */
#include "shell.h"

#include <QDebug>
#include <QDesktopServices>
#include <QProcess>

namespace werant::platform {

namespace {

class DesktopShell : public Shell {
public:
    void open(const QUrl& target) override
    {
        if (!QDesktopServices::openUrl(target))
            qDebug() << "no application opened" << target;
    }

    void start(const QString& program, const QStringList& arguments) override
    {
        if (!QProcess::startDetached(program, arguments))
            qDebug() << "could not start" << program;
    }
};

Shell*& current()
{
    static Shell* shell = nullptr;
    return shell;
}

}  // namespace

Shell& Shell::instance()
{
    static DesktopShell desktop;
    // A shell put in place is used only while its owner keeps it alive and set.
    return current() != nullptr ? *current() : desktop;
}

void Shell::setInstance(Shell* shell)
{
    current() = shell;
}

}  // namespace werant::platform
