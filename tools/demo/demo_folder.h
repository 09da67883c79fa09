// Lays out a demo program folder: the four databases with a Polish catalogue, declarations of every
// kind, a few vehicles and the counter, the category tree file, the documents as the document server
// would serve them, and the program itself with its browser engine. The maker's files carry their data
// version: the catalogue and the declarations in `PRAGMA user_version`, the tree file in the stamp
// "tree.txt.version" beside it.
#pragma once

#include <QString>

namespace werant::demo {

struct Options {
    QString programFolder;   // gets trovix.db, deklaracje.db, selvo.db, auta.db, tree.txt and its stamp
    QString serverFolder;    // gets trovix/... and deklaracje/... (empty: no server files)
    int documents = 0;       // 0: the hand-written catalogue; otherwise that many generated documents
    bool overwrite = false;  // replace databases that exist already
    QString program;         // copied in (always replaced) with the browser engine beside it; empty: none
    // The demo firm's vehicles, policies and counter; without them the vehicle tables are empty and the
    // counter starts at 1, as the starting files a package ships for a firm of its own.
    bool sampleFleet = true;
    // The data version of the maker's files: an installed program replaces a user's copy of a lower one.
    int dataVersion = 1;
};

// Writes the folder; throws std::runtime_error with SQLite's or the file's message on failure.
void make(const Options& options);
// A program folder without server files: the hand-written catalogue, or `documents` generated ones.
void make(const QString& programFolder, int documents = 0);

}  // namespace werant::demo
