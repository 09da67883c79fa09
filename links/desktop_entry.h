// The command line of a desktop entry, the ".desktop" file by which a desktop names an application:
// its Exec line split into the program and its arguments, with quotes and escapes undone and the field
// codes for files and addresses left out, since the program is started with nothing to open.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace werant::links {

struct DesktopCommand {
    QStringList command;    // the program, then its arguments; empty when the entry has no Exec line
    bool terminal = false;  // the program needs a terminal to run in
};

// Reads the group "[Desktop Entry]" of `text`, the content of a desktop entry file.
DesktopCommand readDesktopEntry(const QByteArray& text);

}  // namespace werant::links
