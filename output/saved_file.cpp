/*
 * Writes a file whole through QSaveFile: the byte overload wraps the callback one, and a failed
 * open or commit throws Error naming the path.
 */
#include "saved_file.h"

#include "common/error.h"

#include <QDir>
#include <QSaveFile>

namespace werant::output {

void saveFile(const QString& path, const std::function<void(QIODevice& device)>& write)
{
    QSaveFile file(path);
    const auto fail = [&path](const QString& reason) {
        throw Error(QStringLiteral("Nie udało się zapisać pliku %1: %2").arg(QDir::toNativeSeparators(path), reason));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    // Should write throw, the unfinished temporary is dropped uncommitted and the old file stays.
    write(file);
    if (!file.commit())
        fail(file.errorString());
}

void saveFile(const QString& path, const QByteArray& content)
{
    saveFile(path, [&content](QIODevice& device) { device.write(content); });
}

}  // namespace werant::output
