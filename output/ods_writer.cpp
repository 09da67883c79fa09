/*
 * Produces an .ods package from a TableSnapshot. odsContent streams content.xml with
 * QXmlStreamWriter. writeStyles first declares the date, currency and title styles that the cell
 * writers refer to by name; then come one table, a title row, and a row per snapshot row. manifest
 * lists the package parts, and writeOds hands all three parts to pack, which writes them through
 * libzip with the mimetype entry stored uncompressed. A cell gets a typed value only when its
 * column kind and value type match; otherwise it is written as text.
 */
#include "ods_writer.h"

#include "common/error.h"
#include "polish_numbers.h"
#include "table_snapshot.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QXmlStreamWriter>

#include <zip.h>

#include <memory>

namespace werant::output {

namespace {

// Namespace URIs of the OpenDocument vocabularies. The writer matches elements by URI, and the
// prefixes bound in odsContent and manifest are what appear in the file.
const QString office = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString table = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString text = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString style = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString number = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
const QString fo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString manifestNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
// Used both as the content of the mimetype entry and as the package root's media type in the
// manifest.
const char mimeType[] = "application/vnd.oasis.opendocument.spreadsheet";

// A sheet's name takes no []*?:/\ and at most 31 characters in the common spreadsheet programs.
QString sheetName(const QString& title)
{
    QString name;
    for (const QChar c : title) {
        // The apostrophe and any control character go too. Example: " [Polisy/OC] " becomes
        // "PolisyOC". Trimming comes before the 31-character cut, so a title made only of such
        // characters falls back to Arkusz1.
        if (!QStringLiteral("[]*?:/\\'").contains(c) && c.unicode() >= 0x20)
            name += c;
    }
    name = name.trimmed().left(31);
    return name.isEmpty() ? QStringLiteral("Arkusz1") : name;
}

// The date and currency formats of the cells, and the bold title row.
void writeStyles(QXmlStreamWriter& xml)
{
    xml.writeStartElement(office, QStringLiteral("automatic-styles"));

    // Ndate shows a two-digit day, a two-digit month and a four-digit year, separated by points.
    xml.writeStartElement(number, QStringLiteral("date-style"));
    xml.writeAttribute(style, QStringLiteral("name"), QStringLiteral("Ndate"));
    xml.writeStartElement(number, QStringLiteral("day"));
    xml.writeAttribute(number, QStringLiteral("style"), QStringLiteral("long"));
    xml.writeEndElement();
    xml.writeTextElement(number, QStringLiteral("text"), QStringLiteral("."));
    xml.writeStartElement(number, QStringLiteral("month"));
    xml.writeAttribute(number, QStringLiteral("style"), QStringLiteral("long"));
    xml.writeEndElement();
    xml.writeTextElement(number, QStringLiteral("text"), QStringLiteral("."));
    xml.writeStartElement(number, QStringLiteral("year"));
    xml.writeAttribute(number, QStringLiteral("style"), QStringLiteral("long"));
    xml.writeEndElement();
    xml.writeEndElement();

    // Nmoney shows two decimals with grouped thousands, then a space and "zł". The Polish language
    // and country make the program use Polish separators.
    xml.writeStartElement(number, QStringLiteral("currency-style"));
    xml.writeAttribute(style, QStringLiteral("name"), QStringLiteral("Nmoney"));
    xml.writeAttribute(number, QStringLiteral("language"), QStringLiteral("pl"));
    xml.writeAttribute(number, QStringLiteral("country"), QStringLiteral("PL"));
    xml.writeStartElement(number, QStringLiteral("number"));
    xml.writeAttribute(number, QStringLiteral("decimal-places"), QStringLiteral("2"));
    xml.writeAttribute(number, QStringLiteral("min-integer-digits"), QStringLiteral("1"));
    xml.writeAttribute(number, QStringLiteral("grouping"), QStringLiteral("true"));
    xml.writeEndElement();
    xml.writeTextElement(number, QStringLiteral("text"), QStringLiteral(" "));
    xml.writeTextElement(number, QStringLiteral("currency-symbol"), QStringLiteral("zł"));
    xml.writeEndElement();

    // A style with a data style only formats values. One without gets the bold font instead, which
    // is how Ctitle differs from Cdate and Cmoney.
    const auto cellStyle = [&xml](const QString& name, const QString& dataStyle) {
        xml.writeStartElement(style, QStringLiteral("style"));
        xml.writeAttribute(style, QStringLiteral("name"), name);
        xml.writeAttribute(style, QStringLiteral("family"), QStringLiteral("table-cell"));
        if (!dataStyle.isEmpty())
            xml.writeAttribute(style, QStringLiteral("data-style-name"), dataStyle);
        else {
            xml.writeStartElement(style, QStringLiteral("text-properties"));
            xml.writeAttribute(fo, QStringLiteral("font-weight"), QStringLiteral("bold"));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    };
    cellStyle(QStringLiteral("Cdate"), QStringLiteral("Ndate"));
    cellStyle(QStringLiteral("Cmoney"), QStringLiteral("Nmoney"));
    cellStyle(QStringLiteral("Ctitle"), {});
    xml.writeEndElement();
}

// XML 1.0 takes no control characters but tab and line ends; a stray one in a database value goes.
QString xmlText(const QString& value)
{
    QString clean;
    clean.reserve(value.size());
    for (const QChar c : value) {
        // Dropped rather than escaped, since XML 1.0 allows these characters not even as
        // references. CR is dropped too, so a CRLF line end becomes a single paragraph break in
        // writeTextCell.
        if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n')
            clean += c;
    }
    return clean;
}

void writeTextCell(QXmlStreamWriter& xml, const QString& value, const QString& cellStyle = {})
{
    xml.writeStartElement(table, QStringLiteral("table-cell"));
    if (!cellStyle.isEmpty())
        xml.writeAttribute(table, QStringLiteral("style-name"), cellStyle);
    // Text cells carry no office:value; their content is the text:p children alone.
    xml.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("string"));
    // A line break inside a cell is a paragraph of its own.
    for (const QString& line : xmlText(value).split(u'\n'))
        xml.writeTextElement(text, QStringLiteral("p"), line);
    xml.writeEndElement();
}

void writeCell(QXmlStreamWriter& xml, const TableColumn& column, const TableCell& cell)
{
    const QVariant& value = cell.value;
    // The ISO date is the cell's value and the list's shown text its display, so the program
    // counts with the date while showing what the list showed.
    if (column.kind == ColumnKind::Date && value.typeId() == QMetaType::QDate && value.toDate().isValid()) {
        xml.writeStartElement(table, QStringLiteral("table-cell"));
        xml.writeAttribute(table, QStringLiteral("style-name"), QStringLiteral("Cdate"));
        xml.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("date"));
        xml.writeAttribute(office, QStringLiteral("date-value"), value.toDate().toString(Qt::ISODate));
        xml.writeTextElement(text, QStringLiteral("p"), xmlText(cell.shown));
        xml.writeEndElement();
        return;
    }
    if (column.kind == ColumnKind::Money && value.typeId() == QMetaType::Double) {
        xml.writeStartElement(table, QStringLiteral("table-cell"));
        xml.writeAttribute(table, QStringLiteral("style-name"), QStringLiteral("Cmoney"));
        xml.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("currency"));
        xml.writeAttribute(office, QStringLiteral("currency"), QStringLiteral("PLN"));
        // Seventeen significant digits read back as the same double. The display comes from
        // moneyText, not from cell.shown.
        xml.writeAttribute(office, QStringLiteral("value"), QString::number(value.toDouble(), 'g', 17));
        xml.writeTextElement(text, QStringLiteral("p"), moneyText(value.toDouble()));
        xml.writeEndElement();
        return;
    }
    // Any value that converts to double counts, a numeric string such as "12" included. Anything
    // else falls through to a text cell.
    if (column.kind == ColumnKind::Number) {
        bool ok = false;
        const double plain = value.toDouble(&ok);
        if (ok) {
            xml.writeStartElement(table, QStringLiteral("table-cell"));
            xml.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("float"));
            xml.writeAttribute(office, QStringLiteral("value"), QString::number(plain, 'g', 17));
            xml.writeTextElement(text, QStringLiteral("p"), xmlText(cell.shown));
            xml.writeEndElement();
            return;
        }
    }
    // Reached by Text columns, invalid or wrongly typed dates and amounts, and unconvertible
    // numbers. A missing cell's empty QVariant gives an empty text.
    writeTextCell(xml, value.toString());
}

