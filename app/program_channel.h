// The line between the program running in a program folder and a second start on the same folder: the
// running program listens on a local socket named after its folder, in the user's runtime folder (a
// private 0700 folder); a second start asks it to bring its window to the front and ends.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace werant {

class ProgramChannel : public QObject {
    Q_OBJECT
public:
    // Listens for the program in `programFolder`; `bringToFront` shows its window on top and tells
    // whether the window is now shown. A socket left by a program that ended is replaced: the caller
    // holds the folder's lock, so no running program owns it. When the socket cannot be made, one
    // warning names the reason and the program runs on without it (listening() is false).
    ProgramChannel(const QString& programFolder, std::function<bool()> bringToFront, QObject* parent = nullptr);
    ~ProgramChannel() override;
    Q_DISABLE_COPY_MOVE(ProgramChannel)

    bool listening() const;

    // The socket of the program in `programFolder`: the same folder by any path (a link, "..") gives
    // the same socket.
    static QString socketPath(const QString& programFolder);

    // From a second start: asks the program in `programFolder` to bring its window to the front.
    // True only when it answered that its window is shown; false when nothing listens, the answer does
    // not come within `timeoutMs` or it could not show the window.
    static bool askToBringToFront(const QString& programFolder, int timeoutMs = 5000);

private:
    void answer(QLocalSocket* socket);

    QLocalServer* server_;
    std::function<bool()> bringToFront_;
};

}  // namespace werant
