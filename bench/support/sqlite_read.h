// The baseline of the catalogue benchmarks: SQLite's C API reading every column of every row of a query.
#pragma once

#include <sqlite3.h>
#include <QString>

#include <cstddef>

namespace werant::bench {

// The bytes of text read by `sql` on the file at `path`; the rows read go to `rows` when given.
inline size_t sqliteReadAll(const QString& path, const char* sql, size_t* rows = nullptr)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    size_t bytes = 0;
    size_t read = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++read;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            sqlite3_column_text(statement, column);
            bytes += size_t(sqlite3_column_bytes(statement, column));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (rows != nullptr)
        *rows = read;
    return bytes;
}

}  // namespace werant::bench
