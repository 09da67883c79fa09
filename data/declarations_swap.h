// Taking in a declarations database the maker sent: the waiting file is checked and swapped in at once,
// so the program is never left without its declarations database.
#pragma once

#include <QString>

namespace werant::data {

// Moves a waiting "deklaracje.db.NEW" in `programFolder` over "deklaracje.db" in one rename, so the
// program is never left without its declarations database, and keeps the database it replaces as
// "deklaracje.db.old" (one generation: an older one is replaced), copied through SQLite's backup.
// Another program may have crashed while writing either file: SQLite rolls back its journal or takes in
// its log first, and no journal or log of the old file is left to meet the new one. The waiting file
// must be a regular file holding an SQLite database that passes SQLite's quick check and whose dokumenty
// reads to its end within a bound of work. Throws werant::Error naming the waiting file, with the data
// of both files as it was, when it is not one or when the swap fails.
void swapPendingDeclarations(const QString& programFolder);

// The check a waiting declarations database passes, for any file with the table dokumenty (a document
// database too): throws, in SQLite's words, unless the regular file at `path` holds an SQLite database
// that passes SQLite's quick check and whose dokumenty reads to its end within a bound of work. The file
// is opened for writing.
void checkCatalogue(const QString& path);

}  // namespace werant::data
