// The large category tree file of the benchmarks: Polish names in Windows-1250, as the real files are,
// CR LF line ends, four levels deep.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace werant::bench {

// Writes `lines` nodes to `path`; false when the file cannot be written.
inline bool writeCategoryTree(const QString& path, int lines)
{
    QByteArray text;
    for (int line = 0; line < lines; ++line) {
        // "Kategoria świadectwa i umowy nr …", the "ś" in Windows-1250.
        text += QByteArray(line % 4, '\t') + "Kategoria \x9Cwiadectwa i umowy nr " + QByteArray::number(line) + "\r\n";
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

}  // namespace werant::bench
