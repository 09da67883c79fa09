// The companion updater: waits until the program that started it has ended, then starts it again, so
// the files an update put in place are the ones running. What to wait for and what to start is in
// "Roderedezida.restart" next to this program: the process number on the first line and the program's
// file name (in this folder) on the second.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <signal.h>
#include <cerrno>

namespace {

constexpr int waitLimitMs = 60000;

bool running(qint64 pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QDir folder(QCoreApplication::applicationDirPath());
    QFile restart(folder.filePath(QStringLiteral("Roderedezida.restart")));
    if (!restart.open(QIODevice::ReadOnly))
        return 0;  // started by hand: nothing to wait for
    const qint64 pid = restart.readLine().trimmed().toLongLong();
    const QString program = QString::fromUtf8(restart.readLine().trimmed());
    restart.close();
    restart.remove();

    // Only a program in this folder is ever started, whatever the file says.
    if (program.isEmpty() || program != QFileInfo(program).fileName() || program == QLatin1String("..") ||
        !QFileInfo(folder.filePath(program)).isExecutable())
        return 1;

    const QDeadlineTimer deadline(waitLimitMs);
    while (running(pid)) {
        // Two copies would fight over the databases' exclusive locks: give up rather than start one.
        if (deadline.hasExpired())
            return 1;
        QThread::msleep(100);
    }
    // Started in its own folder, with a PWD that says so: the one inherited from here names the
    // folder this companion was started from, which a shell would take at its word.
    QProcess restarted;
    restarted.setProgram(folder.filePath(program));
    restarted.setWorkingDirectory(folder.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PWD"), folder.path());
    restarted.setProcessEnvironment(environment);
    return restarted.startDetached() ? 0 : 1;
}
