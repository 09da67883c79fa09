// The desktop's shell: open a document, a folder or an address with its default application, and
// start a program. Results are never reported to the user; tests put a recorder in place.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace werant::platform {

class Shell {
public:
    virtual ~Shell() = default;

    // Opens a local file or folder (a file: address) or a web address with its default application.
    virtual void open(const QUrl& target) = 0;
    // Starts a program with `arguments`, in the current working folder, without waiting for it.
    virtual void start(const QString& program, const QStringList& arguments) = 0;

    static Shell& instance();
    // Puts `shell` in place of the desktop's (nullptr restores it). The caller keeps ownership.
    static void setInstance(Shell* shell);
};

}  // namespace werant::platform
