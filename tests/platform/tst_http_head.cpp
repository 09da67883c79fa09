// The checks on the head of an HTTP answer, fed line by line as libcurl hands them over: what passes,
// what is refused and with which reason, including what no server in the download tests sends.
#include "platform/http_head.h"
#include "support/test_main.h"

#include <QCoreApplication>

using namespace werant::platform;
using Fault = HeadCheck::Fault;

namespace {

// Reads `text` a line at a time, line ends kept, until a line is refused.
HeadCheck readHead(HttpHead& head, const QByteArray& text, qint64 sizeLimit)
{
    // The loop cuts the text after each '\n' and keeps that '\n', so "HTTP/1.0 200\n\n" reaches
    // readHeadLine as "HTTP/1.0 200\n" and then "\n", just as libcurl would hand them over.
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype end = text.indexOf('\n', at);
        // When no '\n' is left, the rest of the text still goes over as one last line without a
        // line end.
        const qsizetype next = end < 0 ? text.size() : end + 1;
        HeadCheck check = readHeadLine(head, text.mid(at, next - at), sizeLimit);
        // The first refusal ends the reading, so a row whose status line is already refused, such
        // as "HTTP/2 200\r\n", needs no blank line after it.
        if (check.fault != Fault::None)
            return check;
        at = next;
    }
    // The value-initialised HeadCheck stands for a head with no refused line; every row expecting
    // Fault::None depends on it having that fault.
    return {};
}

}  // namespace

// Each row of the data table feeds one whole head through readHead and states which fault should
// come out, a piece of the reason, and the body length the head ends with.
class HttpHeadTest : public QObject {
    Q_OBJECT

private slots:
    // `total` is the body's length once a head is accepted; a refused head gives its reason instead.
    void aHeadIsAcceptedOrRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        // A limit of -1 is used by every row that does not test the limit, and those rows are
        // never refused as too large.
        QTest::addColumn<qint64>("sizeLimit");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<qint64>("total");
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        // The announced length becomes head.total: 5 here.
        QTest::newRow("length") << ok + "Content-Length: 5\r\n\r\n"
                                << qint64(-1) << Fault::None << QString() << qint64(5);
        // Bare '\n' line ends and a status line without a phrase still pass; with no length
        // header, total stays -1.
        QTest::newRow("line ends without CR, no phrase")
            << QByteArray("HTTP/1.0 200\n\n") << qint64(-1) << Fault::None << QString() << qint64(-1);
        // A repeated Content-Length passes when its value is the same, even with a lower-case name
        // and spaces around the value.
        QTest::newRow("the same length twice") << ok + "Content-Length: 5\r\ncontent-length:  5 \r\n\r\n"
                                               << qint64(-1) << Fault::None << QString() << qint64(5);
        // The encoding value is matched without regard to case.
        QTest::newRow("identity encoding") << ok + "Content-Encoding: Identity\r\n\r\n"
                                           << qint64(-1) << Fault::None << QString() << qint64(-1);
        // The interim answer's length is its own: the real answer's must not conflict with it.
        QTest::newRow("interim answer with a length")
            << QByteArray("HTTP/1.1 100 Continue\r\nContent-Length: 3\r\n\r\n") + ok + "Content-Length: 5\r\n\r\n"
            << qint64(-1) << Fault::None << QString() << qint64(5);
        // Lines after the blank line that ends a chunked head are trailer lines and do not refuse
        // the head; chunked leaves total at -1.
        QTest::newRow("trailer after the chunks") << ok + "Transfer-Encoding: chunked\r\n\r\nX-Sum: 1\r\n\r\n"
                                                  << qint64(-1) << Fault::None << QString() << qint64(-1);
        // A length equal to the limit passes: 5 is not more than 5.
        QTest::newRow("length at the size limit") << ok + "Content-Length: 5\r\n\r\n"
                                                  << qint64(5) << Fault::None << QString() << qint64(5);

