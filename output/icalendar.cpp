/*
 * Builds an iCalendar text in memory and hands it to saveFile. toICalendar writes the VCALENDAR
 * header, one VEVENT with a display alarm per valid day, then the footer. Every content line
 * passes through appendLine for UTF-8 encoding, CRLF endings and folding, and text values pass
 * through escaped before that, so folding always works on escaped text. stableUid turns an event's
 * identity parts into a value for CalendarEvent::uid.
 */
#include "icalendar.h"

#include "saved_file.h"

#include <QCryptographicHash>

namespace werant::output {

namespace {

// TEXT values escape the backslash, the separators and line breaks.
QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // For example, "a;b" followed by a line feed and "c" becomes "a\;b\nc", with a literal
        // backslash and n. CR is dropped, so a CRLF line end gives one \n.
        if (c == u'\\' || c == u';' || c == u',')
            out += u'\\' + QString(c);
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r' || (c.unicode() < 0x20 && c != u'\t'))
            continue;
        else
            out += c;
    }
    return out;
}

// A content line of at most 75 octets per physical line, folded by CRLF and a blank, never inside the
// bytes of one UTF-8 character.
void appendLine(QByteArray& out, const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    qsizetype start = 0;
    qsizetype limit = 75;
    while (bytes.size() - start > limit) {
        qsizetype end = start + limit;
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut falls before a lead byte.
        // A 76-octet ASCII line gives 75 octets, then CRLF and a blank, then the last octet.
        while ((uchar(bytes[end]) & 0xC0) == 0x80)
            --end;
        out += bytes.mid(start, end - start);
        out += "\r\n ";
        start = end;
        limit = 74;  // the blank that starts a continued line counts
    }
    out += bytes.mid(start);
    out += "\r\n";
}

}  // namespace

QString stableUid(const QStringList& identity)
{
    QByteArray key;
    for (const QString& part : identity)
        key += part.toUtf8() + '\x1f';
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32)) +
           QStringLiteral("@werant");
}

QByteArray toICalendar(const QList<CalendarEvent>& events, const QDateTime& stamp)
{
    const QString stampText = stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QByteArray out;
    appendLine(out, QStringLiteral("BEGIN:VCALENDAR"));
    appendLine(out, QStringLiteral("VERSION:2.0"));
    appendLine(out, QStringLiteral("PRODID:-//Werant//Polisy i winiety//PL"));
    appendLine(out, QStringLiteral("CALSCALE:GREGORIAN"));
    appendLine(out, QStringLiteral("METHOD:PUBLISH"));
    for (const CalendarEvent& event : events) {
        // Events without a valid day are skipped, so the file may hold fewer events than given.
        if (!event.day.isValid())
            continue;
        appendLine(out, QStringLiteral("BEGIN:VEVENT"));
        appendLine(out, QStringLiteral("UID:") + escaped(event.uid));
        appendLine(out, QStringLiteral("DTSTAMP:") + stampText);
        appendLine(out, QStringLiteral("DTSTART;VALUE=DATE:") + event.day.toString(QStringLiteral("yyyyMMdd")));
        // DTEND is exclusive for DATE values, so the following day makes the event last exactly
        // one day.
        appendLine(out,
                   QStringLiteral("DTEND;VALUE=DATE:") + event.day.addDays(1).toString(QStringLiteral("yyyyMMdd")));
        appendLine(out, QStringLiteral("SUMMARY:") + escaped(event.summary));
        if (!event.description.isEmpty())
            appendLine(out, QStringLiteral("DESCRIPTION:") + escaped(event.description));
        // An all-day reminder keeps the day free in the calendar.
        appendLine(out, QStringLiteral("TRANSP:TRANSPARENT"));
        appendLine(out, QStringLiteral("BEGIN:VALARM"));
        appendLine(out, QStringLiteral("ACTION:DISPLAY"));
        appendLine(out, QStringLiteral("DESCRIPTION:") + escaped(event.summary));
        // A negative duration fires before DTSTART: remindDaysBefore 14 gives TRIGGER:-P14D.
        appendLine(out, QStringLiteral("TRIGGER:-P%1D").arg(event.remindDaysBefore));
        appendLine(out, QStringLiteral("END:VALARM"));
        appendLine(out, QStringLiteral("END:VEVENT"));
    }
    appendLine(out, QStringLiteral("END:VCALENDAR"));
    return out;
}

void writeICalendar(const QList<CalendarEvent>& events, const QDateTime& stamp, const QString& path)
{
    saveFile(path, toICalendar(events, stamp));
}

}  // namespace werant::output
