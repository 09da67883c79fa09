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

}  // namespace werant::test
