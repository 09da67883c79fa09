// Handlers that Qt calls through a signal/slot connection run inside `guard`: an error they throw stops
// there and goes to the general error handler, so no exception ever unwinds through Qt's own code.
#pragma once

#include <QString>

#include <concepts>
#include <exception>
#include <functional>
#include <utility>

namespace werant {

// Shows an error to the user; the application installs it once (message box and log line). Until then
// errors are written to the debug log.
using ErrorHandler = std::function<void(const QString& text)>;
void setErrorHandler(ErrorHandler handler);
void reportError(const QString& text);

// Runs `handler`; an exception leaving it is reported and goes no further.
template <class Handler>
void guard(Handler&& handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        reportError(QString::fromUtf8(error.what()));
    } catch (...) {
        reportError(QStringLiteral("Nieznany błąd"));
    }
}

// A slot for `connect`: runs `handler` inside `guard` with as many of the signal's arguments as it takes
// (Qt drops trailing arguments a slot does not accept, as for any slot).
template <class Handler>
auto guarded(Handler handler)
{
    return [handler = std::move(handler)](
        auto&&... arguments) mutable requires std::invocable<Handler&, decltype(arguments)...>
    {
        guard([&] { handler(std::forward<decltype(arguments)>(arguments)...); });
    };
}

}  // namespace werant
