// Printing and exporting the lists from the ribbon: each list sheet as shown (its visible columns, its
// filter in words, amounts in złoty), the file name asked for and cancelable, the print preview, and
// the policies to a calendar file whose events keep their UIDs.
#include "app/application.h"
#include "app/program.h"
#include "catalogue/catalogue_sheet.h"
#include "catalogue/category_tree_model.h"
#include "data/fdb.h"
#include "fleet/policy_sheet.h"
#include "support/read_back.h"
#include "support/recorders.h"
#include "support/test_main.h"
#include "tools/demo/demo_folder.h"
#include "ui/main/ribbon_commands.h"
#include "ui/main/tgl.h"
#include "widgets/db_grid.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

using namespace werant;
using namespace werant::test;

namespace {

const QString edition = QStringLiteral("WERANT 2015 - DEKLARACJE");

QStringList texts(const QJsonValue& row)
{
    QStringList read;
    for (const QJsonValue& cell : row.toArray())
        read << cell.toString();
    return read;
}

}  // namespace

class ListCommandsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QTemporaryDir out;
    std::unique_ptr<test::MessageRecorder> messages;
    std::unique_ptr<Program> program;

    QAction* command(const char* name) const
    {
        for (const ui::RibbonCommand* row : ui::ribbonCommands()) {
            if (qstrcmp(row->name, name) == 0)
                return program->gl.action(*row);
        }
        qFatal("no command %s", name);
    }

    // The list of sheet `sheet` written by `name` into `file`, the dialog answered with it.
    QString exportSheet(int sheet, const char* name, const QString& file)
    {
        program->gl.showSheet(sheet);
        const test::FileDialogRecorder files(out.filePath(file));
        command(name)->trigger();
        return files.answer;
    }

