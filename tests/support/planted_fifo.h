// A FIFO planted where the program expects a file. Code that opens it waits for the other end for
// ever; should the code under test do so, the other end is opened after a while, so the test fails
// at its checks instead of hanging.
#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace werant::test {

class PlantedFifo {
public:
    explicit PlantedFifo(const QString& path, std::chrono::seconds patience = std::chrono::seconds(10))
        : made(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0),
          watcher_([this, name = QFile::encodeName(path), patience] {
              std::unique_lock<std::mutex> guard(lock_);
              auto wait = std::chrono::milliseconds(patience);
              // Both ends at once, without waiting: a reader blocked in open() sees a writer come and
              // go, and then the end of the file; a writer blocked in open() sees a reader. Again and
              // again, for code that opens it more than once.
              while (!ended_.wait_for(guard, wait, [this] { return done_; })) {
                  const int descriptor = ::open(name.constData(), O_RDWR | O_NONBLOCK);
                  if (descriptor >= 0)
                      ::close(descriptor);
                  wait = std::chrono::milliseconds(100);
              }
          })
    {}
    ~PlantedFifo()
    {
        {
            const std::lock_guard<std::mutex> guard(lock_);
            done_ = true;
        }
        ended_.notify_all();
        watcher_.join();
    }
    Q_DISABLE_COPY_MOVE(PlantedFifo)

    const bool made;

private:
    std::mutex lock_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watcher_;
};

}  // namespace werant::test
