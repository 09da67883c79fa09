/*
 * Gives the reliability tests real faults and records what each test did. ResultLog gathers, per
 * test function, the area, the fault, and the text the user saw, with temporary folder paths
 * masked, then appends one tab-separated line when the function ends. SmallDisk either mounts a
 * tmpfs of a fixed size or, without the right to mount, lowers this process's file size limit;
 * fill() and release() apply and undo the shortage. ReadOnlyFolder takes away write permission
 * and, for as long as it lives, also the calling thread's effective capabilities that override
 * permissions. folderState and writeFile let a test record a folder before and after a fault and
 * compare the two.
 */
#include "fault_tools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>

#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace werant::test {

// An empty path turns the whole log off: end() then writes nothing.
ResultLog::ResultLog() : path_(qEnvironmentVariable("WERANT_RELIABILITY_LOG"))
{
    // Each run of a test program replaces its own records.
    if (!path_.isEmpty())
        QFile::remove(path_);
}

// begin() forgets what the previous test function saw and masked, so masks never carry over from
// one test to the next.
void ResultLog::begin(const QString& area, const QString& fault)
{
    area_ = area;
    fault_ = fault;
    observed_.clear();
    masks_.clear();
}

void ResultLog::mask(const QString& path, const QString& name)
{
    // Masking the same path again replaces its name.
    masks_.insert(path, name);
}

void ResultLog::observed(const QString& text)
{
    observed_ = text;
}

void ResultLog::end()
{
    // Nothing is written without a log file, or unless begin() ran since the last end(); clearing
    // area_ at the end makes a second end() write nothing.
    if (path_.isEmpty() || area_.isEmpty())
        return;
    QString seen = observed_;
    // Longer paths first, so a folder inside a masked folder keeps its own name.
    for (auto it = masks_.constEnd(); it != masks_.constBegin();) {
        --it;
        seen.replace(it.key(), it.value());
    }
    // Tabs and line ends would break the one-line, tab-separated record.
    seen.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString outcome = QTest::currentTestFailed() ? QStringLiteral("FAILED") : QStringLiteral("passed");
    QString fault = fault_;
    // A data-driven test gets its row name added, for example "fault (full disk)".
    if (QTest::currentDataTag() != nullptr && *QTest::currentDataTag() != '\0')
        fault += QStringLiteral(" (%1)").arg(QString::fromUtf8(QTest::currentDataTag()));
    QFile file(path_);
    if (file.open(QIODevice::Append)) {
        // The fields are: the word "test", area, fault, what was seen, and the outcome.
        const QString line = QStringList{QStringLiteral("test"), area_, fault, seen, outcome}.join(QLatin1Char('\t'));
        file.write(line.toUtf8() + '\n');
    }
    area_.clear();
}

SmallDisk::SmallDisk(qint64 size)
{
    // An invalid temporary folder or WERANT_FAULT_NO_MOUNT leaves mounted_ false, so fill() uses
    // the file size limit instead.
    if (!dir_.isValid() || qEnvironmentVariableIsSet("WERANT_FAULT_NO_MOUNT"))
        return;
    const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0700";
    // The mount succeeds only for a process allowed to mount; its result alone decides method().
    mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    // release() runs first, so the filler is removed or the old limit restored before the tmpfs is
    // detached.
    release();
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

QString SmallDisk::method() const
{
    return mounted_ ? QStringLiteral("tmpfs") : QStringLiteral("RLIMIT_FSIZE");
}

void SmallDisk::fill(qint64 room)
{
    // A second fill() without release() in between does nothing, so previousLimit_ keeps the limit
    // from before the first call.
    if (filled_)
        return;
    filled_ = true;
    if (!mounted_) {
        // Without ignoring SIGXFSZ, the process would be killed by the first write past the limit.
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        ::getrlimit(RLIMIT_FSIZE, &previousLimit_);
        rlimit limit = previousLimit_;
        // Only the soft limit changes. It caps the size of each file this process writes, not the
        // sum of them all.
        limit.rlim_cur = rlim_t(room);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return;
    }
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(dir_.path()).constData(), &disk) != 0)
        return;
    // Free bytes for an unprivileged writer: available blocks times the fragment size.
    const qint64 free = qint64(disk.f_bavail) * qint64(disk.f_frsize);
    QFile filler(dir_.filePath(QStringLiteral(".wypelniacz")));
    if (!filler.open(QIODevice::WriteOnly))
        return;
    const QByteArray block(4096, 'w');
    // With 200,000 bytes free and room 16,384, the filler gets 183,616 bytes: 44 blocks of 4,096
    // and one of 3,392. A failed write ends the filling early.
    for (qint64 left = free - room; left > 0; left -= block.size()) {
        if (filler.write(block.constData(), qMin<qint64>(left, block.size())) < 0)
            break;
    }
}

