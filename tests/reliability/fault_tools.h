// Faults made real for the reliability tests: a disk that runs out of room, a folder this process
// cannot write even as root, the state of a folder to compare before and after, and a log of what
// each test tried and what the user saw, for the reliability report.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace werant::test {

// One line per test function in the file named by WERANT_RELIABILITY_LOG (no file: nothing is
// written): area, fault, what the user saw, and whether the test passed.
class ResultLog {
public:
    ResultLog();
    // Starts the record of the running test function; `fault` says what was done.
    void begin(const QString& area, const QString& fault);
    // What the user was shown (a progress window's text, a message); folder paths given to
    // mask() are written as "<folder>".
    void observed(const QString& text);
    void mask(const QString& path, const QString& name = QStringLiteral("<folder>"));
    // Writes the record with the outcome of the test function; call from cleanup().
    void end();

private:
    QString path_;
    QString area_, fault_, observed_;
    QMap<QString, QString> masks_;
};

// A folder whose writes run out of room: a tmpfs of `size` bytes mounted there when this process
// may mount (and WERANT_FAULT_NO_MOUNT is not set), otherwise an ordinary folder where fill()
// limits the size any file of this process may grow to (RLIMIT_FSIZE, failing with EFBIG).
class SmallDisk {
public:
    explicit SmallDisk(qint64 size);
    ~SmallDisk();
    Q_DISABLE_COPY_MOVE(SmallDisk)

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    bool mounted() const { return mounted_; }
    QString method() const;
    // From now on only about `room` more bytes fit: on the tmpfs a filler file takes the rest of the
    // disk; otherwise no file may grow past `room` bytes. Undone by release() and the destructor.
    void fill(qint64 room);
    void release();

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    bool filled_ = false;
    rlimit previousLimit_{};
};

// Makes `path` read-only for as long as the object lives. Root writes through permissions, so when
// the calling thread has the capabilities that override them it gives them up meanwhile (only its
// effective set: they come back at the end).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString path);
    ~ReadOnlyFolder();
    Q_DISABLE_COPY_MOVE(ReadOnlyFolder)

    // Whether this thread really cannot create a file in the folder now.
    bool effective() const;

private:
    QString path_;
    bool dropped_ = false;
    quint32 savedEffective_[2] = {};
};

// Every file and folder below `path` with its content (folders as "<folder>"), hidden ones included.
QMap<QString, QByteArray> folderState(const QString& path);

// Writes `content` to `path`, creating its folder.
void writeFile(const QString& path, const QByteArray& content);

}  // namespace werant::test
