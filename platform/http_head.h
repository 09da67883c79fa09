// The checks on the head of an HTTP answer, read a line at a time as it arrives: the status line, the
// header fields, the lengths and, after a chunked body, its trailer. Plain functions of the lines, kept
// apart from the transfer so they can be tested and fuzzed alone. Only a "200" passes (redirects are
// not followed), with at most one length, no encoding but chunks, and a head under headLimit bytes;
// any text of the answer a reason quotes is made printable first.
#pragma once

#include <QByteArray>
#include <QString>

namespace werant::platform {

// No real answer has this much in its status line and headers.
constexpr qint64 headLimit = 64 * 1024;

// The head of one answer as read so far.
struct HttpHead {
    enum class Stage { Status, Fields, Body };

    Stage stage = Stage::Status;
    int status = 0;  // of the last status line, 0 before one
    QByteArray phrase;
    qint64 bytes = 0;           // every line so far, interim answers included
    qint64 contentLength = -1;  // -1 while no length is given
    bool chunked = false;
    qint64 total = -1;  // the body's length, once the head of a "200" answer gives it; -1 while unknown

    // Whether the whole head of a "200" answer has come, so its body may follow.
    bool accepted() const { return stage == Stage::Body && status == 200; }
};

// What a line does to the transfer: it goes on (None) or stops for the reason given.
struct HeadCheck {
    enum class Fault { None, Status, Malformed, TooLarge };

    Fault fault = Fault::None;
    QString reason;  // in Polish; empty with Fault::None
};

// Reads one line of the head as it came, its line end included, into `head`. Once the head ends, a
// length above `sizeLimit` (-1: no limit) is refused too.
HeadCheck readHeadLine(HttpHead& head, QByteArray line, qint64 sizeLimit);

// Text from the answer, fit to be shown: printable, and short.
QString printable(const QByteArray& text);

QString headTooLarge();

}  // namespace werant::platform