void SmallDisk::release()
{
    // Without an earlier fill() there is nothing to undo.
    if (!filled_)
        return;
    filled_ = false;
    if (mounted_)
        QFile::remove(dir_.filePath(QStringLiteral(".wypelniacz")));
    else
        ::setrlimit(RLIMIT_FSIZE, &previousLimit_);
}

namespace {

bool capabilities(__user_cap_data_struct (&data)[2], bool set)
{
    // Version 3 uses two 32-bit data words; pid 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, &data) == 0;
}

constexpr quint32 bit(int capability)
{
    // Only the bit within its 32-bit word; the caller picks the word, and the three capabilities
    // used here are numbered below 32, so they all sit in data[0].
    return quint32(1) << (capability % 32);
}

}  // namespace

ReadOnlyFolder::ReadOnlyFolder(QString path) : path_(std::move(path))
{
    // Only the owner's read and search bits are left; group and other bits are cleared too.
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::ExeOwner);
    __user_cap_data_struct data[2]{};
    if (!capabilities(data, false))
        return;
    // Both words are saved before anything is dropped, so the destructor can put them back
    // exactly.
    savedEffective_[0] = data[0].effective;
    savedEffective_[1] = data[1].effective;
    const quint32 overriding = bit(CAP_DAC_OVERRIDE) | bit(CAP_DAC_READ_SEARCH) | bit(CAP_FOWNER);
    // Without any of the overriding capabilities, permissions already apply, and dropped_ stays
    // false.
    if ((data[0].effective & overriding) == 0)
        return;
    // Only the effective set is cleared; the permitted set keeps them, which is what allows the
    // destructor to raise them again.
    data[0].effective &= ~overriding;
    dropped_ = capabilities(data, true);
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (dropped_) {
        __user_cap_data_struct data[2]{};
        // Current data is read first, so that only the effective words are replaced.
        capabilities(data, false);
        data[0].effective = savedEffective_[0];
        data[1].effective = savedEffective_[1];
        capabilities(data, true);
    }
    // The owner gets read, write and search back; group and other bits stay cleared.
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool ReadOnlyFolder::effective() const
{
    QFile probe(QDir(path_).filePath(QStringLiteral(".proba-zapisu")));
    // A failed open is taken as the folder really being read-only.
    if (!probe.open(QIODevice::WriteOnly))
        return true;
    // The probe file was created, so it is removed to leave the folder unchanged.
    probe.remove();
    return false;
}

QMap<QString, QByteArray> folderState(const QString& path)
{
    QMap<QString, QByteArray> state;
    // Hidden entries are included, and so is the filler ".wypelniacz".
    QDirIterator it(path, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Keys are relative, so states of folders at different places compare by content; QMap
        // ordering makes the comparison independent of the order in which entries are found.
        const QString relative = QDir(path).relativeFilePath(file);
        if (it.fileInfo().isDir()) {
            state.insert(relative, "<folder>");
            continue;
        }
        QFile content(file);
        // An unreadable file is recorded as "<unreadable>" instead of breaking the walk.
        state.insert(relative, content.open(QIODevice::ReadOnly) ? content.readAll() : QByteArray("<unreadable>"));
    }
    return state;
}

void writeFile(const QString& path, const QByteArray& content)
{
    // Missing parent folders are created first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure just like a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        QFAIL(qPrintable(QStringLiteral("cannot write %1").arg(path)));
}

}  // namespace werant::test
