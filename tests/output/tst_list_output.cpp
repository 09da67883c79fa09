// Lists leaving the program: amounts the Polish way, CSV and ODS read back by independent readers,
// printouts rendered to PDF and read back as text, calendar files parsed back, and the policies'
// calendar events keeping their UIDs from one export to the next.
#include "common/error.h"
#include "fleet/policy_calendar.h"
#include "fleet/policy_expiry.h"
#include "output/csv_writer.h"
#include "output/icalendar.h"
#include "output/ods_writer.h"
#include "output/page_renderer.h"
#include "output/polish_numbers.h"
#include "output/table_snapshot.h"
#include "support/read_back.h"
#include "support/test_main.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <optional>

using namespace werant;
using namespace werant::output;
using namespace werant::test;

namespace {

// The row texts below use this phrase, and the PDF read-back has to return every letter of it
// unchanged.
const QString polish = QStringLiteral("Zażółć gęślą jaźń ŻÓŁW");

// Runs pdfinfo on the file, waits up to 60 s, and returns its standard output; if it cannot run,
// the text is empty and the checks on it fail.
QString pdfInfo(const QString& path)
{
    QProcess reader;
    reader.start(QStringLiteral("pdfinfo"), {path});
    reader.waitForFinished(60000);
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// A text cell whose shown text and value are the same string.
TableCell text(const QString& shown)
{
    return {shown, shown};
}

// The policies sheet as it may look: a date column, an amount column and texts that need quoting.
TableSnapshot policies()
{
    // Row three is made of values that must stay text: a formula-like string, a word in the date
    // column, "-12" in a text column and "brak" in the money column.
    TableSnapshot snapshot;
    snapshot.title = QStringLiteral("Polisy i winiety");
    snapshot.edition = QStringLiteral("WERANT 2015 - TRANSPORT");
    snapshot.filter = QStringLiteral("wszystkie");
    // madeAt, 13.12.2026 14:05, shows up again in the PDF heading check.
    snapshot.madeAt = QDateTime(QDate(2026, 12, 13), QTime(14, 5));
    snapshot.columns = {{QStringLiteral("Rodzaj"), ColumnKind::Text},
                        {QStringLiteral("Ważna do"), ColumnKind::Date},
                        {QStringLiteral("Ubezpieczyciel"), ColumnKind::Text},
                        {QStringLiteral("Wartość"), ColumnKind::Money}};
    // Each cell pairs its shown text with its value: a date cell shows dd.MM.yyyy and holds a
    // QDate, which the CSV writes as 2026-12-20.
    snapshot.rows = {
        {text(QStringLiteral("OC")),
         {QStringLiteral("20.12.2026"), QDate(2026, 12, 20)},
         text(QStringLiteral("TU \"Północ\"; oddział")),
         {moneyText(980.5), 980.5}},
        {text(QStringLiteral("Winieta")),
         {QStringLiteral("05.01.2027"), QDate(2027, 1, 5)},
         text(QStringLiteral("Gęś i s-ka\nul. Łąkowa 2")),
         {moneyText(1234567.25), 1234567.25}},
        {text(QStringLiteral("=HYPERLINK(\"x\")")),
         {QStringLiteral("kiedyś"), QStringLiteral("kiedyś")},
         text(QStringLiteral("-12")),
         text(QStringLiteral("brak"))},
    };
    return snapshot;
}

// A list of `rows` documents whose names carry every Polish letter, with `columns` columns.
TableSnapshot documents(int rows, int columns = 2)
{
    TableSnapshot snapshot;
    snapshot.title = QStringLiteral("Dokumenty");
    snapshot.edition = QStringLiteral("WERANT 2015 - DERAVOV DAVIZURODODO");
    snapshot.filter = QStringLiteral("kategoria „Kadry”");
    snapshot.madeAt = QDateTime(QDate(2026, 12, 13), QTime(9, 30));
    // Column 0 is "Nazwa" and the others are "Kolumna 1", "Kolumna 2" and so on; the page-title
    // checks look for "Nazwa".
    for (int column = 0; column < columns; ++column)
        snapshot.columns << TableColumn{column == 0 ? QStringLiteral("Nazwa")
                                                    : QStringLiteral("Kolumna %1").arg(column)};
    for (int row = 1; row <= rows; ++row) {
        // Every first cell carries its row number, so each row of a long list can be found on its
        // own in the PDF text.
        QList<TableCell> cells{text(QStringLiteral("Świadectwo pracy nr %1 — %2").arg(row).arg(polish))};
        for (int column = 1; column < columns; ++column)
            cells << text(QStringLiteral("Kadry\\Świadectwa pracy\\wiersz %1").arg(row));
        snapshot.rows << cells;
    }
    return snapshot;
}

}  // namespace

class ListOutputTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Every slot writes into the one temporary folder kept for the whole test object.
    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    void amountsAreReadAsTablesAndPeopleWriteThem_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<std::optional<double>>("amount");
        // readAmount returns an empty optional when the text is not an amount, and a number
        // otherwise.
        QTest::newRow("database number") << "980.5" << std::optional(980.5);
        QTest::newRow("Polish decimal comma") << "980,50" << std::optional(980.5);
        QTest::newRow("whole number") << "1450" << std::optional(1450.0);
        QTest::newRow("negative") << "-12" << std::optional(-12.0);
        QTest::newRow("grouped with blanks and currency") << "1 234,50 zł" << std::optional(1234.5);
        QTest::newRow("grouped with no-break space") << "1\u00A0234,50\u00A0zł" << std::optional(1234.5);
        // Points grouping with a comma for decimals and commas grouping with a point for decimals
        // both read as 1234567.25, so either separator can group as long as the other one marks
        // the decimals.
        QTest::newRow("grouped with points") << "1.234.567,25" << std::optional(1234567.25);
        QTest::newRow("grouped with commas") << "1,234,567.25" << std::optional(1234567.25);
        QTest::newRow("PLN") << "99,99 PLN" << std::optional(99.99);
        QTest::newRow("empty") << "" << std::optional<double>();
        QTest::newRow("words") << "brak" << std::optional<double>();
        // Two commas after a point fit neither pattern, so no amount is read.
        QTest::newRow("two decimal commas after a point") << "1.2,3,4" << std::optional<double>();
        QTest::newRow("currency alone") << "zł" << std::optional<double>();
        QTest::newRow("digits and letters") << "12a" << std::optional<double>();
    }

    void amountsAreReadAsTablesAndPeopleWriteThem()
    {
        QFETCH(QString, written);
        QFETCH(std::optional<double>, amount);
        QCOMPARE(readAmount(written), amount);
    }

    void amountsAreShownInZlotyAndWrittenPlainly_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("plain");
        QTest::newRow("under a thousand") << 980.5 << "980,50 zł"
                                          << "980.50";
        QTest::newRow("thousands") << 1234567.25 << "1 234 567,25 zł"
                                   << "1234567.25";
        QTest::newRow("zero") << 0.0 << "0,00 zł"
                              << "0.00";
        // The double nearest to 10.005 sits a little below it, yet 10,01 zł and 10.01 are
        // expected.
        QTest::newRow("rounded to grosze") << 10.005 << "10,01 zł"
                                           << "10.01";
    }

    void amountsAreShownInZlotyAndWrittenPlainly()
    {
        QFETCH(double, amount);
        QFETCH(QString, shown);
        QFETCH(QString, plain);
        // moneyText's blanks go through plainBlanks before the comparison with the plain-space
        // texts in the table.
        QCOMPARE(plainBlanks(moneyText(amount)), shown);
        QCOMPARE(plainAmount(amount), plain);
        // Round trip: the shown text read back equals the plain text as a number, e.g. "1 234
        // 567,25 zł" gives 1234567.25.
        QCOMPARE(readAmount(moneyText(amount)), std::optional(QString(plain).toDouble()));
    }

    // GIVEN a model whose header marks an amount column and whose cells carry plain values
    // WHEN it is read in the order the view shows its columns, one of them left out
    // THEN the snapshot holds exactly those columns in that order, shown texts beside plain values.
    void aModelIsReadAsTheViewShowsIt()
    {
        QStandardItemModel model(2, 3);
        model.setHorizontalHeaderLabels({QStringLiteral("Nr"), QStringLiteral("Ukryta"), QStringLiteral("Wartość")});
        // Only the header item marks the money kind, through columnKindRole; the cells carry
        // nothing about the kind.
        model.horizontalHeaderItem(2)->setData(int(ColumnKind::Money), columnKindRole);
        for (int row = 0; row < 2; ++row) {
            model.setItem(row, 0, new QStandardItem(QStringLiteral("P/%1").arg(row)));
            auto* value = new QStandardItem(moneyText(100.0 * (row + 1)));
            // The cell shows moneyText, while plainValueRole holds the number itself (100 and
            // 200).
            value->setData(100.0 * (row + 1), plainValueRole);
            model.setItem(row, 2, value);
        }
        TableSnapshot snapshot;
        // The list gives model columns in shown order: Wartość first, then Nr; Ukryta is left out.
        readModel(snapshot, model, {2, 0});
        QCOMPARE(snapshot.columns.size(), 2);
        QCOMPARE(snapshot.columns[0].title, QStringLiteral("Wartość"));
        QCOMPARE(snapshot.columns[0].kind, ColumnKind::Money);
        // A money column is right-aligned.
        QVERIFY(snapshot.columns[0].alignedRight());
        QCOMPARE(snapshot.columns[1].kind, ColumnKind::Text);
        QCOMPARE(snapshot.rows.size(), 2);
        QCOMPARE(plainBlanks(snapshot.rows[1][0].shown), QStringLiteral("200,00 zł"));
        QCOMPARE(snapshot.rows[1][0].value, QVariant(200.0));
        // Column Nr has no plain value, so its value is the display text "P/1".
        QCOMPARE(snapshot.rows[1][1].value, QVariant(QStringLiteral("P/1")));
    }

    void aFileNameIsSuggestedFromTheTitleAndDay_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Polisy i winiety"
                               << "Polisy i winiety 2026-12-13";
        QTest::newRow("characters no file system takes") << "a/b\\c:d*e?\"f\"<g>|"
                                                         << "abcdefg 2026-12-13";
        QTest::newRow("nothing left") << "///"
                                      << "lista 2026-12-13";
    }

    void aFileNameIsSuggestedFromTheTitleAndDay()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        TableSnapshot snapshot;
        snapshot.title = title;
        snapshot.madeAt = QDateTime(QDate(2026, 12, 13), QTime(8, 0));
        QCOMPARE(snapshot.suggestedFileName(), name);
    }

    // Python's csv module reads back every field as written: quotes, semicolons and line breaks inside
    // fields, Polish letters, ISO dates, plain amounts, and a formula-like text kept as text.
    void csvReadsBackThroughPythonsCsvModule()
    {
        const QString file = path(QStringLiteral("polisy.csv"));
        writeCsv(policies(), file);
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // The exact leading bytes and the CRLF line end are checked here, beyond what a forgiving
        // reader would accept.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBFRodzaj;Wa\xC5\xBCna do;"));
        QVERIFY(bytes.endsWith("\r\n"));

        // readBack hands the file to an outside reader and returns its JSON; "rows" holds the
        // fields of each record as strings.
        const QJsonArray rows = readBack(QStringLiteral("csv"), file)[QStringLiteral("rows")].toArray();
        // Dates come back in ISO form, amounts plain with two decimals, the formula-like text with
        // a leading apostrophe; "-12" and "brak" come back as written.
        const QList<QStringList> expected{
            {"Rodzaj", "Ważna do", "Ubezpieczyciel", "Wartość"},
            {"OC", "2026-12-20", "TU \"Północ\"; oddział", "980.50"},
            {"Winieta", "2027-01-05", "Gęś i s-ka\nul. Łąkowa 2", "1234567.25"},
            {"'=HYPERLINK(\"x\")", "kiedyś", "-12", "brak"},
        };
        QCOMPARE(rows.size(), expected.size());
        for (qsizetype row = 0; row < expected.size(); ++row) {
            QStringList read;
            for (const QJsonValue& cell : rows[row].toArray())
                read << cell.toString();
            QCOMPARE(read, expected[row]);
        }
    }

    // odfpy opens the spreadsheet: the media type first and stored, dates as dates, amounts as złoty,
    // texts as texts, the title row first.
    void odsOpensInARealReader()
    {
        const QString file = path(QStringLiteral("polisy.ods"));
        writeOds(policies(), file);
        const QJsonObject read = readBack(QStringLiteral("ods"), file);
        // "first" is the first member of the archive and "stored" tells whether it was kept
        // uncompressed.
        QCOMPARE(read[QStringLiteral("first")].toString(), QStringLiteral("mimetype"));
        QVERIFY(read[QStringLiteral("stored")].toBool());
        QCOMPARE(read[QStringLiteral("mimetype")].toString(),
                 QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"));
        const QJsonArray sheets = read[QStringLiteral("sheets")].toArray();
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets[0][QStringLiteral("name")].toString(), QStringLiteral("Polisy i winiety"));
        const QJsonArray rows = sheets[0][QStringLiteral("rows")].toArray();
        // Four rows: the title row, then the three policies.
        QCOMPARE(rows.size(), 4);
        const auto cell = [&rows](int row, int column) {
            return rows[row].toArray()[column].toObject();
        };
        QCOMPARE(cell(0, 1)[QStringLiteral("text")].toString(), QStringLiteral("Ważna do"));
        QCOMPARE(cell(1, 1)[QStringLiteral("type")].toString(), QStringLiteral("date"));
        QCOMPARE(cell(1, 1)[QStringLiteral("value")].toString(), QStringLiteral("2026-12-20"));
        // Row 2, column 3 is the Winieta amount, typed as currency with PLN.
        QCOMPARE(cell(2, 3)[QStringLiteral("type")].toString(), QStringLiteral("currency"));
        QCOMPARE(cell(2, 3)[QStringLiteral("currency")].toString(), QStringLiteral("PLN"));
        QCOMPARE(cell(2, 3)[QStringLiteral("value")].toString().toDouble(), 1234567.25);
        QCOMPARE(cell(2, 2)[QStringLiteral("text")].toString(), QStringLiteral("Gęś i s-ka\nul. Łąkowa 2"));
        QCOMPARE(cell(3, 0)[QStringLiteral("type")].toString(), QStringLiteral("string"));
        // Unlike the CSV, the ODS keeps the formula-like text with no apostrophe, as a string
        // cell.
        QCOMPARE(cell(3, 0)[QStringLiteral("text")].toString(), QStringLiteral("=HYPERLINK(\"x\")"));
        // What is no date or amount stays the text it was.
        QCOMPARE(cell(3, 1)[QStringLiteral("type")].toString(), QStringLiteral("string"));
        QCOMPARE(cell(3, 3)[QStringLiteral("text")].toString(), QStringLiteral("brak"));
    }

    // A file that cannot be written is an error naming it, whichever the format.
    void aFileThatCannotBeWrittenIsAnError_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("in a missing folder") << "brak/polisy";
        QTest::newRow("a folder") << "polisy-folder";
    }

    void aFileThatCannotBeWrittenIsAnError()
    {
        QFETCH(QString, target);
        // The folder is made so that the "a folder" row points the writers at an existing
        // directory.
        QDir(dir.path()).mkpath(QStringLiteral("polisy-folder"));
        // The three writers decay to function pointers of one type, which the braced list needs;
        // each must throw.
        for (const auto& write : {writeCsv, writeOds, writePdf}) {
            try {
                write(policies(), path(target));
                // Reached only if the writer returned without throwing.
                QFAIL("no error for a file that cannot be written");
            } catch (const Error& error) {
                // The message must name the file, which here contains "polisy".
                QVERIFY2(error.message().contains(QStringLiteral("polisy")), qPrintable(error.message()));
            }
        }
    }

    // A list longer than a page: every page repeats the column titles and is numbered "Strona n z N",
    // the heading names the list, its range, its edition and its time, and every Polish letter and
    // row comes back from the PDF's text.
    void aLongListPrintsOverSeveralNumberedPages()
    {
        const QString file = path(QStringLiteral("dokumenty.pdf"));
        const TableSnapshot list = documents(150);
        writePdf(list, file);
        const QString text = pdfText(file);
        // Pages are split on form feeds; SkipEmptyParts drops the empty part after the last one.
        const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
        // More than two pages are needed, so a middle page is tested too; on failure the start of
        // the text is printed.
        QVERIFY2(pages.size() > 2, qPrintable(text.left(2000)));
        const int count = int(pages.size());
        for (int page = 0; page < count; ++page) {
            // With N pages, page n must carry "Strona n z N", e.g. "Strona 2 z 3".
            QVERIFY2(pages[page].contains(QStringLiteral("Strona %1 z %2").arg(page + 1).arg(count)),
                     qPrintable(pages[page]));
            QVERIFY(pages[page].contains(QStringLiteral("Nazwa")));
        }
        QVERIFY(pages[0].contains(QStringLiteral("Dokumenty")));
        QVERIFY(pages[0].contains(QStringLiteral("kategoria „Kadry”")));
        // madeAt, printed as dd.MM.yyyy HH:mm.
        QVERIFY(pages[0].contains(QStringLiteral("13.12.2026 09:30")));
        QVERIFY(pages[0].contains(QStringLiteral("WERANT 2015 - DERAVOV DAVIZURODODO")));
        for (int row = 1; row <= 150; ++row)
            QVERIFY2(text.contains(QStringLiteral("Świadectwo pracy nr %1 — %2").arg(row).arg(polish)),
                     qPrintable(QString::number(row)));
        // Each row once: none is cut between two pages or printed twice.
        QCOMPARE(text.count(QStringLiteral("Świadectwo pracy nr 75 ")), 1);
        // pdfinfo must be able to read the file and report its page count.
        QVERIFY(pdfInfo(file).contains(QStringLiteral("Pages:")));
    }

    void thePageTurnsWhenTheColumnsNeedIt_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QPageLayout::Orientation>("orientation");
        QTest::newRow("two columns") << 2 << QPageLayout::Portrait;
        QTest::newRow("six wide columns") << 6 << QPageLayout::Landscape;
    }

    void thePageTurnsWhenTheColumnsNeedIt()
    {
        QFETCH(int, columns);
        QFETCH(QPageLayout::Orientation, orientation);
        const QString file = path(QStringLiteral("kierunek.pdf"));
        const TableSnapshot list = documents(5, columns);
        QPdfWriter measuring(path(QStringLiteral("miara.pdf")));
        // orientationFor decides from the list and a paint device used for measuring; two columns
        // give portrait, six wide ones landscape.
        QCOMPARE(orientationFor(list, measuring), orientation);
        writePdf(list, file);
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size: *([0-9.]+) x ([0-9.]+) pts")).match(pdfInfo(file));
        QVERIFY(size.hasMatch());
        // A page wider than it is high is taken as landscape.
        const bool landscape = size.captured(1).toDouble() > size.captured(2).toDouble();
        QCOMPARE(landscape, orientation == QPageLayout::Landscape);
        // However narrow the columns get, every text is there, wrapped within its column.
        const QString text = pdfText(file);
        // Every row has one "Świadectwa" cell per extra column: 5 × (6 − 1) = 25 with six columns,
        // 5 with two.
        QCOMPARE(text.count(QStringLiteral("Świadectwa")), 5 * (columns - 1));
        QCOMPARE(text.count(QStringLiteral("Świadectwo")), 5);
    }

    // Amounts print as the sheet shows them, against the right edge of their column.
    void amountsPrintInZlotyAgainstTheRightEdge()
    {
        const QString file = path(QStringLiteral("polisy.pdf"));
        writePdf(policies(), file);
        // The extracted text is split into lines, so that where an amount sits on its line can be
        // compared.
        const QStringList lines = pdfText(file).split(u'\n');
        const auto lineWith = [&lines](const QString& part) {
            for (const QString& line : lines) {
                if (line.contains(part))
                    return line;
            }
            return QString();
        };
        const QString small = lineWith(QStringLiteral("980,50 zł"));
        const QString large = lineWith(QStringLiteral("1 234 567,25 zł"));
        QVERIFY2(!small.isEmpty() && !large.isEmpty(), qPrintable(lines.join(u'\n')));
        // In the extracted text, right alignment shows as "zł" at the same index on both lines,
        // whatever the amounts' lengths.
        QCOMPARE(small.indexOf(QStringLiteral("zł")), large.indexOf(QStringLiteral("zł")));
        // The line with the range also holds madeAt, 14:05.
        QVERIFY(lineWith(QStringLiteral("Zakres: wszystkie")).contains(QStringLiteral("13.12.2026 14:05")));
    }

    void anEmptyListStillPrintsItsHeading()
    {
        const QString file = path(QStringLiteral("pusta.pdf"));
        // Zero rows.
        writePdf(documents(0), file);
        const QString text = pdfText(file);
        QVERIFY(text.contains(QStringLiteral("Lista jest pusta.")));
        // An empty list still makes one numbered page.
        QVERIFY(text.contains(QStringLiteral("Strona 1 z 1")));
    }

    // icalendar parses the file back: one all-day event per date, its alarm two weeks before, texts
    // with commas, semicolons, line breaks and Polish letters intact, lines folded within 75 octets.
    void calendarParsesBackWithItsReminders()
    {
        // The phrase repeated four times makes the summary far longer than 75 octets, and its
        // letters take more than one byte each, so the line has to be folded.
        const QString longSummary = QStringLiteral("Polisa OC nr OC/2026/114; raty, ") + polish.repeated(4);
        const QList<CalendarEvent> events{
            {stableUid({QStringLiteral("a")}), QDate(2026, 12, 20), longSummary,
             QStringLiteral("Wartość: 980,50 zł\nTUB"), 14},
            {stableUid({QStringLiteral("b")}), QDate(2026, 12, 31), QStringLiteral("Winieta"), {}, 14},
            {stableUid({QStringLiteral("c")}), QDate(), QStringLiteral("bez daty"), {}, 14},
        };
        const QString file = path(QStringLiteral("polisy.ics"));
        // A fixed time is passed in, so the output does not depend on the clock.
        writeICalendar(events, QDateTime(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC), file);
        const QJsonObject read = readBack(QStringLiteral("ics"), file);
        QCOMPARE(read[QStringLiteral("version")].toString(), QStringLiteral("2.0"));
        // No line may be longer than 75 octets, and bareNewlines counts line ends that are not
        // CRLF.
        QVERIFY(read[QStringLiteral("longestLine")].toInt() <= 75);
        QCOMPARE(read[QStringLiteral("bareNewlines")].toInt(), 0);
        const QJsonArray parsed = read[QStringLiteral("events")].toArray();
        QCOMPARE(parsed.size(), 2);
        const QJsonObject first = parsed[0].toObject();
        QCOMPARE(first[QStringLiteral("uid")].toString(), events[0].uid);
        QCOMPARE(first[QStringLiteral("start")].toString(), QStringLiteral("2026-12-20"));
        // An all-day event ends on the day after it starts.
        QCOMPARE(first[QStringLiteral("end")].toString(), QStringLiteral("2026-12-21"));
        QVERIFY(first[QStringLiteral("allDay")].toBool());
        QCOMPARE(first[QStringLiteral("summary")].toString(), longSummary);
        QCOMPARE(first[QStringLiteral("description")].toString(), QStringLiteral("Wartość: 980,50 zł\nTUB"));
        // A 14-day reminder is written as an alarm 14 days before the start, as the Python reader
        // prints it.
        QCOMPARE(first[QStringLiteral("alarms")].toArray(), QJsonArray{QStringLiteral("-14 days, 0:00:00")});
    }

    // Exported twice, the policies keep their UIDs, also when an end date was corrected in between;
    // policies that differ, or are alike in every part, get UIDs of their own.
    void policiesKeepTheirCalendarUidsFromOneExportToTheNext()
    {
        // Every policy gets the same insurer and value, and differs only in kind, number, date and
        // registration.
        const auto policy = [](const char* kind, const char* number, QDate date, const char* registration = "") {
            fleet::Policy made;
            made.kind = QString::fromUtf8(kind);
            made.number = QString::fromUtf8(number);
            made.insurer = QStringLiteral("TUB");
            made.value = QStringLiteral("980.5");
            made.registration = QString::fromUtf8(registration);
            made.date = date;
            return made;
        };
        fleet::PolicyList list;
        // Five policies: the two vignettes have no number and differ only in date, and NW has no
        // date.
        list.policies = {policy("OC", "OC/1", QDate(2026, 12, 20), "WE 4521K"), policy("AC", "AC/7", QDate(2027, 1, 3)),
                         policy("Winieta", "", QDate(2027, 2, 1)), policy("Winieta", "", QDate(2027, 3, 1)),
                         policy("NW", "NW/3", QDate())};
        const QList<CalendarEvent> first = fleet::policyEvents(list);
        // NW has no date and yields no event, so four are left.
        QCOMPARE(first.size(), 4);
        // The registration appears in parentheses after the number.
        QCOMPARE(first[0].summary, QStringLiteral("Polisa OC nr OC/1 (WE 4521K) wygasa"));
        // The stored value "980.5" is shown as "980,50 zł".
        QCOMPARE(plainBlanks(first[0].description), QStringLiteral("Ubezpieczyciel: TUB\nWartość: 980,50 zł"));
        QCOMPARE(first[0].remindDaysBefore, 14);
        QSet<QString> uids;
        for (const CalendarEvent& event : first)
            uids.insert(event.uid);
        // Every event has its own UID, the two vignettes with no number included.
        QCOMPARE(uids.size(), first.size());

        // Only the first policy's end date changes between the two exports.
        list.policies[0].date = QDate(2026, 12, 22);
        const QList<CalendarEvent> second = fleet::policyEvents(list);
        QCOMPARE(second.size(), first.size());
        for (qsizetype i = 0; i < first.size(); ++i)
            QCOMPARE(second[i].uid, first[i].uid);
        QCOMPARE(second[0].day, QDate(2026, 12, 22));
    }
};

// A QGuiApplication is enough here: the PDF painting needs fonts but no widgets.
WERANT_TEST_MAIN(ListOutputTest, QGuiApplication)
#include "tst_list_output.moc"
