// Moving a register between a program folder's files and the server: the import copies auta.db (and the
// identifier counter from selvo.db beside it) into an empty register on the server in one transaction,
// leaving the files as they were; the export writes the server's register into a new SQLite file that
// the import reads back, the firm's way out.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace werant::data {

class ServerConnection;

// How many rows each table got, in the order they were copied.
struct TransferReport {
    QList<QPair<QString, int>> tables;
    // "auta: 3, oc: 4, …"
    QString text() const;
};

// Copies the vehicles file `vehiclesFile` (auta.db) and the counter into the register. The counter
// comes from a table id in the same file when it has one (an exported register), otherwise from selvo.db
// beside it. Refuses a register that holds any row, and columns of the files that the register has no
// place for; all or nothing. Opens the files read-only.
TransferReport importRegister(const ServerConnection& server, const QString& vehiclesFile);
// Writes the register into the new SQLite file `target`, which must not exist yet: the tables with their
// columns and rows, without the server's own bookkeeping. A file is only in place once it is complete.
TransferReport exportRegister(const ServerConnection& server, const QString& target);

}  // namespace werant::data