QByteArray manifest()
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    xml.writeNamespace(manifestNs, QStringLiteral("manifest"));
    xml.writeStartElement(manifestNs, QStringLiteral("manifest"));
    xml.writeAttribute(manifestNs, QStringLiteral("version"), QStringLiteral("1.2"));
    const auto entry = [&xml](const QString& path, const QString& type) {
        xml.writeStartElement(manifestNs, QStringLiteral("file-entry"));
        xml.writeAttribute(manifestNs, QStringLiteral("full-path"), path);
        // Only the package root entry carries the version attribute.
        if (path == u'/')
            xml.writeAttribute(manifestNs, QStringLiteral("version"), QStringLiteral("1.2"));
        xml.writeAttribute(manifestNs, QStringLiteral("media-type"), type);
        xml.writeEndElement();
    };
    entry(QStringLiteral("/"), QString::fromLatin1(mimeType));
    entry(QStringLiteral("content.xml"), QStringLiteral("text/xml"));
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

// Used only for an archive that was not closed: zip_discard frees it without writing anything.
struct ZipClose {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Packs the parts into `path`: the media type first and stored, as the format asks, so that a program
// can tell the file's kind from its first bytes.
void pack(const QString& path, const QList<std::pair<const char*, QByteArray>>& parts)
{
    // Every failure throws from here, and the unwinding unique_ptr then discards the unfinished
    // archive.
    const auto fail = [&path](const QString& reason) {
        throw Error(QStringLiteral("Nie udało się zapisać pliku %1: %2").arg(QDir::toNativeSeparators(path), reason));
    };
    int code = 0;
    std::unique_ptr<zip_t, ZipClose> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    // zip_open reports failure only as an integer code, so a temporary zip_error_t turns that code
    // into text.
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        fail(reason);
    }
    const auto archiveError = [&] {
        return QString::fromLocal8Bit(zip_strerror(archive.get()));
    };
    for (const auto& [name, content] : parts) {
        // libzip reads the buffer when the archive is closed; `parts` outlives that.
        zip_source_t* source = zip_source_buffer(archive.get(), content.constData(), zip_uint64_t(content.size()), 0);
        // The flag 0 tells libzip not to free the buffer, which stays owned by the QByteArray in
        // `parts`.
        if (source == nullptr)
            fail(archiveError());
        const zip_int64_t index = zip_file_add(archive.get(), name, source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        // A source that zip_file_add refused still belongs to the caller, hence the free; once
        // added, the archive owns it.
        if (index < 0) {
            zip_source_free(source);
            fail(archiveError());
        }
        // Only the mimetype entry is stored; every other part is deflated.
        const bool stored = qstrcmp(name, "mimetype") == 0;
        if (zip_set_file_compression(archive.get(), zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) !=
            0)
            fail(archiveError());
    }
    // Closing writes a temporary file beside `path` and moves it over `path` only when complete.
    if (zip_close(archive.get()) != 0)
        fail(archiveError());
    (void)archive.release();
}

}  // namespace

