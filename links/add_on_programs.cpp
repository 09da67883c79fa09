#include "add_on_programs.h"

#include <QDir>
#include <QStandardPaths>

namespace werant::links {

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

QString notepadProgram(const QString& windowsFolder)
{
    const QString notepad = QStringLiteral("notepad.exe");
    if (windowsFolder.isEmpty())
        return notepad;
    const QString folder = QDir::toNativeSeparators(windowsFolder);
    return folder.endsWith(QDir::separator()) ? folder + notepad : folder + QDir::separator() + notepad;
}

QString textEditorProgram()
{
#if defined(Q_OS_WIN)
    return notepadProgram(qEnvironmentVariable("SystemRoot", qEnvironmentVariable("windir")));
#elif defined(Q_OS_MACOS)
    return QStringLiteral("/System/Applications/TextEdit.app/Contents/MacOS/TextEdit");
#else
    // GNOME's, KDE's, Xfce's, Cinnamon's and MATE's own editors, then the older GNOME one.
    const char* const editors[] = {"gnome-text-editor", "kwrite", "mousepad", "xed", "pluma", "gedit"};
    for (const char* editor : editors) {
        const QString found = QStandardPaths::findExecutable(QString::fromUtf8(editor));
        if (!found.isEmpty())
            return found;
    }
    return {};
#endif
}

}  // namespace werant::links
