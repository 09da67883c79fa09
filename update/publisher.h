// The maker's side of an update: fills in each file's size and SHA-256 from the files themselves and
// signs the list, so what is published always matches what the program will check.
#pragma once

#include <QByteArray>
#include <QString>

namespace werant::update {

// `draft` is an update list body (JSON) whose files give at least "name"; each is read from
// `filesFolder`/name. Returns the signed list. Throws werant::Error on a bad draft or unreadable file.
QByteArray publishList(const QByteArray& draft, const QString& filesFolder, const QByteArray& secretKey);

}  // namespace werant::update
