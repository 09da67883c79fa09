// A list as comma-separated values for spreadsheet programs (RFC 4180) the Polish way: a semicolon
// between fields, since the Polish locale keeps the comma for decimals and a spreadsheet program under
// it splits a semicolon-separated file by itself; UTF-8 with a byte-order mark, so that it reads the
// Polish letters as such; lines ended by CR LF. The first line holds the column titles. Dates are
// written yyyy-MM-dd and amounts as plain decimal numbers with a point ("980.50"), whatever the list
// shows, so the file means the same under every locale.
#pragma once

#include <QByteArray>
#include <QString>

namespace werant::output {

struct TableSnapshot;

QByteArray toCsv(const TableSnapshot& snapshot);

// Writes toCsv(snapshot) to `path` whole or not at all; throws Error when it cannot.
void writeCsv(const TableSnapshot& snapshot, const QString& path);

}  // namespace werant::output
