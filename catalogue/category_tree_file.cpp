#include "category_tree_file.h"

#include "common/error.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace werant::documents {

namespace {

// Windows-1250 from 0x80 up; the five bytes the code page leaves undefined decode to U+FFFD.
constexpr char16_t windows1250High[128] = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> mark)
{
    if (bytes.size() < qsizetype(mark.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char byte : mark) {
        if (static_cast<unsigned char>(bytes[i++]) != byte)
            return false;
    }
    return true;
}

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

}  // namespace

QString CategoryTreeFile::decodeWindows1250(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out[i] = byte < 0x80 ? char16_t(byte) : windows1250High[byte - 0x80];
    }
    return text;
}

QString CategoryTreeFile::decode(const QByteArray& bytes)
{
    const QByteArrayView view(bytes);
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return decodeWith(QStringConverter::Utf8, view.sliced(3));
    if (startsWith(bytes, {0xFF, 0xFE}))
        return decodeWith(QStringConverter::Utf16LE, view.sliced(2));
    if (startsWith(bytes, {0xFE, 0xFF}))
        return decodeWith(QStringConverter::Utf16BE, view.sliced(2));
    return decodeWindows1250(bytes);
}

CategoryTreeFile CategoryTreeFile::read(const QString& path)
{
    const Error notRegular(QStringLiteral("Plik drzewa kategorii %1 nie jest zwykłym plikiem (jest folderem, "
                                          "urządzeniem albo kolejką): drzewo kategorii nie zostało wczytane")
                               .arg(path));
    const Error tooLarge(QStringLiteral("Plik drzewa kategorii %1 jest za duży (ponad %2 MiB): drzewo kategorii nie "
                                        "zostało wczytane")
                             .arg(path)
                             .arg(largestFile / (1024 * 1024)));
    // Looked at before opening: opening a FIFO waits for a writer for ever, and a device never ends.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw notRegular;
    if (info.size() > largestFile)
        throw tooLarge;
    QFile file(path);
#ifdef Q_OS_UNIX
    // Opened without waiting and looked at once more, in case something else took the file's place
    // between the look and the open.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        throw Error(QStringLiteral("Nie można odczytać pliku %1: %2").arg(path, qt_error_string(errno)));
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        throw notRegular;
    }
    const bool opened = file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
#else
    const bool opened = file.open(QIODevice::ReadOnly);
#endif
    if (!opened)
        throw Error(QStringLiteral("Nie można odczytać pliku %1: %2").arg(path, file.errorString()));
    // One byte past the limit is read, so a file that grew since the look is caught too.
    const QByteArray bytes = file.read(largestFile + 1);
    if (bytes.size() > largestFile)
        throw tooLarge;
    return parse(bytes, path);
}

CategoryTreeFile CategoryTreeFile::parse(const QByteArray& bytes, const QString& fileName)
{
    CategoryTreeFile tree;
    const QString text = decode(bytes);
    const QStringView all(text);
    const qsizetype size = all.size();
    qsizetype start = 0;
    int lineNumber = 0;
    // Room for every node at once: growing the list step by step moves each node several times, which
    // costs a large file a tenth of its load. Lines ending in CR alone still fit, by growing.
    tree.nodes_.reserve(size_t(std::count(all.begin(), all.end(), u'\n')) + 1);
    // A line ends at CR LF, LF or CR; a terminator at the very end opens no further line.
    while (start < size && tree.error_.isEmpty()) {
        qsizetype end = start;
        while (end < size && all[end] != u'\n' && all[end] != u'\r')
            ++end;
        tree.addLine(all.sliced(start, end - start), ++lineNumber, fileName);
        if (end < size && all[end] == u'\r' && end + 1 < size && all[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return tree;
}

void CategoryTreeFile::addLine(QStringView line, int lineNumber, const QString& fileName)
{
    qsizetype level = 0;
    while (level < line.size() && (line[level] == u'\t' || line[level] == u' '))
        ++level;
    Node node{line.sliced(level).toString(), -1, 0};
    if (!nodes_.empty()) {
        int previous = int(nodes_.size()) - 1;
        const int previousDepth = nodes_[previous].depth;
        if (level > previousDepth + 1) {
            error_ = QStringLiteral("Nieprawidłowy poziom (%1) pozycji „%2” w wierszu %3 pliku %4")
                         .arg(level)
                         .arg(node.text)
                         .arg(lineNumber)
                         .arg(fileName);
            return;
        }
        if (level == previousDepth + 1) {
            node.parent = previous;
        } else {
            while (nodes_[previous].depth > level)
                previous = nodes_[previous].parent;
            node.parent = nodes_[previous].parent;
        }
        node.depth = int(level);
    }
    nodes_.push_back(std::move(node));
}

}  // namespace werant::documents
