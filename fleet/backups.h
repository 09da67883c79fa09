// Backup copies of the firm's own data, the vehicles "auta.db" and the counter "selvo.db", in the folder
// "kopie" of the program folder.
//
// Each copy is a folder named by the local date and time it was taken, "yyyy-MM-dd_HH-mm-ss" (a second
// copy within the same second gets "_2", "_3" …), holding both databases. It is written through SQLite's
// online backup under the temporary name ".nowa-<name>", put on disk and only then renamed, so a folder
// with a copy's name is always a complete copy. Only real folders with such a name count as copies:
// anything else in "kopie" (a link, a file, a FIFO) is never read, followed or removed.
//
// Rotation keeps the newest copy of each of the 7 latest days that have copies (every copy of today),
// and before them the newest copy of each of the 4 latest ISO weeks that have copies; the others are
// removed.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct sqlite3;

namespace werant::data {
class Connection;
}

namespace werant::fleet {

class Backups {
public:
    using Clock = std::function<QDateTime()>;

    struct Copy {
        QString name;  // the folder's name in "kopie"
        QString path;  // the folder
        QDateTime taken;
    };

    static constexpr int dailyCopies = 7;
    static constexpr int weeklyCopies = 4;

    // "auta.db" and "selvo.db", restored in this order.
    static const QStringList& databaseFiles();
    static QString folderName();

    // The databases of `programFolder` are read and written through those of `held` that the program
    // holds open on them (under its exclusive lock no other connection could read them), the others
    // through a connection of their own. `clock` gives the time (the current local time when empty).
    explicit Backups(QString programFolder, QList<const data::Connection*> held = {}, Clock clock = {});

    // "<program folder>/kopie".
    QString folder() const;
    // The copies, newest first.
    QList<Copy> copies() const;

    // Takes a copy of both databases and rotates the copies; returns the new one. Throws werant::Error
    // naming the file and the reason; nothing of a failed copy is left.
    Copy take();
    // At start: takes a copy unless one of today is there already; returns whether it took one.
    bool takeDaily();
    // Removes the copies the rotation does not keep.
    void rotate();
    // Which of `copies` the rotation removes when `today` is the date.
    static QList<Copy> expired(const QList<Copy>& copies, QDate today);

    // The number of vehicles in `copy`, read from the copy itself without changing it, once both of its
    // databases have passed SQLite's integrity check and hold the tables the program reads. Throws
    // werant::Error, in Polish, saying what is wrong with the copy.
    static int check(const Copy& copy);
    // Puts the data of `copy` in place of both databases, after checking the copy (a damaged one is
    // refused with nothing changed) and taking a copy of the data it replaces. The databases are
    // replaced through the connections that hold them; a connection's queries must be closed.
    // Throws werant::Error; when the second database cannot be replaced, the first is put back.
    void restore(const Copy& copy);

    // Writes a consistent copy of both databases into `target` (made when missing) under their own
    // names, each under a temporary name first; for the command line. Throws werant::Error.
    void writeTo(const QString& target) const;

private:
    QString databasePath(const QString& fileName) const;
    // The database `fileName`: the connection of `held` open on it, or one of its own kept in `own`.
    // Throws when the file is missing or cannot be opened.
    sqlite3* database(const QString& fileName, std::unique_ptr<sqlite3, void (*)(sqlite3*)>& own) const;
    // The folder "kopie", made when missing; throws when it is a link or not a folder.
    QString preparedFolder() const;
    // Takes a copy without rotating.
    Copy write();

    QString programFolder_;
    QList<const data::Connection*> held_;
    Clock clock_;
};

}  // namespace werant::fleet
