#include "placement.h"

#include "common/regular_file.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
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
    // QSettings reads the file again before it replaces it; one that was refused at start, and named then,
    // is left as it is.
    if (!RegularFile::refusal(file(), largestFile).isEmpty())
        return false;
    if (const QString refusal = writeRefusal(); !refusal.isEmpty()) {
        qWarning().noquote() << QStringLiteral("werant: %1; %2").arg(refusal, lost);
        return false;
    }
    return true;
}

QString Placement::writeRefusal()
{
    const QString path = file();
    if (const QString refusal = RegularFile::refusal(path, largestFile); !refusal.isEmpty())
        return QStringLiteral("plik %1 %2").arg(path, refusal);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("nie można utworzyć folderu %1").arg(folder);
    const QString lockPath = path + QStringLiteral(".lock");
    constexpr qint64 largestLock = 4096;
    if (const QString refusal = RegularFile::refusal(lockPath, largestLock); !refusal.isEmpty())
        return QStringLiteral("plik %1 %2").arg(lockPath, refusal);
    QLockFile lock(lockPath);
    if (!lock.tryLock(0))
        return QStringLiteral("plik %1 zajmuje inny program zapisujący ustawienia").arg(lockPath);
    return {};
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
