#include "csv_writer.h"

#include "common/error.h"
#include "polish_numbers.h"
#include "saved_file.h"
#include "table_snapshot.h"

#include <QDate>

namespace werant::output {

namespace {

QString plainText(const TableColumn& column, const TableCell& cell)
{
    switch (column.kind) {
    case ColumnKind::Date:
        if (cell.value.typeId() == QMetaType::QDate && cell.value.toDate().isValid())
            return cell.value.toDate().toString(Qt::ISODate);
        break;
    case ColumnKind::Money:
        if (cell.value.typeId() == QMetaType::Double)
            return plainAmount(cell.value.toDouble());
        break;
    case ColumnKind::Number:
    case ColumnKind::Text:
        break;
    }
    const QString text = cell.value.toString();
    // A text that a spreadsheet program would take for a formula is kept as text by a leading
    // apostrophe: a document name "=HYPERLINK(…)" must not become a live link or a command. A number
    // such as "-12" is no formula and stays as it is.
    bool number = false;
    text.toDouble(&number);
    if (!number && !text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front()))
        return u'\'' + text;
    return text;
}

QString field(const QString& text)
{
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

}  // namespace

QByteArray toCsv(const TableSnapshot& snapshot)
{
    QStringList lines;
    QStringList titles;
    for (const TableColumn& column : snapshot.columns)
        titles << field(column.title);
    lines << titles.join(u';');
    for (const QList<TableCell>& row : snapshot.rows) {
        QStringList fields;
        for (qsizetype i = 0; i < snapshot.columns.size(); ++i)
            fields << field(i < row.size() ? plainText(snapshot.columns[i], row[i]) : QString());
        lines << fields.join(u';');
    }
    return QByteArray("\xEF\xBB\xBF") + (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

void writeCsv(const TableSnapshot& snapshot, const QString& path)
{
    saveFile(path, toCsv(snapshot));
}

}  // namespace werant::output
