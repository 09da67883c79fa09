// The one exception type of the program: its text is what the general error handler shows.
#pragma once

#include <QString>
#include <stdexcept>

namespace werant {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}

    QString message() const { return QString::fromUtf8(what()); }
};

}  // namespace werant
