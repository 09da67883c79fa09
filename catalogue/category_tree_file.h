// The category tree file: one node per line, nested by leading tabs and blanks, in UTF-8 or UTF-16
// when a byte-order mark says so and in Windows-1250 otherwise.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

namespace werant::documents {

class CategoryTreeFile {
public:
    struct Node {
        QString text;
        int parent = -1;  // index into nodes of the parent; -1 for a top-level node
        int depth = 0;
    };

    // The largest tree file read: a real one is a few kilobytes, so anything near this is not one, and
    // it would be read into memory whole.
    static constexpr qint64 largestFile = 64 * 1024 * 1024;

    // Reads the file at `path` (a link is followed). Throws, naming the file, when it cannot be read,
    // is not a regular file (a folder, a device such as /dev/zero, a FIFO, a socket: none is opened,
    // so nothing blocks) or is larger than largestFile.
    static CategoryTreeFile read(const QString& path);
    // Builds the tree from the file's bytes; `fileName` only names the file in the error text.
    static CategoryTreeFile parse(const QByteArray& bytes, const QString& fileName = {});

    // Bytes as text: a UTF-8 or UTF-16 (LE/BE) byte-order mark chooses that encoding (and is
    // dropped); without one the bytes are Windows-1250. Undecodable bytes become U+FFFD.
    static QString decode(const QByteArray& bytes);
    static QString decodeWindows1250(const QByteArray& bytes);

    // In file order, each node after its parent.
    const std::vector<Node>& nodes() const { return nodes_; }
    // Empty when the whole file was read; otherwise why reading stopped (the nodes before stay).
    const QString& error() const { return error_; }

private:
    void addLine(QStringView line, int lineNumber, const QString& fileName);

    std::vector<Node> nodes_;
    QString error_;
};

}  // namespace werant::documents