private slots:
    void initTestCase()
    {
        demo::make(dir.path());
        QDir::setCurrent(dir.path());
    }

    void init()
    {
        messages = std::make_unique<test::MessageRecorder>();
        program = std::make_unique<Program>(dir.path(), edition);
        program->gl.resize(1200, 800);
        program->gl.show();
        QVERIFY(QTest::qWaitForWindowExposed(&program->gl));
        program->gl.policies()->refresh();
    }

    void cleanup()
    {
        program.reset();
        messages.reset();
    }

    // The policies sheet shows each value as an amount in złoty against the right edge.
    void policiesShowAmountsInZloty()
    {
        QTableWidget* grid = program->gl.policies()->PolicyGrid();
        QStringList values;
        for (int row = 0; row < grid->rowCount(); ++row) {
            QTableWidgetItem* value = grid->item(row, 5);
            values << plainBlanks(value->text());
            QVERIFY(value->textAlignment() & Qt::AlignRight);
        }
        QVERIFY2(values.contains(QStringLiteral("1450,00 zł")), qPrintable(values.join(u'|')));
        QVERIFY(values.contains(QStringLiteral("980,00 zł")));
    }

    // Every list sheet goes to CSV as it is shown: its visible columns in the order shown, one line
    // per row of the list.
    void eachListSheetExportsWhatItShows_data()
    {
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("expectedCell");
        QTest::newRow("documents") << 0 << "Świadectwo pracy.doc";
        QTest::newRow("declarations") << 4 << "";
        QTest::newRow("vehicles") << 7 << "";
        QTest::newRow("policies") << 9 << "OC/2026/114";
    }

    void eachListSheetExportsWhatItShows()
    {
        QFETCH(int, sheet);
        QFETCH(QString, expectedCell);
        program->gl.showSheet(sheet);
        auto* view = program->gl.PageControl1()->widget(sheet)->findChild<QTableView*>();
        QVERIFY(view != nullptr);
        // A column moved by the user and one hidden: the export follows.
        view->horizontalHeader()->moveSection(1, 0);
        view->horizontalHeader()->hideSection(view->model()->columnCount() - 1);
        QStringList shownTitles;
        for (int visual = 0; visual < view->horizontalHeader()->count(); ++visual) {
            const int logical = view->horizontalHeader()->logicalIndex(visual);
            if (!view->horizontalHeader()->isSectionHidden(logical))
                shownTitles << view->model()->headerData(logical, Qt::Horizontal).toString();
        }

        const QString file = exportSheet(sheet, "CsvExportButton", QStringLiteral("lista.csv"));
        const QJsonArray rows = readBack(QStringLiteral("csv"), file)[QStringLiteral("rows")].toArray();
        QCOMPARE(messages->messages, QStringList());
        QCOMPARE(texts(rows.first()), shownTitles);
        QCOMPARE(rows.size() - 1, view->model()->rowCount());
        if (!expectedCell.isEmpty()) {
            bool found = false;
            for (const QJsonValue& row : rows)
                found = found || texts(row).contains(expectedCell);
            QVERIFY2(found, qPrintable(expectedCell));
        }
    }

    // The document list as filtered: a category click narrows it, and the printout says so.
    void theDocumentListIsPrintedAsFiltered()
    {
        documents::CatalogueSheet* catalogue = program->gl.catalogue();
        QTreeView* tree = catalogue->TreeView2();
        QVERIFY(tree->model()->rowCount() > 0);
        const int all = catalogue->DBGrid2()->model()->rowCount();
        const QModelIndex category = tree->model()->index(0, 0);
        tree->selectionModel()->select(category, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        catalogue->TreeView2Click();
        const QString name = category.data(documents::CategoryTreeModel::TextRole).toString();
        const int shown = catalogue->DBGrid2()->model()->rowCount();
        QVERIFY(shown > 0 && shown < all);

        // A name typed without its extension gets it.
        const QString file = exportSheet(0, "PdfExportButton", QStringLiteral("dokumenty")) + QStringLiteral(".pdf");
        QVERIFY(QFile::exists(file));
        const QString text = pdfText(file);
        QVERIFY2(text.contains(QStringLiteral("Kategoria: %1").arg(name)), qPrintable(text.left(1500)));
        QVERIFY(text.contains(edition));
        QVERIFY(text.contains(QStringLiteral("Strona 1 z ")));
        const QString csv = exportSheet(0, "CsvExportButton", QStringLiteral("dokumenty.csv"));
        QCOMPARE(readBack(QStringLiteral("csv"), csv)[QStringLiteral("rows")].toArray().size(), shown + 1);
    }

    // Amounts print as the sheet shows them; CSV keeps the plain number; ODS holds them as złoty.
    void policiesGoToPdfCsvAndOdsWithTheirAmounts()
    {
        QVERIFY(pdfText(exportSheet(9, "PdfExportButton", QStringLiteral("polisy.pdf")))
                    .contains(QStringLiteral("1450,00 zł")));

        const QJsonArray rows =
            readBack(QStringLiteral("csv"),
                     exportSheet(9, "CsvExportButton", QStringLiteral("polisy.csv")))[QStringLiteral("rows")]
                .toArray();
        bool plain = false;
        for (const QJsonValue& row : rows)
            plain = plain || texts(row).contains(QStringLiteral("1450.00"));
        QVERIFY(plain);

        const QJsonObject ods =
            readBack(QStringLiteral("ods"), exportSheet(9, "OdsExportButton", QStringLiteral("polisy.ods")));
        const QJsonArray sheetRows =
            ods[QStringLiteral("sheets")].toArray().first().toObject()[QStringLiteral("rows")].toArray();
        QCOMPARE(sheetRows.size(), rows.size());
        const QJsonObject value = sheetRows[1].toArray()[5].toObject();
        QCOMPARE(value[QStringLiteral("type")].toString(), QStringLiteral("currency"));
    }

    // "Dodaj do kalendarza" writes one event per policy; a second export keeps every UID.
    void policiesGoToTheCalendarWithStableUids()
    {
        const QJsonObject first =
            readBack(QStringLiteral("ics"), exportSheet(8, "CalendarExportButton", QStringLiteral("polisy.ics")));
        const QJsonObject second =
            readBack(QStringLiteral("ics"), exportSheet(7, "CalendarExportButton", QStringLiteral("znowu.ics")));
        const QJsonArray events = first[QStringLiteral("events")].toArray();
        QCOMPARE(events.size(), program->gl.policies()->PolicyGrid()->rowCount());
        QStringList uids;
        for (const QJsonValue& event : events)
            uids << event[QStringLiteral("uid")].toString();
        QStringList again;
        for (const QJsonValue& event : second[QStringLiteral("events")].toArray())
            again << event[QStringLiteral("uid")].toString();
        QCOMPARE(again, uids);
        QCOMPARE(QSet<QString>(uids.begin(), uids.end()).size(), uids.size());
        QCOMPARE(events[0][QStringLiteral("alarms")].toArray(), QJsonArray{QStringLiteral("-14 days, 0:00:00")});
    }

    // Cancelling the file dialog writes nothing and says nothing; the name offered is the list's.
    void aCancelledExportWritesNothing()
    {
        program->gl.showSheet(9);
        const test::FileDialogRecorder cancelled;
        command("OdsExportButton")->trigger();
        QCOMPARE(cancelled.offered.size(), 1);
        QVERIFY2(cancelled.offered[0].endsWith(
                     QStringLiteral("Polisy i winiety %1.ods").arg(QDate::currentDate().toString(Qt::ISODate))),
                 qPrintable(cancelled.offered[0]));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).filter(QStringLiteral("Polisy")), QStringList());
        QCOMPARE(messages->messages, QStringList());
    }

    // A sheet without a list tells so instead of printing an empty page.
    void aSheetWithoutAListSaysSo()
    {
        program->gl.showSheet(8);
        const test::FileDialogRecorder files(out.filePath(QStringLiteral("nic.csv")));
        command("CsvExportButton")->trigger();
        QCOMPARE(files.offered, QStringList());
        QCOMPARE(messages->messages,
                 QStringList{QStringLiteral("Na tym arkuszu nie ma listy do wydruku ani eksportu.")});
    }

    // "Drukuj" opens the print preview of the list shown, its pages already laid out.
    void printOpensThePreviewOfTheShownList()
    {
        program->gl.showSheet(9);
        QString title;
        QTimer::singleShot(0, this, [&title] {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (preview != nullptr) {
                title = preview->windowTitle();
                preview->reject();
            }
        });
        command("PrintButton")->trigger();
        QCOMPARE(title, QStringLiteral("Podgląd wydruku: Polisy i winiety"));
    }
};

WERANT_TEST_MAIN(ListCommandsTest, Application)
#include "tst_list_commands.moc"
