/*
 * Turns the signed text of an update list into an UpdateList and holds the rules its contents must
 * pass. parse verifies the signature first and reads only the body that verification returns. It
 * then checks the edition name, the dotted version and the optional date and time, and hands each
 * files entry to readFile. readFile and the path helpers at the end keep every name and target a
 * confined relative path outside the work folder. Any broken rule ends in a thrown Error, so a
 * list is either accepted whole or not at all.
 */
#include "update_list.h"

#include "common/error.h"
#include "platform/confined_folder.h"
#include "signing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace werant::update {

namespace {

// Every refusal shares this prefix, so callers show one message with the offending part appended.
Error invalid(const QString& what)
{
    return Error(QStringLiteral("Nieprawidłowa lista aktualizacji: %1").arg(what));
}

UpdateFile readFile(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    UpdateFile file;
    file.name = confinedRelativePath(object.value(QLatin1String("name")).toString());
    if (file.name.isEmpty())
        throw invalid(QStringLiteral("nazwa pliku „%1”").arg(object.value(QLatin1String("name")).toString()));
    // A missing target defaults to the server name, so {"name": "bin/a.dll"} installs to
    // bin/a.dll; the raw target is kept for the message because a refused one confines to an empty
    // string.
    const QString target = object.value(QLatin1String("target")).toString(file.name);
    file.target = confinedRelativePath(target);
    if (file.target.isEmpty() || inWorkFolder(file.target))
        throw invalid(QStringLiteral("miejsce pliku „%1”").arg(target));
    // Past 2^53 a JSON number no longer names one whole byte count, and past 2^63 it would not fit.
    constexpr double largestSize = 9007199254740992.0;
    const QJsonValue size = object.value(QLatin1String("size"));
    // Besides negative and overlarge values this refuses fractions: 12.5 floors to 12, which
    // differs from 12.5, so the entry is refused.
    if (!size.isDouble() || !(size.toDouble() >= 0 && size.toDouble() <= largestSize) ||
        size.toDouble() != std::floor(size.toDouble()))
        throw invalid(QStringLiteral("rozmiar pliku %1").arg(file.name));
    file.size = static_cast<qint64>(size.toDouble());
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    const QString digest = object.value(QLatin1String("sha256")).toString();
    if (!hex.match(digest).hasMatch())
        throw invalid(QStringLiteral("skrót SHA-256 pliku %1").arg(file.name));
    // The pattern admits exactly 64 hex digits in either case, so this always yields 32 bytes.
    file.sha256 = QByteArray::fromHex(digest.toLatin1());
    return file;
}

}  // namespace

UpdateList UpdateList::parse(const QByteArray& signedList, const QByteArray& publicKey, const QString& listName,
                             const QString& dateFormat, const QString& timeFormat)
{
    // Nothing below runs on unverified text: verify's result is the only input to the JSON reader.
    const QByteArray body = signing::verify(signedList, publicKey);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw invalid(error.errorString());
    if (!document.isObject())
        throw invalid(QStringLiteral("brak obiektu JSON"));
    const QJsonObject root = document.object();

    UpdateList list;
    // Every edition's list is signed with the same key: without this, a list published for another
    // edition would install that edition's files here.
    list.listName = root.value(QLatin1String("list")).toString();
    if (list.listName != listName)
        throw Error(QStringLiteral("Lista aktualizacji jest przeznaczona dla innego wydania programu: podpisano ją "
                                   "jako „%1”, a to wydanie pobiera „%2”")
                        .arg(list.listName, listName));
    // Trimmed before matching, so " 2.4 " becomes "2.4"; "2.", "v2" or an empty value fail the
    // pattern.
    list.version = root.value(QLatin1String("version")).toString().trimmed();
    static const QRegularExpression dotted(QStringLiteral("^\\d+(\\.\\d+)*$"));
    if (!dotted.match(list.version).hasMatch())
        throw invalid(QStringLiteral("wersja „%1”").arg(list.version));

    const QString date = root.value(QLatin1String("date")).toString();
    // A list with no date leaves released invalid, and the wizard then shows no release time.
    if (!date.isEmpty()) {
        const QDate day = QDate::fromString(date, qtDateFormat(dateFormat));
        const QString time = root.value(QLatin1String("time")).toString();
        // A missing time means midnight; with the default formats the date is read as dd/MM/yyyy
        // and the time as hh:mm.
        const QTime clock = time.isEmpty() ? QTime(0, 0) : QTime::fromString(time, qtTimeFormat(timeFormat));
        if (!day.isValid() || !clock.isValid())
            throw invalid(QStringLiteral("data „%1 %2”").arg(date, time));
        list.released = QDateTime(day, clock);
    }
    list.whatsNew = root.value(QLatin1String("whatsNew")).toString();
    list.license = root.value(QLatin1String("license")).toString();

    const QJsonValue files = root.value(QLatin1String("files"));
    // An absent files key is allowed and gives an empty file list, since toArray of an undefined
    // value is empty; any other non-array value is refused.
    if (!files.isUndefined() && !files.isArray())
        throw invalid(QStringLiteral("lista plików"));
    QStringList targets;
    for (const QJsonValue& value : files.toArray()) {
        list.files.append(readFile(value));
        // Two entries for one target would leave it to chance which one is installed.
        if (targets.contains(list.files.last().target, Qt::CaseInsensitive))
            throw invalid(QStringLiteral("plik %1 podany dwa razy").arg(list.files.last().target));
        targets.append(list.files.last().target);
    }
    return list;
}

int compareVersions(const QString& a, const QString& b)
{
    const QStringList left = a.split(QLatin1Char('.')), right = b.split(QLatin1Char('.'));
    // A missing part reads as 0 through value's empty default string: "1.0" against "1" compares 0
    // with 0 and returns 0, while "1.10" against "1.9" compares 10 with 9 and returns 1.
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qlonglong x = left.value(i).toLongLong(), y = right.value(i).toLongLong();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString qtDateFormat(const QString& format)
{
    QString result = format;
    // Every m becomes M, Qt's month: "dd/mm/yyyy" gives "dd/MM/yyyy".
    return result.replace(QLatin1Char('m'), QLatin1Char('M'));
}

QString qtTimeFormat(const QString& format)
{
    QString result = format;
    // Every n becomes m, Qt's minute: "hh:nn" gives "hh:mm".
    return result.replace(QLatin1Char('n'), QLatin1Char('m'));
}

QString workFolderName()
{
    return QStringLiteral(".aktualizacja");
}

bool inWorkFolder(const QString& path)
{
    // Only the first path component counts: ".aktualizacja/backup/a.dll" is inside,
    // "docs/.aktualizacja" is not.
    return path.section(QLatin1Char('/'), 0, 0).compare(workFolderName(), Qt::CaseInsensitive) == 0;
}

QString confinedRelativePath(const QString& path)
{
    // An empty result stands for refusal, which readFile turns into an Error.
    return platform::ConfinedFolder::relativePath(path).value_or(QString());
}

}  // namespace werant::update
