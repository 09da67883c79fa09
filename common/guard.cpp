#include "guard.h"

#include <QDebug>

namespace werant {

namespace {

ErrorHandler& installed()
{
    static ErrorHandler handler;
    return handler;
}

}  // namespace

void setErrorHandler(ErrorHandler handler)
{
    installed() = std::move(handler);
}

void reportError(const QString& text)
{
    if (const ErrorHandler& handler = installed()) {
        // A handler that fails in turn must not take the program down with it.
        try {
            handler(text);
            return;
        } catch (...) {
        }
    }
    qWarning().noquote() << "werant: error:" << text;
}

}  // namespace werant
