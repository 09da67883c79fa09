// The file a download is written into, on a thread of its own: a disk that holds a write back holds no
// window. Received bytes are gathered into large blocks, and at most a set number of bytes wait for
// the disk, so memory stays flat however large the file. The bytes go to a temporary file of a name
// of our own beside the target, which takes the target's name only once all of it is durable; the
// folders and that file are made with the first block, below the root folder only (ConfinedFolder).
// Whatever the sink made is removed again unless it was committed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace werant::platform {

// libcurl hands received bytes over in pieces of at most this many (the client asks for this size):
// large pieces keep the copy cheap per byte, and every block has room for one piece past its size.
constexpr long receivePiece = 512 * 1024;

class FileSink {
public:
    // Both are called on the writer thread.
    struct Events {
        // The bytes waiting for the disk went down again after hasRoom() said no.
        std::function<void()> room;
        // After finish(): the file is durable, or `error` (an errno) says why not.
        std::function<void(int error)> synced;
    };

    // `target` must lie below the folder `root`; nothing is made before the first block.
    FileSink(const QString& target, const QString& root, qint64 writeAhead, Events events);
    // Stops the writer; removes the temporary file and the folders made for it unless committed.
    ~FileSink();
    Q_DISABLE_COPY_MOVE(FileSink)

    // Whether more bytes may come now: false while `writeAhead` bytes wait for the disk, until room()
    // comes. Throws werant::Error, naming the file, once a write has failed.
    bool hasRoom();
    // Takes received bytes; each full block goes to the writer, the first one making the folders and
    // the file. Throws werant::Error when they cannot be made.
    void add(const char* data, qsizetype size);
    // Hands the last bytes to the writer (an empty file is made too), which then makes the file
    // durable and reports synced(). Throws like add().
    void finish();
    // After synced(): gives the file the target's name, or throws with the sync's or the rename's error.
    void commit(int error);

private:
    void openFile();
    void flush();
    void writeBlocks(int file);
    void stopWriter();
    QString writeError(int error) const;

    QString target_, root_, temporary_, realTarget_;
    QStringList created_;
    qint64 writeAhead_;
    Events events_;
    QByteArray block_;  // filled on the caller's thread

    std::thread writer_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<QByteArray> queue_;   // the rest, under `lock`
    std::vector<QByteArray> spare_;  // written blocks, kept for their memory
    qint64 queued_ = 0;
    bool ending_ = false;
    bool quitting_ = false;
    bool waitingForRoom_ = false;
    int writeFailure_ = 0;
};

}  // namespace werant::platform
