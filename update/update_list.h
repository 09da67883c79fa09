// The update list: what the update server offers (version, date, what's new, licence, files), read
// from its signed text, and the rules that keep its contents from reaching outside the program folder.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace werant::update {

struct UpdateFile {
    QString name;    // path on the server, relative to the list's folder
    QString target;  // path in the program folder, relative to it
    qint64 size = 0;
    QByteArray sha256;  // 32 bytes
};

struct UpdateList {
    QString listName;  // the list file this list was signed for ("selupt.txt")
    QString version;
    QDateTime released;  // invalid when the list gives no date
    QString whatsNew;
    QString license;
    QList<UpdateFile> files;

    // Checks the signature with `publicKey`, then reads the body. Dates and times are read in the
    // component's formats ("dd/mm/yyyy", "hh:nn"). Throws werant::Error when the signature does not
    // match, the list was signed for another list file than `listName` (another edition's), or anything
    // in the list is missing, malformed or points outside the program folder or into its work folder.
    static UpdateList parse(const QByteArray& signedList, const QByteArray& publicKey, const QString& listName,
                            const QString& dateFormat, const QString& timeFormat);
};

// Negative, zero or positive as `a` is older than, the same as or newer than `b`; dotted numbers,
// compared part by part ("1.10" is newer than "1.9", "1.0" equals "1").
int compareVersions(const QString& a, const QString& b);

// A date or time format in the component's notation ("dd/mm/yyyy", "hh:nn": m is the month in a date,
// n the minute in a time) turned into Qt's.
QString qtDateFormat(const QString& format);
QString qtTimeFormat(const QString& format);

// The updater's own work folder in the program folder (staging and backups); no list may name a file there.
QString workFolderName();
// Whether the relative path `path` ('/' separators) lies in the work folder. Compared without case:
// on Windows ".AKTUALIZACJA" is the same folder.
bool inWorkFolder(const QString& path);

// The relative path `path` from the list with '/' separators, or an empty string when the rule for
// paths from outside refuses it (platform::ConfinedFolder::relativePath), so that joining it to a
// folder stays inside that folder.
QString confinedRelativePath(const QString& path);

}  // namespace werant::update
