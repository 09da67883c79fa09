// Files the program wrote, read back by independent readers: CSV, ODS and iCalendar by Python's own
// libraries (tests/output/read_back.py, as JSON), PDF by poppler's tools. A test using it defines PYTHON
// and READ_BACK.
#pragma once

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace werant::test {

// Text with the no-break spaces that Polish number grouping puts in turned into plain blanks.
inline QString plainBlanks(QString text)
{
    text.replace(QChar(0x00A0), u' ');
    text.replace(QChar(0x202F), u' ');
    return text;
}

// What read_back.py makes of the file: an empty object when it cannot read it (its complaint is logged).
inline QJsonObject readBack(const QString& kind, const QString& path)
{
    QProcess reader;
    reader.start(QStringLiteral(PYTHON), {QStringLiteral(READ_BACK), kind, path});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        qWarning().noquote() << reader.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

// The text of a PDF, pages apart by form feeds, as poppler's pdftotext reads it.
inline QString pdfText(const QString& path)
{
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return {};
    return plainBlanks(QString::fromUtf8(reader.readAllStandardOutput()));
}

}  // namespace werant::test
