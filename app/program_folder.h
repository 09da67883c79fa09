// Where the program keeps its databases, "tree.txt", "Pobrane" and the rest: decided once at start,
// before anything is opened.
//
// Portable: the folder given with --program-folder, or the executable's own folder when it holds the
// program's databases; used as it is. Installed: the user's folder in the per-user data location,
// laid out from the files shipped under the system's data folder (share/werant beside the binary
// folder). The firm's files there (vehicles, counter, "Pobrane", "dodatki") are never replaced; the
// maker's (catalogue, declarations, category tree) are, by a shipped file of a newer data version.
#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace werant {

class ProgramFolderLock;

class ProgramFolder {
public:
    enum class Layout { Portable, Installed };

    // For the edition `title`: its databases (databaseFiles()) make a folder a program folder, and its
    // maker's files (makersFiles()) are renewed in the installed layout.
    static ProgramFolder decide(const QString& executableFolder, const QString& givenFolder, const QString& title);

    // The program's database files for the edition `title`.
    static QStringList databaseFiles(const QString& title);
    // The maker's files for the edition `title`: its document databases, the declarations database and
    // its category tree file.
    static QStringList makersFiles(const QString& title);
    // The user's folder of the installed layout (QStandardPaths::AppDataLocation).
    static QString userFolder();
    // The shipped files of the installed layout, found from the executable's folder.
    static QString shippedFolder(const QString& executableFolder);

    Layout layout = Layout::Portable;
    QString path;           // the program folder, absolute, without a trailing separator
    QString shipped;        // installed layout only: where the shipped files lie
    QStringList databases;  // the database files the program opens there (databaseFiles())
    QStringList makers;     // installed layout: the maker's files renewed there (makersFiles())
    // Whether the folder becomes the current folder, where the category tree file is looked up: the
    // installed layout and a given folder do; the executable's own folder keeps the folder the
    // program was started from, as it always has.
    bool becomesCurrent = false;

    // The start-up's part before any database is opened: prepare(), the folder's lock, and only while
    // this program holds it layOut() and checkDatabases(). Returns the lock, not acquired when a
    // running program holds the folder; nothing is laid out then. Throws werant::Error naming what failed.
    std::unique_ptr<ProgramFolderLock> take() const;
    // Makes the folder if it is missing (installed layout) and checks that it is a folder; throws
    // werant::Error naming it.
    void prepare() const;
    // Installed layout: first renews each of the maker's files whose shipped data version is newer than
    // the user's copy's, then copies every shipped file the folder lacks. A database's data version is
    // its `PRAGMA user_version`; a tree file's is the number in the stamp "<name>.version" beside it,
    // shipped and laid out with it, so the user's folder keeps the version of its copy. A renewed file
    // replaces the user's copy in one rename of a copy written beside it and flushed to the disk: a
    // document database once the copy passed Tfdb::checkCatalogue, the declarations database by way of
    // "deklaracje.db.NEW", which start-up takes only when it is sound (Tfdb::swapPendingDeclarations).
    // A file or link that is there is never replaced otherwise, nor anything written through a link in
    // place of a file or of one of its folders. A maker's file that cannot be renewed (its shipped copy
    // unreadable or damaged, say) is named in a warning, and the user's copy stays as it is.
    // Then, in every layout, makes the downloads folder "Pobrane" where nothing stands at its name (a
    // folder that cannot be written goes without). Throws werant::Error naming a file the folder lacks
    // that could not be copied.
    void layOut() const;
    // Every database that is there, or a link in its place, leads to a regular file: SQLite would
    // otherwise make a new file where a dangling link points, or wait for ever on a FIFO. A database
    // that is missing is made by SQLite in the folder itself. Throws werant::Error naming the file.
    void checkDatabases() const;

private:
    void layOutShipped() const;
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
