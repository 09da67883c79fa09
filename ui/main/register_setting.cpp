/*
 * Keeps the register URI under one key of the settings file that Placement also uses, and looks at
 * that file before QSettings opens it. Loading gives an empty URI and a warning on a refusal;
 * saving throws an Error on a refusal, a held lock or a failed write.
 */
#include "register_setting.h"

#include "common/error.h"
#include "common/regular_file.h"
#include "data/server_connection.h"
#include "placement.h"

#include <QDebug>
#include <QLockFile>
#include <QSettings>

namespace werant::ui {

namespace {

const QString key = QStringLiteral("rejestr/adres");
constexpr qint64 largestFile = 1024 * 1024;

}  // namespace

QString RegisterSetting::load()
{
    const QString path = Placement::file();
    // This is the same check and the same 1 MiB bound as Placement's, so a file refused for the
    // window's placement is refused here too.
    if (const QString refusal = RegularFile::refusal(path, largestFile); !refusal.isEmpty()) {
        qWarning().noquote() << QStringLiteral("werant: plik ustawień %1 %2; rejestr pojazdów jest w plikach programu")
                                    .arg(path, refusal);
        return {};
    }
    return QSettings(path, QSettings::IniFormat).value(key).toString();
}

void RegisterSetting::save(const QString& uri)
{
    // An empty URI only removes the key and needs no check.
    if (!uri.isEmpty())
        data::ServerConnection::checkUri(uri);
    const QString path = Placement::file();
    if (const QString refusal = RegularFile::refusal(path, largestFile); !refusal.isEmpty())
        throw Error(QStringLiteral("Plik ustawień %1 %2; adresu rejestru nie zapisano").arg(path, refusal));
    const QString lockPath = path + QStringLiteral(".lock");
    if (const QString refusal = RegularFile::refusal(lockPath, 4096); !refusal.isEmpty())
        throw Error(QStringLiteral("Plik %1 %2; adresu rejestru nie zapisano").arg(lockPath, refusal));
    {
        // The lock is held only inside this block, to learn that no other writer holds it now. It
        // is released at the closing brace, before QSettings, which locks the same path while it
        // writes, would wait on it.
        QLockFile lock(lockPath);
        if (!lock.tryLock(0))
            throw Error(QStringLiteral("Plik %1 zajmuje inny program zapisujący ustawienia; adresu rejestru nie "
                                       "zapisano")
                            .arg(lockPath));
    }
    QSettings settings(path, QSettings::IniFormat);
    if (uri.isEmpty())
        settings.remove(key);
    else
        settings.setValue(key, uri);
    // The write is forced here so that status() can tell whether it failed.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw Error(QStringLiteral("Nie można zapisać pliku ustawień %1").arg(path));
}

}  // namespace werant::ui
