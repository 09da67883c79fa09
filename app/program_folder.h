// Where the program keeps its databases, "tree.txt", "Pobrane" and the rest: decided once at start,
// before anything is opened.
//
// Portable: the folder given with --program-folder, or the executable's own folder when it holds the
// program's databases; used as it is. Installed: the user's folder in the per-user data location,
// laid out from the files shipped under the system's data folder (share/werant beside the binary
// folder) without ever replacing a file that is there.
#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>

namespace werant {

class ProgramFolder {
public:
    enum class Layout { Portable, Installed };

    // `databases` are the file names that make a folder a program folder (databaseFiles()).
    static ProgramFolder decide(const QString& executableFolder, const QString& givenFolder,
                                const QStringList& databases);

    // The program's database files for the edition `title`.
    static QStringList databaseFiles(const QString& title);
    // The user's folder of the installed layout (QStandardPaths::AppDataLocation).
    static QString userFolder();
    // The shipped files of the installed layout, found from the executable's folder.
    static QString shippedFolder(const QString& executableFolder);

    Layout layout = Layout::Portable;
    QString path;           // the program folder, absolute, without a trailing separator
    QString shipped;        // installed layout only: where the shipped files lie
    QStringList databases;  // the database files the program opens there (databaseFiles())
    // Whether the folder becomes the current folder, where the category tree file is looked up: the
    // installed layout and a given folder do; the executable's own folder keeps the folder the
    // program was started from, as it always has.
    bool becomesCurrent = false;

    // Makes the folder if it is missing (installed layout) and checks that it is a folder; throws
    // werant::Error naming it.
    void prepare() const;
    // Installed layout: copies every shipped file the folder lacks; a file or link that is there is
    // never replaced, and nothing is copied through a link in place of one of its folders. Throws
    // werant::Error naming the file that could not be copied.
    void layOut() const;
    // Every database that is there, or a link in its place, leads to a regular file: SQLite would
    // otherwise make a new file where a dangling link points, or wait for ever on a FIFO. A database
    // that is missing is made by SQLite in the folder itself. Throws werant::Error naming the file.
    void checkDatabases() const;
};

// One program per program folder: a lock file in the folder, held for the whole run. A lock left by a
// process that no longer runs is taken over.
class ProgramFolderLock {
public:
    // Not acquired only when a running program holds the lock. Any other failure throws werant::Error
    // naming the lock file and the reason: a folder that cannot be written, a full disk, or something
    // other than a small regular file at the lock's name (a FIFO there would keep the program waiting,
    // a link would lead it elsewhere), which is left as it is.
    explicit ProgramFolderLock(const QString& folder);
    Q_DISABLE_COPY_MOVE(ProgramFolderLock)

    bool acquired() const { return acquired_; }
    static QString fileName();

private:
    // After QLockFile failed to take a lock that is there: whether a process holds it, or it was left
    // by one that ended and could not be taken over (the folder cannot be written).
    bool heldByRunningProgram() const;

    QString path_;
    QLockFile file_;
    bool acquired_;
};

}  // namespace werant
