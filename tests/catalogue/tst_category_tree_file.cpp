// Reading the category tree file: encodings, line ends, levels and the level-jump error, and files
// that are not small regular files.
#include "catalogue/category_tree_file.h"

#include "common/error.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace werant;
using namespace werant::documents;

namespace {

// Each node as "<depth>:<parent's text>/<text>", so both the nesting and the exact text show.
QStringList shape(const CategoryTreeFile& tree)
{
    QStringList result;
    for (const CategoryTreeFile::Node& node : tree.nodes()) {
        // The parent's text is looked up by index in the same node list, so a top-level node,
        // whose parent index is negative, shows nothing before the slash: "Kadry" at depth 0
        // prints as "0:/Kadry".
        const QString parent = node.parent < 0 ? QString() : tree.nodes()[size_t(node.parent)].text;
        result.append(QStringLiteral("%1:%2/%3").arg(node.depth).arg(parent, node.text));
    }
    return result;
}

// Builds a UTF-16 file by hand: the byte order mark first, then each QChar's 16-bit code split
// into a high and a low byte and written in the order the mark announces.
QByteArray utf16(const QString& text, bool littleEndian)
{
    // "\xFF\xFE" is the little-endian mark and "\xFE\xFF" the big-endian one, so decode can only
    // tell the two rows apart by these first two bytes.
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        // For 'Ś' (U+015A), little-endian writes 0x5A then 0x01, and big-endian writes 0x01 then
        // 0x5A.
        bytes += littleEndian ? QByteArray{&low, 1} + QByteArray{&high, 1} : QByteArray{&high, 1} + QByteArray{&low, 1};
    }
    return bytes;
}

// The error reading `path` gives ("" when none), on a thread of its own: a read that blocks is
// released after a few seconds by opening the FIFO for writing, and then gives "zablokowane".
QString readError(const QString& path)
{
    // The launch::async policy runs the read on its own thread, so a read that blocks on a FIFO
    // leaves the test thread free to act. The lambda holds its own copy of the path. An Error
    // becomes its message, and success becomes an empty string.
    auto reading = std::async(std::launch::async, [path] {
        try {
            CategoryTreeFile::read(path);
            return QString();
        } catch (const Error& error) {
            return error.message();
        }
    });
    // A read that ends within five seconds gives its own result. Anything slower is treated as
    // blocked.
    if (reading.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
        return reading.get();
    // Opening the FIFO for writing gives a reader that is waiting on it a writer, so that the
    // reader can go on.
    const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    reading.wait();
    ::close(writer);
    // The marker does not begin with the refusal prefix, so a row whose read blocked fails and
    // prints "zablokowane".
    return QStringLiteral("zablokowane");
}

}  // namespace

