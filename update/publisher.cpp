/*
 * Completes an update list draft and signs it: each listed file's SHA-256 and size are read from
 * the files folder, each file without a "target" gets its own name as target, and the list name is
 * written into the body before the indented JSON is signed.
 */
#include "publisher.h"

#include "common/error.h"
#include "signing.h"
#include "update_list.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace werant::update {

QByteArray publishList(const QByteArray& draft, const QString& filesFolder, const QByteArray& secretKey,
                       const QString& listName)
{
    // The list name must be a bare file name: empty names and any slash or backslash are refused
    // before the draft is read.
    if (listName.isEmpty() || listName.contains(QLatin1Char('/')) || listName.contains(QLatin1Char('\\')))
        throw Error(QStringLiteral("Nieprawidłowa nazwa listy aktualizacji: %1").arg(listName));
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(draft, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw Error(QStringLiteral("Nieprawidłowy szkic listy aktualizacji: %1").arg(error.errorString()));
    QJsonObject root = document.object();
    QJsonArray files;
    for (const QJsonValue& value : root.value(QLatin1String("files")).toArray()) {
        QJsonObject file = value.toObject();
        // An empty result from confinedRelativePath is taken as a refused name, and the whole list
        // fails.
        const QString name = confinedRelativePath(file.value(QLatin1String("name")).toString());
        if (name.isEmpty())
            throw Error(
                QStringLiteral("Nieprawidłowa nazwa pliku: %1").arg(file.value(QLatin1String("name")).toString()));
        const QString path = QDir(filesFolder).filePath(name);
        file.insert(QLatin1String("sha256"), QString::fromLatin1(signing::sha256File(path).toHex()));
        file.insert(QLatin1String("size"), QFileInfo(path).size());
        // A "target" given in the draft is kept; otherwise a file named "bin/a.dll" is placed at
        // "bin/a.dll".
        if (!file.contains(QLatin1String("target")))
            file.insert(QLatin1String("target"), name);
        files.append(file);
    }
    root.insert(QLatin1String("files"), files);
    // Overwrites any "list" value in the draft, so the signed body always names the list it is
    // published under.
    root.insert(QLatin1String("list"), listName);
    return signing::sign(QJsonDocument(root).toJson(QJsonDocument::Indented), secretKey);
}

}  // namespace werant::update
