// Warnings and errors (the "werant: error:" lines among them) also go to a log file in the user's state
// folder, so they outlive the terminal. The file is kept small: past its bound it becomes "<name>.1",
// replacing the one before, and a new file begins.
#pragma once

#include <QString>

namespace werant::log {

// $XDG_STATE_HOME/werant/werant.log, or ~/.local/state/werant/werant.log.
QString defaultPath();

// Sends warnings, critical messages and fatal ones to `path` as well, from every thread; the handler
// that was in place still gets every message. The file and its folder are made on the first message.
// Only a regular file is written, never through a link: when something else stands at `path` (a FIFO,
// a link, a folder), one warning names it and messages go to the previous handler alone.
void install(const QString& path, qint64 bound = 1024 * 1024);

}  // namespace werant::log
