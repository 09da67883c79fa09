/*
 * Checks the head of an HTTP answer one line at a time, moving an HttpHead through the stages
 * Status, Fields and Body. readHeadLine adds each line's bytes to the running count, strips its
 * line end and hands it to statusLine, field or endOfHead by stage. An interim 1xx answer sends
 * the head back to Status, so the next status line starts afresh. A refusal comes back as a
 * HeadCheck with a fault and a Polish reason, which quotes answer text only through printable; an
 * empty HeadCheck means the transfer goes on.
 */
#include "http_head.h"

#include <QRegularExpression>

namespace werant::platform {

namespace {

HeadCheck refuse(HeadCheck::Fault fault, const QString& reason)
{
    return {fault, reason};
}

HeadCheck malformed(const QString& reason)
{
    return refuse(HeadCheck::Fault::Malformed, reason);
}

// Only letters, digits and the listed marks pass; the loop lets an empty name through, so the
// final test refuses it.
bool isToken(const QByteArray& name)
{
    static const QByteArray special = "!#$%&'*+-.^_`|~";
    for (const char c : name) {
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alphanumeric && !special.contains(c))
            return false;
    }
    return !name.isEmpty();
}

HeadCheck statusLine(HttpHead& head, const QByteArray& line)
{
    // The code must be three digits starting 1 to 9: "HTTP/1.1 200 OK" gives 200 and "OK", while
    // "HTTP/2 200" or "HTTP/1.1 42" fails.
    static const QRegularExpression pattern(QStringLiteral("^HTTP/1\\.[01] ([1-9][0-9][0-9])(?: (.*))?$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(line));
    if (!match.hasMatch())
        return malformed(QStringLiteral("nieprawidłowy wiersz stanu odpowiedzi: %1").arg(printable(line)));
    head.status = match.captured(1).toInt();
    head.phrase = match.captured(2).toLatin1().trimmed();
    // A new status line starts a fresh head, so a length or chunking given by an interim answer
    // does not carry over to the real one.
    head.contentLength = -1;
    head.chunked = false;
    head.stage = HttpHead::Stage::Fields;
    return {};
}

HeadCheck field(HttpHead& head, const QByteArray& line)
{
    // Without a colon, indexOf gives -1 and left(-1) keeps the whole line; the colon <= 0 test
    // then refuses it, as it does an empty name.
    const qsizetype colon = line.indexOf(':');
    const QByteArray name = line.left(colon).toLower(), value = line.mid(colon + 1).trimmed();
    if (colon <= 0 || !isToken(name))
        return malformed(QStringLiteral("nieprawidłowy nagłówek odpowiedzi: %1").arg(printable(line)));
    if (name == "content-length") {
        // At most 18 plain digits, so toLongLong cannot overflow; signs, spaces and hex fail.
        bool digits = !value.isEmpty() && value.size() <= 18;
        for (const char c : value)
            digits = digits && c >= '0' && c <= '9';
        if (!digits)
            return malformed(
                QStringLiteral("nieprawidłowa długość odpowiedzi (Content-Length: %1)").arg(printable(value)));
        const qint64 length = value.toLongLong();
        // A repeated equal length passes (10 and 10); differing ones fail (10 and 12).
        if (head.contentLength >= 0 && head.contentLength != length)
            return malformed(QStringLiteral("sprzeczne długości odpowiedzi (Content-Length: %1 i %2)")
                                 .arg(head.contentLength)
                                 .arg(length));
        head.contentLength = length;
    } else if (name == "transfer-encoding") {
        // Only one Transfer-Encoding field, whose value is exactly "chunked" in any case; "gzip,
        // chunked" or a second field fails.
        if (head.chunked || value.toLower() != "chunked")
            return malformed(
                QStringLiteral("nieoczekiwane kodowanie odpowiedzi (Transfer-Encoding: %1)").arg(printable(value)));
        head.chunked = true;
    } else if (name == "content-encoding" && value.toLower() != "identity") {
        return malformed(
            QStringLiteral("nieoczekiwane kodowanie odpowiedzi (Content-Encoding: %1)").arg(printable(value)));
    }
    return {};
}

HeadCheck endOfHead(HttpHead& head, qint64 sizeLimit)
{
    // A 101 is not treated as interim, so it falls through and is refused as a status other than
    // 200.
    if (head.status >= 100 && head.status < 200 && head.status != 101) {
        head.stage = HttpHead::Stage::Status;  // an interim answer; the real one follows
        return {};
    }
    head.stage = HttpHead::Stage::Body;
    if (head.status != 200)
        return refuse(
            HeadCheck::Fault::Status,
            QStringLiteral("serwer odpowiedział kodem %1 %2").arg(head.status).arg(printable(head.phrase)).trimmed());
    if (head.chunked && head.contentLength >= 0)
        return malformed(QStringLiteral("odpowiedź podaje zarazem długość i podział na części"));
    // total stays -1 for a chunked body or one without a length, and -1 never exceeds a limit, so
    // unknown lengths pass here.
    head.total = head.contentLength;
    if (sizeLimit >= 0 && head.total > sizeLimit)
        return refuse(HeadCheck::Fault::TooLarge,
                      QStringLiteral("odpowiedź ma %1 bajtów, więcej niż %2").arg(head.total).arg(sizeLimit));
    return {};
}

}  // namespace

HeadCheck readHeadLine(HttpHead& head, QByteArray line, qint64 sizeLimit)
{
    // Counted before the line end is stripped and across interim answers; the line that pushes the
    // sum past headLimit fails.
    head.bytes += line.size();
    if (head.bytes > headLimit)
        return malformed(headTooLarge());
    // CRLF and bare LF are both taken; a line without an end is kept whole.
    if (line.endsWith('\n'))
        line.chop(line.endsWith("\r\n") ? 2 : 1);
    switch (head.stage) {
    case HttpHead::Stage::Status:
        return statusLine(head, line);
    case HttpHead::Stage::Fields:
        return line.isEmpty() ? endOfHead(head, sizeLimit) : field(head, line);
    case HttpHead::Stage::Body:
        // The trailer of a chunked body; whatever follows its last chunk must still be header fields.
        if (line.isEmpty() || (line.indexOf(':') > 0 && isToken(line.left(line.indexOf(':')))))
            return {};
        return malformed(QStringLiteral("nieprawidłowy podział odpowiedzi na części"));
    }
    return malformed(QStringLiteral("nieprawidłowa odpowiedź serwera"));
}

QString printable(const QByteArray& text)
{
    QString result;
    // At most 80 bytes are shown; control bytes and DEL become "?", and bytes above 0x7f show as
    // their Latin-1 characters.
    for (const char c : text.left(80))
        result += uchar(c) >= 0x20 && uchar(c) != 0x7f ? QChar::fromLatin1(c) : QChar(u'?');
    return result;
}

QString headTooLarge()
{
    return QStringLiteral("nagłówki odpowiedzi serwera są za duże");
}

}  // namespace werant::platform