// Each _data slot adds named rows, and the slot of the same name without the suffix runs once per
// row, reading the columns with QFETCH.
class CategoryTreeFileTest : public QObject {
    Q_OBJECT

private slots:
    void decodesByByteOrderMarkOrWindows1250_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // The same text goes through each encoding, so every one of these rows must decode back to
        // one string.
        const QString polish = QStringLiteral("Świadectwa łódź ĄĆĘŁŃÓŚŹŻ");
        QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + polish.toUtf8() << polish;
        QTest::newRow("utf-16 le") << utf16(polish, true) << polish;
        QTest::newRow("utf-16 be") << utf16(polish, false) << polish;
        // The same letters in Windows-1250, read whatever the locale says.
        QTest::newRow("windows-1250") << QByteArray(
                                             "\x8C"
                                             "wiadectwa \xB3\xF3\x64\x9F \xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF")
                                      << polish;
        // Without a mark, bytes are taken as Windows-1250 even when they are valid UTF-8. Each
        // byte becomes one character, so these two bytes give two characters.
        QTest::newRow("utf-8 without mark is windows-1250") << QByteArray("\xC5\x81") << QStringLiteral("Ĺ\uFFFD");
        // Each of these bytes has no Windows-1250 character and becomes its own U+FFFD, while the
        // letters on either side are kept.
        QTest::newRow("undefined windows-1250 bytes")
            << QByteArray("a\x81\x83\x88\x90\x98z") << QStringLiteral("a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDz");
        // After a UTF-8 mark, a bad byte becomes one replacement character and decoding carries on
        // with the "b".
        QTest::newRow("invalid utf-8 after mark") << QByteArray(
                                                         "\xEF\xBB\xBF"
                                                         "a\xFF"
                                                         "b")
                                                  << QStringLiteral("a\uFFFDb");
        // The length of 5 is passed because the data holds a zero byte that would otherwise end
        // the literal. After the 2-byte mark, "a\0" is one unit and the leftover lone "b" becomes
        // U+FFFD.
        QTest::newRow("odd utf-16 tail") << QByteArray(
                                                "\xFF\xFE"
                                                "a\x00"
                                                "b",
                                                5)
                                         << QStringLiteral("a\uFFFD");
        // A file holding only the mark decodes to an empty string, not to a replacement character.
        QTest::newRow("mark only") << QByteArray("\xEF\xBB\xBF") << QString();
    }
    void decodesByByteOrderMarkOrWindows1250()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        // decode is static and takes raw bytes, so these rows test the encoding alone, with no
        // file and no tree.
        QCOMPARE(CategoryTreeFile::decode(bytes), expected);
    }

    void buildsTreeFromLevels_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("error");
        // The three line-end rows must give this same tree: \n, \r\n and a lone \r each end a
        // line, and a final line end, present or missing, adds no node.
        const QStringList kadry{"0:/Kadry", "1:Kadry/Umowy", "1:Kadry/Świadectwa", "0:/Podatki"};
        QTest::newRow("lf") << QByteArray("Kadry\n\tUmowy\n\t\xC5\x9Awiadectwa\nPodatki\n").prepend("\xEF\xBB\xBF")
                            << kadry << QString();
        QTest::newRow("cr lf") << QByteArray("\xEF\xBB\xBFKadry\r\n\tUmowy\r\n\t\xC5\x9Awiadectwa\r\nPodatki") << kadry
                               << QString();
        QTest::newRow("cr") << QByteArray("\xEF\xBB\xBFKadry\r\tUmowy\r\t\xC5\x9Awiadectwa\rPodatki\r") << kadry
                            << QString();
        // Each blank or tab counts as one level. " \t E" has three indent characters, so E sits at
        // depth 3 under D.
        QTest::newRow("blanks and tabs mixed count one each")
            << QByteArray("A\n B\n\t C\n \tD\n \t E\nF")
            << QStringList{"0:/A", "1:A/B", "2:B/C", "2:B/D", "3:D/E", "0:/F"} << QString();
        // A shallower line becomes a child of the last node one level above it: "\tE" at depth 1,
        // after D at depth 3, goes under A and not under C.
        QTest::newRow("shallower walks up to the ancestor's level")
            << QByteArray("A\n\tB\n\t\tC\n\t\t\tD\n\tE\n\t\tF\nG")
            << QStringList{"0:/A", "1:A/B", "2:B/C", "3:C/D", "1:A/E", "2:E/F", "0:/G"} << QString();
        // Only leading blanks and tabs are indent. Trailing ones and a tab inside the text are
        // kept as written.
        QTest::newRow("trailing blanks and inner tabs stay in the text")
            << QByteArray("A  \n\tB\tC \t") << QStringList{"0:/A  ", "1:A  /B\tC \t"} << QString();
        // An empty line is not skipped. It adds a top-level node with empty text.
        QTest::newRow("blank line is a top-level node")
            << QByteArray("A\n\nB") << QStringList{"0:/A", "0:/", "0:/B"} << QString();
        // Only the first line is forced to depth 0. Later lines keep the depth their own indent
        // gives, so "\tB" with one tab is still depth 1, under A.
        QTest::newRow("first line is top-level whatever its indent")
            << QByteArray("\tA\n\tB\n\t\tC") << QStringList{"0:/A", "1:A/B", "2:B/C"} << QString();
        QTest::newRow("empty file") << QByteArray() << QStringList{} << QString();
        // D has two tabs (level 2) after C at level 0. A step of more than one level stops the
        // parse: the nodes before it are kept, E is never read, and the error names the level, the
        // text and the 1-based line number.
        QTest::newRow("two-level jump stops at that line")
            << QByteArray("A\n\tB\nC\n\t\tD\nE") << QStringList{"0:/A", "1:A/B", "0:/C"}
            << QStringLiteral("Nieprawidłowy poziom (2) pozycji „D” w wierszu 4 pliku tree.txt");
        QTest::newRow("jump after a deep line counts from that line")
            << QByteArray("A\n\tB\n\t\tC\n\t\t\t\t\tX ") << QStringList{"0:/A", "1:A/B", "2:B/C"}
            << QStringLiteral("Nieprawidłowy poziom (5) pozycji „X ” w wierszu 4 pliku tree.txt");
    }
    void buildsTreeFromLevels()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        QFETCH(QString, error);
        // parse works on bytes in memory, and the name passed here is the one the error text
        // repeats.
        const CategoryTreeFile tree = CategoryTreeFile::parse(file, QStringLiteral("tree.txt"));
        QCOMPARE(shape(tree), expected);
        // On success the error is empty, so rows without a jump expect QString().
        QCOMPARE(tree.error(), error);
    }

    // Each kind is built at the path tree.txt in a temporary directory. "read" says whether
    // CategoryTreeFile::read must accept it.
    void refusesAnythingButASmallRegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("read");
        QTest::newRow("regular file") << "file" << true;
        QTest::newRow("link to a regular file") << "link to file" << true;
        QTest::newRow("link to /dev/zero") << "link to /dev/zero" << false;
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("link to a FIFO") << "link to fifo" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("one byte past the limit") << "too large" << false;
    }
    void refusesAnythingButASmallRegularFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tree.txt"));
        const QString other = dir.filePath(QStringLiteral("inny"));
        // write puts in two lines, so an accepted file yields two nodes. A size of 0 leaves the
        // file at those bytes, and any other size extends it with resize.
        const auto write = [](const QString& name, qint64 size) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Kadry\r\n\tUmowy\r\n");
            // Sparse: no disk is spent on the rest.
            QVERIFY(size == 0 || file.resize(size));
        };
        if (kind == "file") {
            write(path, 0);
        } else if (kind == "link to file") {
            write(other, 0);
            QVERIFY(QFile::link(other, path));
        } else if (kind == "link to /dev/zero") {
            // /dev/zero never reaches end of file, so only a refusal lets this row finish.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == "fifo") {
            // mkfifo returns 0 on success, and 0600 gives read and write to the owner only.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "link to fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(other).constData(), 0600), 0);
            QVERIFY(QFile::link(other, path));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else {
            // One byte past largestFile is the smallest size that must be refused.
            write(path, CategoryTreeFile::largestFile + 1);
        }

        // Every kind, not just the FIFOs, goes through readError, so a read that hangs fails its
        // row instead of stopping the whole run.
        const QString error = readError(path);
        if (read) {
            QCOMPARE(error, QString());
            // The second read checks what was parsed: "Kadry" and its child "Umowy" make two
            // nodes.
            QCOMPARE(CategoryTreeFile::read(path).nodes().size(), size_t(2));
        } else {
            // A refusal must begin with the fixed prefix followed by the path, so the message says
            // which file was refused. The message is printed when the check fails.
            QVERIFY2(error.startsWith(QStringLiteral("Plik drzewa kategorii ") + path), qPrintable(error));
        }
    }

    // The path lies in a fresh directory and was never created, so read must throw. QFAIL is
    // reached only if it returns.
    void readingAMissingFileNamesIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tree.txt"));
        try {
            CategoryTreeFile::read(path);
            QFAIL("no error");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        }
    }
};

WERANT_TEST_MAIN(CategoryTreeFileTest, QCoreApplication)
#include "tst_category_tree_file.moc"
