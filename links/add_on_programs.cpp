#include "add_on_programs.h"

#include "common/error.h"
#include "desktop_entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <utility>

namespace werant::links {

namespace {

// The program `name` names: a path to it, or a name looked up on the search path; empty when there is
// no such program.
QString executable(const QString& name)
{
    if (!name.contains(u'/'))
        return QStandardPaths::findExecutable(name);
    const QFileInfo file(name);
    return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
}

// `command` in the first terminal found: the system's chosen one, then the desktops' own and xterm, each
// with its option that runs the rest of its command line.
ProgramCall inTerminal(const QStringList& command)
{
    const std::pair<const char*, const char*> terminals[] = {
        {"x-terminal-emulator", "-e"}, {"gnome-terminal", "--"}, {"konsole", "-e"},
        {"xfce4-terminal", "-x"},      {"mate-terminal", "-x"},  {"xterm", "-e"}};
    for (const auto& [name, option] : terminals) {
        const QString terminal = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!terminal.isEmpty())
            return {terminal, QStringList{QString::fromLatin1(option)} + command};
    }
    return {};
}

// `command` ready to start: its program found (in a terminal when `terminal`), or nothing.
ProgramCall runnable(QStringList command, bool terminal)
{
    const QString program = command.isEmpty() ? QString() : executable(command.front());
    if (program.isEmpty())
        return {};
    command.front() = program;
    if (terminal)
        return inTerminal(command);
    return {command.takeFirst(), command};
}

// The desktop's default application for plain text, as xdg-mime names it (by its desktop entry).
ProgramCall defaultTextApplication()
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return {};
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")});
    // It reads a few small files; one that hangs must not hold the window for long.
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished();
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    const QString id =
        QString::fromUtf8(query.readAllStandardOutput()).section(u'\n', 0, 0).section(u';', 0, 0).trimmed();
    if (!id.endsWith(QLatin1String(".desktop")) || id.contains(u'/'))
        return {};
    QFile entry(QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id));
    if (entry.fileName().isEmpty() || !entry.open(QIODevice::ReadOnly))
        return {};
    // An entry is a few lines; the rest of a larger file is not read.
    const DesktopCommand command = readDesktopEntry(entry.read(64 * 1024));
    return runnable(command.command, command.terminal);
}

// $VISUAL, else $EDITOR, each a command line, in a terminal.
ProgramCall terminalEditor()
{
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        const ProgramCall call = runnable(QProcess::splitCommand(qEnvironmentVariable(variable)), true);
        if (!call.program.isEmpty())
            return call;
    }
    return {};
}

}  // namespace

QString addOnProgram(const QString& programFolder, AddOn addOn)
{
    QString below;
    switch (addOn) {
    case AddOn::Scheduler:
        below = QStringLiteral("/dodatki/terminarz/planorix.exe");
        break;
    case AddOn::CostEstimation:
        below = QStringLiteral("/dodatki/KOSTRAZR/KOSTRAZR.exe");
        break;
    case AddOn::Calculations:
        below = QStringLiteral("/dodatki/kalkulacje/kalkulacje.exe");
        break;
    }
    return QDir::toNativeSeparators(programFolder + below);
}

ProgramCall textEditor()
{
    // GNOME's, KDE's, Xfce's, Cinnamon's and MATE's own editors, then the older GNOME one.
    const QStringList editors{QStringLiteral("gnome-text-editor"),
                              QStringLiteral("kwrite"),
                              QStringLiteral("mousepad"),
                              QStringLiteral("xed"),
                              QStringLiteral("pluma"),
                              QStringLiteral("gedit")};
    for (const QString& editor : editors) {
        const QString found = QStandardPaths::findExecutable(editor);
        if (!found.isEmpty())
            return {found, {}};
    }
    for (const ProgramCall& fallback : {defaultTextApplication(), terminalEditor()}) {
        if (!fallback.program.isEmpty())
            return fallback;
    }
    throw Error(QStringLiteral("Nie znaleziono edytora tekstu: nie ma żadnego ze znanych edytorów (%1), pulpit nie "
                               "wskazuje programu do plików tekstowych, a zmienne VISUAL i EDITOR nie podają "
                               "edytora, który można uruchomić w terminalu.")
                    .arg(editors.join(QStringLiteral(", "))));
}

}  // namespace werant::links