        QTest::newRow("length over the size limit")
            << ok + "Content-Length: 5\r\n\r\n"
            << qint64(4) << Fault::TooLarge << QStringLiteral("odpowiedź ma 5 bajtów, więcej niż 4") << qint64(5);
        // A 3xx answer is refused by its status, and the reason quotes the code and the phrase.
        QTest::newRow("redirect") << QByteArray("HTTP/1.1 301 Moved Permanently\r\nLocation: /x\r\n\r\n") << qint64(-1)
                                  << Fault::Status << QStringLiteral("serwer odpowiedział kodem 301 Moved Permanently")
                                  << qint64(-1);
        // Only 100 is skipped as an interim answer; 101 ends the head with a refusal.
        QTest::newRow("101 is no interim answer")
            << QByteArray("HTTP/1.1 101 Switching Protocols\r\n\r\n") << qint64(-1) << Fault::Status
            << QStringLiteral("serwer odpowiedział kodem 101 Switching Protocols") << qint64(-1);
        // The bytes \x01 and \x7f in the phrase come out as '?' in the reason.
        QTest::newRow("control characters in the phrase")
            << QByteArray("HTTP/1.1 404 Nie\x01ma\x7f\r\n\r\n") << qint64(-1) << Fault::Status
            << QStringLiteral("serwer odpowiedział kodem 404 Nie?ma?") << qint64(-1);
        // Only HTTP/1.x status lines are read; the whole refused line is quoted in the reason.
        QTest::newRow("HTTP/2 status line")
            << QByteArray("HTTP/2 200\r\n") << qint64(-1) << Fault::Malformed
            << QStringLiteral("nieprawidłowy wiersz stanu odpowiedzi: HTTP/2 200") << qint64(-1);
        // A three-digit code below 100 makes the status line malformed rather than a refused
        // status.
        QTest::newRow("status below 100") << QByteArray("HTTP/1.1 099 Low\r\n") << qint64(-1) << Fault::Malformed
                                          << QStringLiteral("nieprawidłowy wiersz stanu odpowiedzi") << qint64(-1);
        // A header name may not contain a space.
        QTest::newRow("space in a header name")
            << ok + "Content Length: 5\r\n\r\n"
            << qint64(-1) << Fault::Malformed << QStringLiteral("nieprawidłowy nagłówek odpowiedzi: Content Length: 5")
            << qint64(-1);
        // Two different values for Content-Length refuse the head, and the reason names both.
        QTest::newRow("two lengths") << ok + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n"
                                     << qint64(-1) << Fault::Malformed
                                     << QStringLiteral("sprzeczne długości odpowiedzi (Content-Length: 5 i 6)")
                                     << qint64(-1);
        // A 19-digit length is refused as malformed; the reason quotes the header.
        QTest::newRow("length of 19 digits")
            << ok + "Content-Length: 1234567890123456789\r\n\r\n"
            << qint64(-1) << Fault::Malformed << QStringLiteral("Content-Length: 1234567890123456789") << qint64(-1);
        // Chunked named twice is refused, even when both headers agree.
        QTest::newRow("chunked twice") << ok + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n"
                                       << qint64(-1) << Fault::Malformed
                                       << QStringLiteral("(Transfer-Encoding: chunked)") << qint64(-1);
        // A trailer line that starts with ':' has no name and is refused.
        QTest::newRow("trailer line without a name")
            << ok + "Transfer-Encoding: chunked\r\n\r\n: x\r\n"
            << qint64(-1) << Fault::Malformed << QStringLiteral("nieprawidłowy podział odpowiedzi na części")
            << qint64(-1);
        // The limit counts the interim answers too.
        QByteArray large;
        // Each interim answer takes 23 + 912 + 2 = 937 bytes, so 70 of them take 65,590 bytes,
        // just over 65,536; no single head reaches the limit, so only a count that carries across
        // interim answers refuses this row.
        for (int i = 0; i < 70; ++i)
            large += "HTTP/1.1 100 Continue\r\nX-Filler: " + QByteArray(900, 'a') + "\r\n\r\n";
        QTest::newRow("a head past 64 KiB")
            << large + ok + "\r\n"
            << qint64(-1) << Fault::Malformed << QStringLiteral("nagłówki odpowiedzi serwera są za duże") << qint64(-1);
    }

    void aHeadIsAcceptedOrRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, sizeLimit);
        QFETCH(Fault, fault);
        QFETCH(QString, reason);
        QFETCH(qint64, total);
        HttpHead head;
        const HeadCheck check = readHead(head, text, sizeLimit);
        // On a wrong fault, the reason that came back is printed.
        QVERIFY2(check.fault == fault, qPrintable(check.reason));
        if (fault == Fault::None) {
            QVERIFY(check.reason.isEmpty());
            // An accepted head carries no reason and reports itself accepted.
            QVERIFY(head.accepted());
        } else {
            // Only a piece of the reason has to match, so a row can give just its tail, such as
            // "(Transfer-Encoding: chunked)".
            QVERIFY2(check.reason.contains(reason), qPrintable(check.reason));
        }
        // Only accepted heads and heads refused for size are checked for a length; other refusals
        // may stop before any length is known.
        if (fault == Fault::None || fault == Fault::TooLarge)
            QCOMPARE(head.total, total);
    }
};

WERANT_TEST_MAIN(HttpHeadTest, QCoreApplication)
#include "tst_http_head.moc"
