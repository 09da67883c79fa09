// Writes and reads SQLite files behind the program's back, through a connection of its own.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace werant::test {

// Runs `statements` on the file at `path` (creating it), then closes it.
void execSql(const QString& path, const QStringList& statements);
// The rows of `sql` on the file at `path`, each row's columns joined with "|" (NULL as "<null>").
QStringList selectRows(const QString& path, const QString& sql);
// Every row of `table` in the file at `path` as SQLite holds it, ordered by `order`: its rowid, then each
// column (generated ones included) as its type and the hex of its bytes, so that a value changed in type
// or in any byte shows.
QStringList exactRows(const QString& path, const QString& table, const QString& order = QStringLiteral("rowid"));

}  // namespace werant::test
