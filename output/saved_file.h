// Writing an output file whole or not at all: a failure leaves what was there before.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace werant::output {

// Lets `write` fill `path` through a temporary file that takes its place only once complete; throws
// Error naming the file and the reason when it cannot.
void saveFile(const QString& path, const std::function<void(QIODevice& device)>& write);
void saveFile(const QString& path, const QByteArray& content);

}  // namespace werant::output
