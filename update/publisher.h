// The maker's side of an update: fills in each file's size and SHA-256 from the files themselves and
// signs the list, so what is published always matches what the program will check.
#pragma once

#include <QByteArray>
#include <QString>

namespace werant::update {

// `draft` is an update list body (JSON) whose files give at least "name"; each is read from
// `filesFolder`/name. `listName` is the file name the list is published under ("selupt.txt"): the
// list names it, so an edition that fetches another list refuses this one. Returns the signed list.
// Throws werant::Error on a bad draft or list name or an unreadable file.
QByteArray publishList(const QByteArray& draft, const QString& filesFolder, const QByteArray& secretKey,
                       const QString& listName);

}  // namespace werant::update
