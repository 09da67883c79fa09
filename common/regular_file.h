// Files the program keeps under a fixed name (its lock, its log, its settings) are used only when each
// is a regular file of bounded size: a FIFO there would keep whoever opens it waiting for ever, a
// device never ends, a link would lead the program's writes somewhere else and a huge file would take
// minutes to read.
#pragma once

#include <QString>
#include <QtGlobal>

namespace werant {

class RegularFile {
public:
    // Why the file at `path` may not be used, in Polish, to follow its name ("jest kolejką FIFO",
    // "jest dowiązaniem symbolicznym", "ma ponad 1 MiB"); empty when nothing is there or a regular file
    // of at most `largest` bytes. A link at `path` itself is never followed.
    static QString refusal(const QString& path, qint64 largest);

    // Opens `path` for appending, made with `mode` when missing, with no wait and without following a
    // link at its name; returns the descriptor, or -1 with errno set (ELOOP for a link, ENXIO for a FIFO
    // no one reads, EINVAL for anything else that is not a regular file).
    static int openForAppend(const QString& path, unsigned mode = 0666);
};

}  // namespace werant
