/*
 * Bytes from add() gather in block_ on the caller's thread. flush() moves each full block into
 * queue_ under lock_ and wakes the writer thread. The writer writes the block, returns the emptied
 * buffer to spare_ and lowers queued_. hasRoom() refuses once queued_ reaches writeAhead_, and the
 * writer calls room() when the backlog has drained to three quarters of it. After finish(), the
 * writer syncs and closes the file and calls synced(), and then commit() renames the temporary
 * file onto the target.
 */
#include "file_sink.h"

#include "common/error.h"
#include "confined_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace werant::platform {

namespace {

// The file is written in blocks of this size, and at most writeAhead bytes of them wait for the disk.
constexpr qsizetype fileBlock = 1024 * 1024;
// Write-back of what was written is started every few blocks, so the sync before the rename is short.
constexpr qint64 writeBackStep = 8 * fileBlock;

}  // namespace

FileSink::FileSink(const QString& target, const QString& root, qint64 writeAhead, Events events)
    : target_(target), root_(root), writeAhead_(writeAhead), events_(std::move(events))
{}

FileSink::~FileSink()
{
    // The writer is stopped first, so no thread writes to the file while it is unlinked. commit()
    // clears temporary_ and created_, so a committed file and its folders stay.
    stopWriter();
    if (!temporary_.isEmpty())
        ::unlink(QFile::encodeName(temporary_).constData());
    ConfinedFolder::removeCreated(created_);
}

bool FileSink::hasRoom()
{
    // No writer yet means no block has been handed over, so nothing is waiting.
    if (!writer_.joinable())
        return true;
    const std::lock_guard<std::mutex> guard(lock_);
    if (writeFailure_ != 0)
        throw Error(writeError(writeFailure_));
    // waitingForRoom_ tells the writer to report room(). For example, with writeAhead_ at 16 MiB,
    // room() comes once 12 MiB or less still wait.
    if (queued_ >= writeAhead_) {
        waitingForRoom_ = true;
        return false;
    }
    return true;
}

void FileSink::add(const char* data, qsizetype size)
{
    block_.append(data, size);
    if (block_.size() >= fileBlock)
        flush();
}

void FileSink::finish()
{
    // flush() opens the file even with no bytes, so an empty download still yields a file.
    flush();
    {
        const std::lock_guard<std::mutex> guard(lock_);
        ending_ = true;
    }
    wake_.notify_one();
}

void FileSink::commit(int error)
{
    // synced() has already come, so the writer is ending and the join returns soon. A sync or
    // close error is thrown before anything is renamed.
    writer_.join();
    if (error != 0)
        throw Error(writeError(error));
    if (::rename(QFile::encodeName(temporary_).constData(), QFile::encodeName(realTarget_).constData()) != 0)
        throw Error(writeError(errno));
    temporary_.clear();
    created_.clear();
}

void FileSink::openFile()
{
    const QString folder = ConfinedFolder::prepare(root_, QFileInfo(target_).path(), created_);
    realTarget_ = folder + u'/' + QFileInfo(target_).fileName();
    // A name of our own beside the target, made new: nothing that lies there already is written through.
    int fd = -1;
    // O_EXCL fails with EEXIST when the random name is taken, and then a new name is tried, up to
    // 100 times. Any other error ends the loop at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        const QString candidate =
            folder + QStringLiteral("/.pobieranie-%1")
                         .arg(qulonglong(QRandomGenerator::global()->generate64()), 16, 16, QChar(u'0'));
        fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    0666);
        if (fd >= 0)
            temporary_ = candidate;
        else if (errno != EEXIST)
            throw Error(writeError(errno));
    }
    if (fd < 0)
        throw Error(writeError(EEXIST));
    // The thread owns fd. writer_ being joinable is how the other methods know the file is open.
    writer_ = std::thread([this, fd] { writeBlocks(fd); });
}

void FileSink::flush()
{
    if (!writer_.joinable())
        openFile();
    if (block_.isEmpty())
        return;
    {
        const std::lock_guard<std::mutex> guard(lock_);
        queued_ += block_.size();
        // A reused buffer from spare_ takes block_'s place, so a steady transfer allocates no new
        // blocks.
        queue_.push_back(std::exchange(block_, QByteArray()));
        if (!spare_.empty()) {
            block_ = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    wake_.notify_one();
    block_.reserve(fileBlock + receivePiece);
}

// The writer thread: writes the blocks handed to it, then makes the file durable and closes it.
void FileSink::writeBlocks(int file)
{
    int error = 0;
    qint64 written = 0, writtenBack = 0;
    for (;;) {
        QByteArray next;
        {
            std::unique_lock<std::mutex> guard(lock_);
            wake_.wait(guard, [this] { return quitting_ || ending_ || !queue_.empty(); });
            // quitting_ stops the loop at once, even with blocks still queued. ending_ stops it
            // only once the queue is empty.
            if (quitting_ || queue_.empty())
                break;
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        // After a failure the blocks are only dropped, so the transfer never waits for room in vain.
        for (qsizetype at = 0; error == 0 && at < next.size();) {
            const ssize_t count = ::write(file, next.constData() + at, size_t(next.size() - at));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                error = count < 0 ? errno : ENOSPC;
            else
                at += count;
        }
        written += next.size();
#ifdef SYNC_FILE_RANGE_WRITE
        if (error == 0 && written - writtenBack >= writeBackStep) {
            ::sync_file_range(file, writtenBack, written - writtenBack, SYNC_FILE_RANGE_WRITE);
            writtenBack = written;
        }
#endif
        bool roomAgain = false;
        {
            const std::lock_guard<std::mutex> guard(lock_);
            queued_ -= next.size();
            next.resize(0);
            spare_.push_back(std::move(next));
            if (error != 0 && writeFailure_ == 0)
                writeFailure_ = error;
            // Only the first drop to three quarters after a refusal reports room(), and the call
            // is made after the lock is released.
            if (waitingForRoom_ && queued_ <= writeAhead_ * 3 / 4) {
                waitingForRoom_ = false;
                roomAgain = true;
            }
        }
        if (roomAgain)
            events_.room();
    }
    bool finishing = false;
    {
        const std::lock_guard<std::mutex> guard(lock_);
        // A stop by stopWriter() skips the sync and reports nothing.
        finishing = !quitting_;
    }
    if (finishing && error == 0 && ::fdatasync(file) != 0)
        error = errno;
    if (::close(file) != 0 && error == 0)
        error = errno;
    if (finishing)
        events_.synced(error);
}

void FileSink::stopWriter()
{
    if (!writer_.joinable())
        return;
    {
        const std::lock_guard<std::mutex> guard(lock_);
        quitting_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

QString FileSink::writeError(int error) const
{
    return QStringLiteral("nie można zapisać pliku %1: %2")
        .arg(QDir::toNativeSeparators(target_), qt_error_string(error));
}

}  // namespace werant::platform
