// A list as an OpenDocument spreadsheet (.ods): one sheet named after the list, the column titles in
// its first row, dates as dates, amounts as złoty with their currency and plain numbers as numbers, so
// that a spreadsheet program counts with them at once.
#pragma once

#include <QByteArray>
#include <QString>

namespace werant::output {

struct TableSnapshot;

// The spreadsheet's content part (content.xml).
QByteArray odsContent(const TableSnapshot& snapshot);

// Writes the spreadsheet package to `path` whole or not at all; throws Error when it cannot.
void writeOds(const TableSnapshot& snapshot, const QString& path);

}  // namespace werant::output
