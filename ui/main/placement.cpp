#include "placement.h"

#include "common/regular_file.h"

#include <QDebug>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>

namespace werant::ui {

QRect restoredGeometry(const QRect& available)
{
    QRect restored(QPoint(), available.size() * 3 / 4);
    restored.moveCenter(available.center());
    return restored;
}

QString Placement::file()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/werant.ini");
}

namespace {

// Far more than the few lines the program writes: a larger file is not the program's.
constexpr qint64 largestFile = 1024 * 1024;

}  // namespace

Placement Placement::load()
{
    Placement placement;
    if (!settingsReadable())
        return placement;
    const QSettings settings(file(), QSettings::IniFormat);
    placement.normal = settings.value(QStringLiteral("window/normal")).toRect();
    placement.maximized = settings.value(QStringLiteral("window/maximized"), true).toBool();
    return placement;
}

bool Placement::settingsReadable()
{
    // QSettings opens the file itself, waiting on a FIFO and reading a huge file whole: it is looked at first.
    const QString path = file();
    const QString refusal = RegularFile::refusal(path, largestFile);
    if (!refusal.isEmpty()) {
        qWarning().noquote() << QStringLiteral(
                                    "werant: plik ustawień %1 %2; okno ma ustawienia domyślne, a plik "
                                    "zostaje, jaki jest")
                                    .arg(path, refusal);
        return false;
    }
    return true;
}

bool Placement::settingsWritable(const QString& lost)
{
    // QSettings reads the file again before it replaces it; one that was refused at start is left as it is.
    if (!RegularFile::refusal(file(), largestFile).isEmpty())
        return false;
    // QSettings waits for its lock file beside the settings for as long as it takes: a FIFO there, or a
    // lock another process holds, would keep the program from ending. The setting is then not saved.
    const QString lockPath = file() + QStringLiteral(".lock");
    constexpr qint64 largestLock = 4096;
    if (const QString refusal = RegularFile::refusal(lockPath, largestLock); !refusal.isEmpty()) {
        qWarning().noquote() << QStringLiteral("werant: plik %1 %2; %3").arg(lockPath, refusal, lost);
        return false;
    }
    QLockFile lock(lockPath);
    if (!lock.tryLock(0)) {
        qWarning().noquote()
            << QStringLiteral("werant: plik %1 zajmuje inny program zapisujący ustawienia; %2").arg(lockPath, lost);
        return false;
    }
    return true;
}

void Placement::save() const
{
    if (!settingsWritable(QStringLiteral("położenie okna nie zostało zapisane")))
        return;
    QSettings settings(file(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("window/normal"), normal);
    settings.setValue(QStringLiteral("window/maximized"), maximized);
}

QRect Placement::normalOn(const QRect& available) const
{
    if (normal.isValid() && available.contains(normal) && normal.size() != available.size())
        return normal;
    return restoredGeometry(available);
}

}  // namespace werant::ui