QByteArray odsContent(const TableSnapshot& snapshot)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    // Declared before the root element, so the prefixes are bound there once for the whole
    // document.
    xml.writeNamespace(office, QStringLiteral("office"));
    xml.writeNamespace(table, QStringLiteral("table"));
    xml.writeNamespace(text, QStringLiteral("text"));
    xml.writeNamespace(style, QStringLiteral("style"));
    xml.writeNamespace(number, QStringLiteral("number"));
    xml.writeNamespace(fo, QStringLiteral("fo"));
    xml.writeStartElement(office, QStringLiteral("document-content"));
    xml.writeAttribute(office, QStringLiteral("version"), QStringLiteral("1.2"));
    writeStyles(xml);
    xml.writeStartElement(office, QStringLiteral("body"));
    xml.writeStartElement(office, QStringLiteral("spreadsheet"));
    xml.writeStartElement(table, QStringLiteral("table"));
    xml.writeAttribute(table, QStringLiteral("name"), sheetName(snapshot.title));
    // Bare column elements carry no width or style, so the program uses its default widths.
    for (qsizetype i = 0; i < snapshot.columns.size(); ++i)
        xml.writeEmptyElement(table, QStringLiteral("table-column"));

    xml.writeStartElement(table, QStringLiteral("table-row"));
    for (const TableColumn& column : snapshot.columns)
        writeTextCell(xml, column.title, QStringLiteral("Ctitle"));
    xml.writeEndElement();
    for (const QList<TableCell>& row : snapshot.rows) {
        xml.writeStartElement(table, QStringLiteral("table-row"));
        for (qsizetype i = 0; i < snapshot.columns.size(); ++i)
            writeCell(xml, snapshot.columns[i], i < row.size() ? row[i] : TableCell{});
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    return bytes;
}

void writeOds(const TableSnapshot& snapshot, const QString& path)
{
    // Listing mimetype first makes it the archive's first entry.
    pack(path, {{"mimetype", QByteArray(mimeType)},
                {"content.xml", odsContent(snapshot)},
                {"META-INF/manifest.xml", manifest()}});
}

}  // namespace werant::output
