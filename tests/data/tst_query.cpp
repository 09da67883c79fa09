// Connections, queries and filters on real SQLite files.
#include "common/error.h"
#include "data/connection.h"
#include "data/data_source.h"
#include "data/query.h"
#include "data/query_model.h"
#include "data/row_copy.h"
#include "data/text_match.h"
#include "support/planted_fifo.h"
#include "support/sqlite_fixture.h"
#include "support/test_main.h"

#include <sqlite3.h>
#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <functional>
#include <limits>

using namespace werant;
using namespace werant::data;

namespace {

// Collects one column of every record the query currently shows, in row order. recordCount follows
// the filter, so a filtered query gives only its matching rows. A null value becomes "<null>" so
// that expected lists can tell a null name from an empty one.
QStringList names(Query& query, const QString& column = QStringLiteral("nazwa"))
{
    QStringList result;
    // The column index is looked up once by name, so every row is read by position.
    const int index = query.columnIndex(column);
    for (int row = 0; row < query.recordCount(); ++row) {
        const QVariant value = query.value(row, index);
        result.append(value.isNull() ? QStringLiteral("<null>") : value.toString());
    }
    return result;
}

}  // namespace

// Each test function works on its own SQLite file inside one temporary directory, which
// QTemporaryDir removes with everything in it when the test object goes away.
class QueryTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // File of the running test function, set again by init before each test function and each of
    // its data rows.
    QString path;

private slots:
    // The name comes from the test function alone, so all data rows of one function share one
    // path. Removing both a file and a directory of that name clears what an earlier row left,
    // such as the directory made by the "a directory" row.
    void init()
    {
        path = dir.filePath(QStringLiteral("test-%1.db").arg(QTest::currentTestFunction()));
        QFile::remove(path);
        QDir(path).removeRecursively();
    }

    // Each row gives a LIKE pattern, a text, how both are folded before comparing, and whether
    // they should match.
    void likeMatchFollowsSqlRules_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fold");
        QTest::addColumn<bool>("expected");
        // Fold values are stored as ints so the column needs no metatype of its own; Fold(fold)
        // turns them back when the test reads them.
        const int none = int(Fold::None), lower = int(Fold::Lower), upper = int(Fold::Upper);
        QTest::newRow("contains") << "%umowy%"
                                  << "Kadry\\Umowy zlecenia\\" << lower << true;
        QTest::newRow("case-sensitive without fold") << "%umowy%"
                                                     << "Kadry\\Umowy\\" << none << false;
        QTest::newRow("polish capitals folded") << "%świadectwa%"
                                                << "Kadry\\ŚWIADECTWA\\" << lower << true;
        QTest::newRow("every polish capital") << "ąćęłńóśźż"
                                              << "ĄĆĘŁŃÓŚŹŻ" << lower << true;
        // Upper folds the text before comparing: "cit-8\" becomes "CIT-8\", and that matches
        // "CIT%".
        QTest::newRow("upper fold") << "CIT%"
                                    << "cit-8\\" << upper << true;
        // With no leading %, the pattern is anchored at the start, so "PIT" in the middle of the
        // text is not enough.
        QTest::newRow("prefix only") << "PIT%"
                                     << "VAT\\PIT\\" << upper << false;
        // "ą" is two bytes in UTF-8, so this row passes only if "_" takes one whole character
        // rather than one byte.
        QTest::newRow("underscore is one character") << "a_c"
                                                     << "aąc" << none << true;
        QTest::newRow("underscore needs a character") << "a_c"
                                                      << "ac" << none << false;
        QTest::newRow("percent matches empty") << "%%"
                                               << "" << none << true;
        // A matcher that stopped at the first candidate would fail here. "xx" goes to the first %,
        // then "ab" matches at index 2. The first "ab" after that is at index 6, but it is
        // followed by "a", so the search moves on and finds "abc" at index 8. The trailing % then
        // takes "z".
        QTest::newRow("backtracking") << "%ab%abc%"
                                      << "xxabyyababcz" << none << true;
        QTest::newRow("apostrophe is a letter") << "%o'neil%"
                                                << "O'Neil" << lower << true;
        QTest::newRow("trailing text must match") << "%doc"
                                                  << "a.docx" << none << false;
        // An empty pattern matches only empty text, so it does not match "x".
        QTest::newRow("empty pattern") << ""
                                       << "x" << none << false;
        const int plain = int(Fold::Plain);
        QTest::newRow("plain folds marks and case") << "%swiadectwo%"
                                                    << "Kadry\\ŚWIADECTWO pracy.doc" << plain << true;
        QTest::newRow("plain: every polish letter") << "acelnoszz"
                                                    << "ĄĆĘŁŃÓŚŹŻ" << plain << true;
        // Plain removes only the marks of Polish letters, so "ü" stays distinct from "u".
        QTest::newRow("plain leaves other letters") << "u"
                                                    << "ü" << plain << false;
    }
    // Passes both sides to likeMatch as UTF-8 bytes with byte lengths, not as QStrings, so
    // multi-byte letters reach the matcher as they would from SQLite.
    void likeMatchFollowsSqlRules()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(int, fold);
        QFETCH(bool, expected);
        // The byte arrays are named locals so that the pointers given to likeMatch stay valid for
        // the whole call.
        const QByteArray p = pattern.toUtf8(), t = text.toUtf8();
        QCOMPARE(likeMatch({p.constData(), size_t(p.size())}, {t.constData(), size_t(t.size())}, Fold(fold)), expected);
    }

    void connectionUsesExactParametersAndSettings()
    {
        Connection connection(QStringLiteral("adConnection1"));
        connection.setDatabase(path);
        QCOMPARE(connection.params(),
                 QStringList({QStringLiteral("DriverID=sqlite"), QStringLiteral("Database=") + path}));
        // setDatabase alone does not touch the disk; the empty file appears only once connect
        // runs.
        QVERIFY(!QFile::exists(path));
        connection.connect();
        QVERIFY(QFile::exists(path));
        const auto pragma = [&](const char* sql) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(connection.handle(), sql, -1, &statement, nullptr);
            sqlite3_step(statement);
            const QString value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            sqlite3_finalize(statement);
            return value;
        };
        // In exclusive locking mode the lock stays held after the first access. synchronous 0 is
        // OFF. A positive cache_size counts pages, not bytes.
        QCOMPARE(pragma("PRAGMA locking_mode"), QStringLiteral("exclusive"));
        QCOMPARE(pragma("PRAGMA synchronous"), QStringLiteral("0"));
        QCOMPARE(pragma("PRAGMA cache_size"), QStringLiteral("10000"));
        // SQLite's built-in lower and upper fold only ASCII, so getting "żółć abcĄĘ" shows that
        // the connection installs its own versions that know Polish letters.
        QCOMPARE(pragma("SELECT lower('ŻÓŁĆ ABC') || upper('ąę')"), QStringLiteral("żółć abcĄĘ"));
        // SQLite's default LIKE ignores ASCII case. A result of 0 shows that LIKE on this
        // connection is case-sensitive, so filters must fold case themselves with LOWER or UPPER.
        QCOMPARE(pragma("SELECT 'ABC' like 'abc'"), QStringLiteral("0"));
        // SQL in a file's schema calls no function with side effects, and no SQL can rewrite the schema.
        QCOMPARE(pragma("PRAGMA trusted_schema"), QStringLiteral("0"));
        // A negative first argument only reads the defensive setting without changing it; the
        // current value is written to defensive.
        int defensive = 0;
        sqlite3_db_config(connection.handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
        QCOMPARE(defensive, 1);
        // writable_schema is turned on first so that the refusal below comes from defensive mode
        // and not from the schema being read-only.
        connection.exec("CREATE TABLE t (a); PRAGMA writable_schema = ON");
        QVERIFY_THROWS_EXCEPTION(Error, connection.exec("UPDATE sqlite_schema SET sql = 'CREATE TABLE t (b)'"));
        // The program's own functions are pure, so a view in the file may use them.
        connection.exec("CREATE VIEW v AS SELECT plain('Żółw') AS a, lower('Ą') AS b, 'a' like 'A' AS c");
        QCOMPARE(pragma("SELECT a || b || c FROM v"), QStringLiteral("zolwą0"));
        // Clearing the parameters also closes the connection.
        connection.clearParams();
        QVERIFY(!connection.connected());
    }

    // Each row names how the file is prepared, the SQL run on it, and text that the error message
    // must contain.
    void badFilesGiveSqliteMessageWithFileName_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        // For a missing file, connecting creates an empty database, so the failure comes later,
        // from the missing table.
        QTest::newRow("missing file: created empty") << "missing"
                                                     << "select * from dokumenty"
                                                     << "no such table: dokumenty";
        QTest::newRow("missing column") << "table"
                                        << "select brak from dokumenty"
                                        << "no such column: brak";
        QTest::newRow("not a database") << "garbage"
                                        << "select * from dokumenty"
                                        << "file is not a database";
        QTest::newRow("a directory") << "directory"
                                     << "select * from dokumenty"
                                     << "unable to open database file";
        // SQLite would wait on a FIFO for ever, whether it is the database or a file SQLite keeps beside it.
        QTest::newRow("a FIFO") << "fifo"
                                << "select * from dokumenty"
                                << "nie jest zwykłym plikiem";
        // The expected messages may hold %1, which the test replaces with the database path before
        // searching for it.
        QTest::newRow("a FIFO as its journal") << "fifo-journal"
                                               << "select * from dokumenty"
                                               << "-journal obok bazy danych %1 jest kolejką FIFO";
        QTest::newRow("a FIFO as its log") << "fifo-wal"
                                           << "select * from dokumenty"
                                           << "-wal obok bazy danych %1 jest kolejką FIFO";
    }
    // The file is prepared according to setup. Then connect and open both run inside one try,
    // because depending on the case the error comes from either of them. The message must hold the
    // expected text and also name the file.
    void badFilesGiveSqliteMessageWithFileName()
    {
        QFETCH(QString, setup);
        QFETCH(QString, sql);
        QFETCH(QString, message);
        // A table without the column "brak", so the query fails on the column and not on the
        // table.
        if (setup == QLatin1String("table"))
            test::execSql(path, {QStringLiteral("create table dokumenty (nazwa text, patch text)")});
        if (setup == QLatin1String("garbage")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 4096 bytes of 'x' with no SQLite header, which SQLite rejects as not a database.
            file.write(QByteArray(4096, 'x'));
        }
        if (setup == QLatin1String("directory"))
            QVERIFY(QDir().mkpath(path));
        // Declared outside the if so that the FIFO stays in place until the end of the test.
        std::unique_ptr<test::PlantedFifo> fifo;
        if (setup.startsWith(QLatin1String("fifo"))) {
            // For the journal and WAL cases, a real database is made first, so that the only fault
            // is the FIFO beside it.
            if (setup != QLatin1String("fifo"))
                test::execSql(path, {QStringLiteral("create table dokumenty (nazwa text, patch text)")});
            // mid(4) drops the leading "fifo": "fifo" gives the path itself, "fifo-journal" gives
            // path + "-journal", and "fifo-wal" gives path + "-wal".
            fifo = std::make_unique<test::PlantedFifo>(path + setup.mid(4));
            QVERIFY(fifo->made);
        }
        Connection connection(QStringLiteral("c"));
        connection.setDatabase(path);
        try {
            connection.connect();
            Query query(QStringLiteral("q"), connection, sql, Query::Mode::Direct);
            query.open();
            QFAIL("no error");
        } catch (const Error& error) {
            // Only messages that contain %1 get the path filled in; the others are searched for as
            // they are.
            const QString expected = message.contains(QLatin1String("%1")) ? message.arg(path) : message;
            QVERIFY2(error.message().contains(expected), qPrintable(error.message()));
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        }
        // Shows that the failed query still left behind the empty file that connect created.
        if (setup == QLatin1String("missing"))
            QVERIFY(QFile::exists(path));
    }

    // Each row gives a filter as SQL, the values bound to its ? marks, and the names expected, in
    // file order.
    void filtersFoldPolishLettersAndBindUserText_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QVariantList>("parameters");
        QTest::addColumn<QStringList>("expected");
        // Splits comma-separated names. An empty item between two commas stands for row 5, whose
        // name is an empty string.
        const auto list = [](const char* text) {
            return QString::fromUtf8(text).split(QLatin1Char(','));
        };
        QTest::newRow("category in any case")
            << "LOWER(patch) like ?" << QVariantList{QStringLiteral("%umowy%")} << list("umowa.doc,zlecenie.doc");
        QTest::newRow("polish capitals") << "LOWER(patch) like ?" << QVariantList{QStringLiteral("%świadectwa%")}
                                         << list("ŚWIADECTWO.DOC,świadectwo.doc");
        // Percent signs inside the bound text act as wildcards: lowered, "umowa.doc" and both
        // "świadectwo.doc" names have an "a" followed later by a "c". No other name has an "a".
        QTest::newRow("percent in user text") << "LOWER(nazwa) like ?" << QVariantList{QStringLiteral("%a%c%")}
                                              << list("umowa.doc,ŚWIADECTWO.DOC,świadectwo.doc");
        // An underscore inside the bound text matches any single character, here the apostrophe.
        QTest::newRow("underscore in user text")
            << "LOWER(nazwa) like ?" << QVariantList{QStringLiteral("%o_b%")} << list("O'Brien.doc");
        QTest::newRow("apostrophe") << "LOWER(nazwa) like ?" << QVariantList{QStringLiteral("%o'b%")}
                                    << list("O'Brien.doc");
        // Row 4 is hidden because LOWER(NULL) is NULL and NULL LIKE anything is not true. Row 5,
        // with its empty name, matches "%%".
        QTest::newRow("empty phrase hides only null names")
            << "LOWER(nazwa) like ?" << QVariantList{QStringLiteral("%%")}
            << list("umowa.doc,zlecenie.doc,O'Brien.doc,,ŚWIADECTWO.DOC,świadectwo.doc,cit.pdf");
        QTest::newRow("literal declaration kind") << "upper(patch) like 'CIT%'" << QVariantList{} << list("cit.pdf");
        QTest::newRow("literal with doubled apostrophe")
            << "lower(nazwa) like '%o''b%'" << QVariantList{} << list("O'Brien.doc");
        QTest::newRow("without polish marks") << "PLAIN(nazwa) like ?" << QVariantList{QStringLiteral("%swiadectwo%")}
                                              << list("ŚWIADECTWO.DOC,świadectwo.doc");
        // The id condition keeps only row 7, so folding marks and comparing ids work together in
        // one where clause.
        QTest::newRow("without polish marks through SQLite")
            << "plain(nazwa) like '%swiadectwo%' and id > 6" << QVariantList{} << list("świadectwo.doc");
        QTest::newRow("other forms through SQLite") << "id = 3" << QVariantList{} << list("O'Brien.doc");
        QTest::newRow("combined condition") << "lower(patch) like '%kadry%' and id > 1" << QVariantList{}
                                            << list("zlecenie.doc,ŚWIADECTWO.DOC,świadectwo.doc");
    }
    // Fills eight rows covering mixed case, Polish capitals, an apostrophe, a null name and an
    // empty name. It then checks that a filter waits for the switch, that turning the switch on
    // applies the filter, and that turning it off brings every row back.
    void filtersFoldPolishLettersAndBindUserText()
    {
        QFETCH(QString, filter);
        QFETCH(QVariantList, parameters);
        QFETCH(QStringList, expected);
        test::execSql(path,
                      {QStringLiteral("create table dokumenty (id integer, nazwa text, patch text)"),
                       QString::fromUtf8("insert into dokumenty values (1, 'umowa.doc', 'Umowy\\'), "
                                         "(2, 'zlecenie.doc', 'Kadry\\Umowy zlecenia\\'), "
                                         "(3, 'O''Brien.doc', 'Inne\\'), (4, NULL, 'Inne\\'), "
                                         "(5, '', 'Inne\\'), (6, 'ŚWIADECTWO.DOC', 'Kadry\\ŚWIADECTWA\\'), "
                                         "(7, 'świadectwo.doc', 'kadry\\świadectwa\\'), (8, 'cit.pdf', 'cit-8\\')")});
        Connection connection(QStringLiteral("c"));
        connection.setDatabase(path);
        connection.connect();
        Query query(QStringLiteral("addok"), connection, QStringLiteral("select * from dokumenty"),
                    Query::Mode::Direct);
        query.open();
        QCOMPARE(query.recordCount(), 8);
        // The switch is turned off before the filter is set, to show that setting a filter does
        // not apply it by itself.
        query.setFiltered(false);
        query.setFilter(filter, parameters);
        QCOMPARE(query.recordCount(), 8);  // no effect while the switch is off
        query.setFiltered(true);
        QCOMPARE(names(query), expected);
        // Turning the filter on moves the current row to the first match, or to -1 when nothing
        // matches.
        QCOMPARE(query.currentRow(), expected.isEmpty() ? -1 : 0);
        query.setFiltered(false);
        QCOMPARE(query.recordCount(), 8);
    }

    // A view or a table WITHOUT ROWID has no rowid to write a row back by: it is read and filtered like a
    // table, and any change is refused before it is made, the file and the list as they were.
    void viewsAndTablesWithoutRowidAreReadOnly_data()
    {
        QTest::addColumn<QStringList>("schema");
        QTest::newRow("view") << QStringList{
            QStringLiteral("create table formularze (id integer, nazwa text, patch text)"),
            QStringLiteral("insert into formularze values (1, 'cit.pdf', 'CIT\\'), (2, 'pit.pdf', 'PIT\\'), "
                           "(3, 'vat.pdf', 'VAT\\')"),
            QStringLiteral("create view dokumenty as select * from formularze")};
        QTest::newRow("without rowid") << QStringList{
            QStringLiteral("create table dokumenty (id integer primary key, nazwa text, patch text) without rowid"),
            QStringLiteral("insert into dokumenty values (1, 'cit.pdf', 'CIT\\'), (2, 'pit.pdf', 'PIT\\'), "
                           "(3, 'vat.pdf', 'VAT\\')")};
    }
    // Both modes are run on one connection, and each query is read and filtered before any change
    // is tried.
    void viewsAndTablesWithoutRowidAreReadOnly()
    {
        QFETCH(QStringList, schema);
        test::execSql(path, schema);
        Connection connection(QStringLiteral("c"));
        connection.setDatabase(path);
        connection.connect();
        for (const Query::Mode mode : {Query::Mode::Direct, Query::Mode::Held}) {
            // The table name is in capitals. SQLite resolves it regardless of case, and the
            // refusal below still recognises it as a view or a table without rowid.
            Query query(QStringLiteral("addekl"), connection, QStringLiteral("select * from DOKUMENTY"), mode);
            query.open();
            QCOMPARE(query.columns(), (QStringList{"id", "nazwa", "patch"}));
            QCOMPARE(names(query), (QStringList{"cit.pdf", "pit.pdf", "vat.pdf"}));
            query.filterBy(QStringLiteral("upper(patch) like 'PIT%'"));
            QCOMPARE(names(query), QStringList{"pit.pdf"});
            // A bound parameter works in a where clause that mixes it with a literal condition.
            query.filterBy(QStringLiteral("id >= ? and nazwa <> 'vat.pdf'"), {1});
            QCOMPARE(names(query), (QStringList{"cit.pdf", "pit.pdf"}));
            // The filter is turned off so that every change below acts on the full list of three
            // rows.
            query.setFiltered(false);

            // Runs one change and passes only if it throws Error with the program's message for
            // views and tables without rowid.
            const auto refused = [&](const std::function<void()>& change) {
                try {
                    change();
                    QFAIL("no error");
                } catch (const Error& error) {
                    QVERIFY2(error.message().contains(QStringLiteral("jest widokiem albo tabelą bez rowid")),
                             qPrintable(error.message()));
                }
            };
            query.first();
            // Removal is refused at once, even in Held mode, where removals otherwise wait for
            // save. The list keeps all three rows.
            refused([&] { query.remove(); });
            QCOMPARE(query.recordCount(), 3);
            query.edit();
            query.setField(QStringLiteral("nazwa"), QStringLiteral("zmieniona.pdf"));
            // A Direct query writes on post, and a Held query writes on save, so the refusal is
            // expected at that step. revert then drops the edit.
            refused([&] { mode == Query::Mode::Direct ? query.post() : query.save(); });
            query.revert();
            query.insert();
            query.setField(QStringLiteral("id"), 4);
            refused([&] { mode == Query::Mode::Direct ? query.post() : query.save(); });
            query.revert();
            QCOMPARE(names(query), (QStringList{"cit.pdf", "pit.pdf", "vat.pdf"}));
        }
        connection.close();
        // Read through a separate connection once this one is closed, the file still holds the
        // original rows.
        QCOMPARE(test::selectRows(path, QStringLiteral("select nazwa from dokumenty order by id")),
                 (QStringList{"cit.pdf", "pit.pdf", "vat.pdf"}));
    }

    // A filter that SQLite rejects throws SQLite's own message, while the filter and the rows
    // shown before stay in place.
    void refusedFilterLeavesTheQueryAsItWas()
    {
        test::execSql(path, {QStringLiteral("create table dokumenty (nazwa text, patch text)"),
                             QStringLiteral("insert into dokumenty values ('a.doc', 'Umowy\\'), ('b.doc', 'Inne\\')")});
        Connection connection(QStringLiteral("c"));
        connection.setDatabase(path);
        connection.connect();
        Query query(QStringLiteral("addok"), connection, QStringLiteral("select * from dokumenty"),
                    Query::Mode::Direct);
        query.open();
        query.setFilter(QStringLiteral("LOWER(patch) like ?"), {QStringLiteral("%umowy%")});
        query.setFiltered(true);
        QCOMPARE(query.recordCount(), 1);
        try {
            query.setFilter(QStringLiteral("brak = 1"));
            QFAIL("no error");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(QLatin1String("no such column: brak")), qPrintable(error.message()));
        }
        // The rejected text is not kept: the previous filter is still reported and still applied.
        QCOMPARE(query.filter(), QStringLiteral("LOWER(patch) like ?"));
        QCOMPARE(query.recordCount(), 1);
        query.close();
        // Once the query is closed, asking for its row count throws rather than returning a
        // number.
        QVERIFY_THROWS_EXCEPTION(Error, query.recordCount());
    }

    // Held changes are kept in memory until save and are lost when the connection closes unsaved.
    // Direct changes reach the file on post.
    void heldChangesWaitForSaveDirectOnesDoNot()
    {
        test::execSql(path, {QStringLiteral("create table auta (id integer, NRREJ varchar(10))"),
                             QStringLiteral("insert into auta values (1, 'WA 1'), (2, 'WA 2')")});
        const QString sql = QStringLiteral("select NRREJ from auta order by id");
        {
            Connection connection(QStringLiteral("c"));
            connection.setDatabase(path);
            connection.connect();
            Query held(QStringLiteral("adauta"), connection, QStringLiteral("select * from auta"), Query::Mode::Held);
            held.open();
            // declaredType gives the column's type exactly as written in the table's definition.
            QCOMPARE(held.declaredType(1), QStringLiteral("varchar(10)"));
            held.insert();
            // Field names are matched regardless of case: "ID" and "nrrej" find the columns id and
            // NRREJ.
            held.setField(QStringLiteral("ID"), 3);
            held.setField(QStringLiteral("nrrej"), QStringLiteral("WA 3"));
            held.post();
            held.first();
            held.remove();  // Ctrl+Delete: held until saved
            // Three rows after the insert, minus the held removal, gives 2.
            QCOMPARE(held.recordCount(), 2);
            QVERIFY(held.hasPendingChanges());
            connection.close();
            // Closing without save discards both the held insert and the held removal, so the file
            // still has only the two original rows.
            QCOMPARE(test::selectRows(path, sql), QStringList({QStringLiteral("WA 1"), QStringLiteral("WA 2")}));
        }
        Connection connection(QStringLiteral("c"));
        connection.setDatabase(path);
        connection.connect();
        Query held(QStringLiteral("adauta"), connection, QStringLiteral("select * from auta"), Query::Mode::Held);
        held.open();
        held.insert();
        held.setField(QStringLiteral("id"), 3);
        held.setField(QStringLiteral("NRREJ"), QStringLiteral("WA 3"));
        // cancel drops the unsaved insert, so the list is back to the two rows in the file.
        held.cancel();
        QCOMPARE(held.recordCount(), 2);
        held.first();
        held.edit();
        held.setField(QStringLiteral("NRREJ"), QStringLiteral("WA 1x"));
        held.save();
        // Row 1 is "WA 2". After this removal is saved, only the edited first row is left in the
        // file.
        held.setCurrentRow(1);
        held.remove();
        held.save();
        // A Direct query on the same connection writes its insert at post, with no save. The file
        // then holds "WA 1x" and "WA 9".
        Query direct(QStringLiteral("adid"), connection, QStringLiteral("select * from auta"), Query::Mode::Direct);
        direct.open();
        direct.insert();
        direct.setField(QStringLiteral("id"), 9);
        direct.setField(QStringLiteral("NRREJ"), QStringLiteral("WA 9"));
        direct.post();
        connection.close();
        QCOMPARE(test::selectRows(path, sql), QStringList({QStringLiteral("WA 1x"), QStringLiteral("WA 9")}));
    }

    // A save that the file refuses changes nothing in the file and keeps every held change, so the
    // user can correct a value and save again.
    void refusedSaveKeepsEveryHeldChange()
    {
        test::execSql(path, {QStringLiteral("create table auta (id integer, ROKPR integer check (ROKPR > 1900))"),
                             QStringLiteral("insert into auta values (1, 2001)")});
        Connection connection(QStringLiteral("c"));
        connection.setDatabase(path);
        connection.connect();
        Query held(QStringLiteral("adauta"), connection, QStringLiteral("select * from auta"), Query::Mode::Held);
        held.open();
        held.first();
        // One held removal and one held insert are saved together. The insert breaks the CHECK
        // constraint, because 1800 is not above 1900.
        held.remove();
        held.insert();
        held.setField(QStringLiteral("id"), 2);
        held.setField(QStringLiteral("ROKPR"), 1800);
        try {
            held.save();
            QFAIL("no error");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(QLatin1String("CHECK constraint failed")), qPrintable(error.message()));
        }
        QVERIFY(held.hasPendingChanges());
        QCOMPARE(held.field(QStringLiteral("ROKPR")).toInt(), 1800);
        // The removal of row 1 was not written either: the save is all or nothing. selectRows
        // joins columns with "|".
        QCOMPARE(test::selectRows(path, QStringLiteral("select * from auta")), QStringList({QStringLiteral("1|2001")}));
        // The still-pending inserted row is edited in place. The next save then writes both the
        // removal and the corrected insert, leaving only "2|2020".
        held.edit();
        held.setField(QStringLiteral("ROKPR"), 2020);
        held.save();
        QVERIFY(!held.hasPendingChanges());
        connection.close();
        QCOMPARE(test::selectRows(path, QStringLiteral("select * from auta")), QStringList({QStringLiteral("2|2020")}));
    }

    // A deleted row copied from the file beforehand goes back with every value in its type and bytes,
    // under its rowid while that is free, and the list shows it at the place it was deleted from.
    void deletedRowComesBackExactlyAtItsPlace_data()
    {
        // The position is the deleted row's index in the list, in the order the query reads the
        // rows.
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("rowidTaken");  // another row took the deleted row's rowid meanwhile
        const QString plain = QStringLiteral(
            "create table auta (n text, i integer, t varchar(10), r real, b blob, x numeric, "
            "d text default 'brak', s)");
        QTest::newRow("first row") << plain << 0 << false;
        QTest::newRow("middle row") << plain << 1 << false;
        QTest::newRow("last row") << plain << 2 << false;
        QTest::newRow("rowid taken meanwhile") << plain << 1 << true;
        // Here the column i is an alias of the rowid, so the rowid is also an ordinary value of
        // the row.
        QTest::newRow("identifier is the rowid")
            << QStringLiteral(
                   "create table auta (i integer primary key, n text, t varchar(10), r real, b blob, "
                   "x numeric, d text default 'brak', s)")
            << 1 << false;
        // A stored generated column cannot be given a value on insert, so the restored row must
        // leave g for SQLite to compute from i.
        QTest::newRow("generated column")
            << QStringLiteral(
                   "create table auta (n text, i integer, t varchar(10), r real, b blob, x numeric, "
                   "d text default 'brak', s, g generated always as (i * 2) stored)")
            << 1 << false;
    }
    void deletedRowComesBackExactlyAtItsPlace()
    {
        QFETCH(QString, table);
        QFETCH(int, position);
        QFETCH(bool, rowidTaken);
        // Text that is not UTF-8, a number kept as text in a column of numbers and the other way round,
        // a blob, a real, and nulls where the column has a default.
        test::execSql(path,
                      {table, QStringLiteral("insert into auta (n, i, t, r, b, x, d, s) values "
                                             "('a', 10, 'WA 1', 1.5, x'00', 1, 'x', 'y'), "
                                             "('b', 20, '0042', 2.0, x'00ff10', 'abc', null, cast(x'c328' as text)), "
                                             "('c', 30, 42, null, null, 3.25, 'z', 7)")});
        // exactRows records every value of every row, with its rowid first, so that values of the
        // wrong type or bytes would show as differences.
        const QStringList before = test::exactRows(path, QStringLiteral("auta"), QStringLiteral("n"));
        Connection connection(QStringLiteral("c"));
        connection.setDatabase(path);
        connection.connect();
        Query query(QStringLiteral("adauta"), connection, QStringLiteral("select * from auta"), Query::Mode::Held);
        query.open();
        const QStringList listed = names(query, QStringLiteral("n"));
        const QString deleted = listed.at(position);
        query.setCurrentRow(position);
        // The copy is taken before the removal, while the row is still in the query. It holds the
        // row's values and rowid.
        std::optional<RowCopy> copy = query.copyRow(position);
        QVERIFY(copy.has_value());
        // Values in the copy are looked up by column name regardless of case.
        QCOMPARE(copy->value(QStringLiteral("N")), QVariant(deleted));
        query.remove();
        // After save the row is gone from the file, so the copy is the only place left that holds
        // it.
        query.save();
        qint64 taker = 0;
        if (rowidTaken) {
            // Takes the deleted row's rowid with a new row, so that the copy has to go back under
            // another rowid.
            connection.exec(QStringLiteral("insert into auta (rowid, n) values (%1, 'nowy')")
                                .arg(copy->rowid())
                                .toUtf8()
                                .constData());
            taker = sqlite3_last_insert_rowid(connection.handle());
        }
        // insert returns the rowid the row was written under. That is the old rowid when it is
        // still free and a new one otherwise.
        const qint64 rowid = copy->insert(connection);
        QCOMPARE(rowid != copy->rowid(), rowidTaken);
        // Puts the stored row back into the list at its old position, with no pending change, so
        // the list reads as it did before the removal.
        query.showStored(position, rowid);
        QCOMPARE(names(query, QStringLiteral("n")), listed);
        QCOMPARE(query.currentRow(), position);
        QCOMPARE(query.field(QStringLiteral("t")), copy->value(QStringLiteral("t")));
        QVERIFY(!query.hasPendingChanges());
        connection.close();
        QStringList after = test::exactRows(path, QStringLiteral("auta"), QStringLiteral("n"));
        if (!rowidTaken) {
            QCOMPARE(after, before);
            return;
        }
        // The row that took the rowid sorts last; the deleted one came back under a new rowid, every
        // column as it was.
        QCOMPARE(after.takeLast().section(u'|', 0, 0), QString::number(taker));
        // Drops the rowid, the first "|"-separated field, from every row, so that the rows can be
        // compared on their values alone.
        const auto columns = [](QStringList rows) {
            for (QString& row : rows)
                row = row.section(u'|', 1);
            return rows;
        };
        QCOMPARE(columns(after), columns(before));
    }

    // After a refused post, the query stays in the insert state with the typed values, so the user
    // can correct them and post again.
    void directPostRefusedKeepsTypedValues()
    {
        test::execSql(path, {QStringLiteral("create table id (id integer not null)")});
        Connection connection(QStringLiteral("c"));
        connection.setDatabase(path);
        connection.connect();
        Query query(QStringLiteral("adid"), connection, QStringLiteral("select * from id"), Query::Mode::Direct);
        query.open();
        query.insert();
        // A null id breaks the column's NOT NULL rule, so the post throws.
        query.setField(QStringLiteral("id"), QVariant());
        QVERIFY_THROWS_EXCEPTION(Error, query.post());
        QCOMPARE(query.state(), Query::State::Inserting);
        query.setField(QStringLiteral("id"), 5);
        query.post();
        QCOMPARE(query.field(QStringLiteral("id")).toInt(), 5);
    }

    // In exclusive locking mode SQLite keeps the lock taken by the first read. The query's open
    // alone is then enough to stop another connection from writing. The helper reports this as a
    // std::runtime_error mentioning "locked".
    void exclusiveLockingKeepsOtherWritersOut()
    {
        test::execSql(path, {QStringLiteral("create table dokumenty (nazwa text, patch text)")});
        Connection connection(QStringLiteral("c"));
        connection.setDatabase(path);
        connection.connect();
        Query query(QStringLiteral("addok"), connection, QStringLiteral("select * from dokumenty"),
                    Query::Mode::Direct);
        query.open();
        try {
            test::execSql(path, {QStringLiteral("insert into dokumenty values ('a', 'b')")});
            QFAIL("another connection could write");
        } catch (const std::runtime_error& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(QLatin1String("locked")), error.what());
        }
    }

    // The query shows its first rows at once, reads the remaining rows while the event loop runs,
    // and makes a filter and the row count wait for every row.
    void largeTableShowsAtOnceAndIsReadCompletelyInTheBackground()
    {
        // 60000 rows; every thousandth row has the path "Umowy\", which gives 60 matching rows.
        test::execSql(path,
                      {QStringLiteral("create table dokumenty (nazwa text, patch text)"),
                       QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 60000) "
                                      "insert into dokumenty select 'dok' || i || '.doc', "
                                      "case when i % 1000 = 0 then 'Umowy\\' else 'Inne\\' end from n")});
        Connection connection(QStringLiteral("c"));
        connection.setDatabase(path);
        connection.connect();
        Query query(QStringLiteral("addok"), connection, QStringLiteral("select * from dokumenty"),
                    Query::Mode::Direct);
        DataSource source(QStringLiteral("Datadok"), &query);
        QueryModel model(source, {{QStringLiteral("nazwa"), QString()}});
        // The tester checks every signal the model sends while rows arrive.
        QAbstractItemModelTester tester(&model);
        query.open();
        // Right after open, only part of the table has been read and shown.
        QVERIFY(model.rowCount() > 0);
        QVERIFY(model.rowCount() < 60000);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("dok1.doc"));
        // QTRY_COMPARE runs the event loop until the background read has brought all 60000 rows.
        QTRY_COMPARE(model.rowCount(), 60000);
        QCOMPARE(model.data(model.index(59999, 0)).toString(), QStringLiteral("dok60000.doc"));

        // A filter set while rows are still being read sees every row, and so does the row count.
        query.close();
        query.open();
        query.setFilter(QStringLiteral("LOWER(patch) like ?"), {QStringLiteral("%umowy%")});
        query.setFiltered(true);
        // Counted right after open, the filter still sees all 60 matching rows, so it cannot have
        // counted only the rows already read.
        QCOMPARE(query.recordCount(), 60);
        QCOMPARE(model.rowCount(), 60);
        query.setFiltered(false);
        QCOMPARE(query.recordCount(), 60000);
    }

    // A change made while rows are still being read in the background reads the rest first and lands on
    // the row the user sees; the list's model stays consistent throughout.
    void changesWhileRowsAreStillReadLandOnTheShownRow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("firstFour");
        QTest::addColumn<QString>("last");
        QTest::newRow("remove the second row")
            << "remove" << 2999 << QStringList{"dok1.doc", "dok3.doc", "dok4.doc", "dok5.doc"} << "dok3000.doc";
        QTest::newRow("insert before the second row")
            << "insertAt" << 3001 << QStringList{"dok1.doc", "nowy.doc", "dok2.doc", "dok3.doc"} << "dok3000.doc";
        QTest::newRow("insert at the end")
            << "insert" << 3001 << QStringList{"dok1.doc", "dok2.doc", "dok3.doc", "dok4.doc"} << "nowy.doc";
        QTest::newRow("insert, then cancel")
            << "cancel" << 3000 << QStringList{"dok1.doc", "dok2.doc", "dok3.doc", "dok4.doc"} << "dok3000.doc";
        QTest::newRow("edit the second row")
            << "edit" << 3000 << QStringList{"dok1.doc", "nowy.doc", "dok3.doc", "dok4.doc"} << "dok3000.doc";
    }

    // 3000 rows are read into a Held query, and one change is made while reading is still going
    // on. The change finishes the read first, so the list holds the whole table and the change
    // lands on row 1 as shown. After save, the file's row count matches the list.
    void changesWhileRowsAreStillReadLandOnTheShownRow()
    {
        QFETCH(QString, change);
        QFETCH(int, count);
        QFETCH(QStringList, firstFour);
        QFETCH(QString, last);
        test::execSql(path,
                      {QStringLiteral("create table dokumenty (nazwa text, patch text)"),
                       QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                                      "insert into dokumenty select 'dok' || i || '.doc', 'Inne\\' from n")});
        Connection connection(QStringLiteral("c"));
        connection.setDatabase(path);
        connection.connect();
        Query query(QStringLiteral("addok"), connection, QStringLiteral("select * from dokumenty"), Query::Mode::Held);
        DataSource source(QStringLiteral("Datadok"), &query);
        QueryModel model(source, {{QStringLiteral("nazwa"), QString()}});
        QAbstractItemModelTester tester(&model);
        query.open();
        // The table is large enough that open returns before every row is read.
        QVERIFY(query.fetchingRows());
        query.setCurrentRow(1);
        if (change == QLatin1String("remove")) {
            query.remove();
        } else if (change == QLatin1String("edit")) {
            query.edit();
            query.setField(QStringLiteral("nazwa"), QStringLiteral("nowy.doc"));
            query.post();
        } else {
            if (change == QLatin1String("insertAt"))
                query.insertAt(1);
            else
                query.insert();
            query.setField(QStringLiteral("nazwa"), QStringLiteral("nowy.doc"));
            if (change == QLatin1String("cancel"))
                query.cancel();
            else
                query.post();
        }
        // Whatever the change was, including one that was cancelled, reading has finished by this
        // point.
        QVERIFY(!query.fetchingRows());
        const QStringList shown = names(query);
        QCOMPARE(shown.size(), count);
        QCOMPARE(model.rowCount(), count);
        QCOMPARE(shown.mid(0, 4), firstFour);
        // A cancelled insert leaves 3000 rows ending with "dok3000.doc". An insert at the end
        // makes "nowy.doc" the last of 3001 rows.
        QCOMPARE(shown.last(), last);
        query.save();
        query.close();
        connection.close();
        // The file's row count matches the list once the held change is saved.
        QCOMPARE(test::selectRows(path, QStringLiteral("select count(*) from dokumenty")),
                 QStringList{QString::number(count)});
    }

    // A full read of a table many times larger than a few thousand rows goes through SQLite's page cache
    // without filling it: the pages read are given back as the reading goes, so the program does not
    // hold the table's pages beside its rows.
    void aFullReadHoldsFewPagesOfTheTable()
    {
        // printf pads each number to 200 digits, so every row carries over 200 bytes of name.
        test::execSql(path,
                      {QStringLiteral("create table dokumenty (nazwa text, patch text)"),
                       QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 40000) "
                                      "insert into dokumenty select printf('dok%0200d.doc', i), 'Inne\\' from n")});
        Connection connection(QStringLiteral("c"));
        connection.setDatabase(path);
        connection.connect();
        Query query(QStringLiteral("addok"), connection, QStringLiteral("select * from dokumenty"),
                    Query::Mode::Direct);
        // Resetting the high-water mark just before open means that highest shows only what SQLite
        // allocated during this read. The rows the program keeps are not counted unless SQLite
        // allocated them.
        sqlite3_int64 used = 0;
        sqlite3_int64 highest = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &used, &highest, 1);
        const sqlite3_int64 before = used;
        query.open();
        QCOMPARE(query.recordCount(), 40000);
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &used, &highest, 0);
        // The table takes about 8 MiB of pages; the cache could hold 40 MiB of them.
        QVERIFY(highest > before);
        QVERIFY2(highest - before < 2 * 1024 * 1024, qPrintable(QString::number(highest - before)));
    }

    // Two queries over the same text of an unchanged file show one reading of its rows; a change made
    // through one of them, held or written, is seen by that query alone, as with rows read twice.
    void queriesOverTheSameTextShareRowsUntilOneChangesThem_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("mode");
        // The list of names that the changed query should show after the change. The other query
        // should always keep the original three.
        QTest::addColumn<QStringList>("changedSees");
        const int held = int(Query::Mode::Held), direct = int(Query::Mode::Direct);
        QTest::newRow("held edit") << "edit" << held << QStringList{"dok1.doc", "nowy.doc", "dok3.doc"};
        QTest::newRow("written edit") << "edit" << direct << QStringList{"dok1.doc", "nowy.doc", "dok3.doc"};
        QTest::newRow("held removal") << "remove" << held << QStringList{"dok1.doc", "dok3.doc"};
        QTest::newRow("written removal") << "remove" << direct << QStringList{"dok1.doc", "dok3.doc"};
        QTest::newRow("held insert") << "insertAt" << held
                                     << QStringList{"dok1.doc", "nowy.doc", "dok2.doc", "dok3.doc"};
    }
    void queriesOverTheSameTextShareRowsUntilOneChangesThem()
    {
        QFETCH(QString, change);
        QFETCH(int, mode);
        QFETCH(QStringList, changedSees);
        test::execSql(path, {QStringLiteral("create table dokumenty (nazwa text, patch text)"),
                             QStringLiteral("insert into dokumenty values ('dok1.doc', 'Umowy\\'), "
                                            "('dok2.doc', 'Kadry\\'), ('dok3.doc', 'Pisma\\')")});
        const QStringList original{"dok1.doc", "dok2.doc", "dok3.doc"};
        Connection connection(QStringLiteral("c"));
        connection.setDatabase(path);
        connection.connect();
        const QString sql = QStringLiteral("select * from dokumenty");
        // Both queries use the same SQL on the same connection, so they would share one reading of
        // the file.
        Query changed(QStringLiteral("addok"), connection, sql, Query::Mode(mode));
        Query other(QStringLiteral("adprac"), connection, sql, Query::Mode(mode));
        changed.open();
        other.open();
        // Opened second, the other query shows the same rows as the first.
        QCOMPARE(names(other), original);

        changed.setCurrentRow(1);
        if (change == QLatin1String("remove")) {
            changed.remove();
        } else {
            if (change == QLatin1String("edit"))
                changed.edit();
            else
                changed.insertAt(1);
            changed.setField(QStringLiteral("nazwa"), QStringLiteral("nowy.doc"));
            // For a Direct query this post writes to the file. The other query still shows the
            // original rows.
            changed.post();
        }
        QCOMPARE(names(changed), changedSees);
        QCOMPARE(names(other), original);
        // A filter on the other query sees its own rows.
        other.filterBy(QStringLiteral("LOWER(nazwa) like ?"), {QStringLiteral("dok2%")});
        QCOMPARE(names(other), QStringList{"dok2.doc"});
    }

    // A query opened after the file changed reads it again rather than showing rows read before.
    void aQueryOpenedAfterTheFileChangedReadsItAgain_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("later");
        QTest::newRow("a row written through the connection")
            << "update dokumenty set nazwa = 'nowy.doc' where rowid = 2"
            << "nazwa" << QStringList{"dok1.doc", "nowy.doc"};
        QTest::newRow("a row added") << "insert into dokumenty values ('dok3.doc', 'Pisma\\')"
                                     << "nazwa" << QStringList{"dok1.doc", "dok2.doc", "dok3.doc"};
        QTest::newRow("a column added") << "alter table dokumenty add column uwagi text default 'brak'"
                                        << "uwagi" << QStringList{"brak", "brak"};
    }
    // Shows that a change to the file, even one made through the same connection, makes a query
    // opened afterwards read the table again, while a query opened earlier keeps the rows it read.
    void aQueryOpenedAfterTheFileChangedReadsItAgain()
    {
        QFETCH(QString, sql);
        QFETCH(QString, column);
        QFETCH(QStringList, later);
        test::execSql(path, {QStringLiteral("create table dokumenty (nazwa text, patch text)"),
                             QStringLiteral("insert into dokumenty values ('dok1.doc', 'Umowy\\'), "
                                            "('dok2.doc', 'Kadry\\')")});
        Connection connection(QStringLiteral("c"));
        connection.setDatabase(path);
        connection.connect();
        const QString text = QStringLiteral("select * from dokumenty");
        Query first(QStringLiteral("addok"), connection, text, Query::Mode::Direct);
        first.open();
        QCOMPARE(first.recordCount(), 2);
        // The change is made through the connection with plain SQL, not through a query.
        connection.exec(sql.toUtf8().constData());
        Query second(QStringLiteral("adprac"), connection, text, Query::Mode::Direct);
        second.open();
        // For the added column, both existing rows get its default, "brak".
        QCOMPARE(names(second, column), later);
        QCOMPARE(names(first), (QStringList{"dok1.doc", "dok2.doc"}));
        // Reopened on another file of the same name, a connection shares nothing read before.
        connection.close();
        // The rows are deleted through another connection while this one is closed, so this
        // connection did not make the change itself.
        test::execSql(path, {QStringLiteral("delete from dokumenty")});
        connection.connect();
        Query third(QStringLiteral("adspoz"), connection, text, Query::Mode::Direct);
        third.open();
        // After reconnecting, a query with the same text reads no rows, so nothing read before the
        // close was kept.
        QCOMPARE(third.recordCount(), 0);
    }

    // A query that shares rows still arriving shows every one of them, in the file's order, whichever
    // query reads them and even when the one that began the reading is closed halfway.
    void sharedRowsStillArrivingReachEveryQuery()
    {
        // 30000 rows, enough that reading continues after both queries are open.
        test::execSql(path,
                      {QStringLiteral("create table dokumenty (nazwa text, patch text)"),
                       QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 30000) "
                                      "insert into dokumenty select 'dok' || i || '.doc', 'Inne\\' from n")});
        Connection connection(QStringLiteral("c"));
        connection.setDatabase(path);
        connection.connect();
        const QString sql = QStringLiteral("select * from dokumenty");
        Query first(QStringLiteral("addok"), connection, sql, Query::Mode::Direct);
        Query second(QStringLiteral("adprac"), connection, sql, Query::Mode::Direct);
        DataSource firstSource(QStringLiteral("Datadok"), &first);
        DataSource secondSource(QStringLiteral("Dataprac"), &second);
        QueryModel firstModel(firstSource, {{QStringLiteral("nazwa"), QString()}});
        QueryModel secondModel(secondSource, {{QStringLiteral("nazwa"), QString()}});
        QAbstractItemModelTester firstTester(&firstModel);
        QAbstractItemModelTester secondTester(&secondModel);
        first.open();
        second.open();
        QVERIFY(first.fetchingRows());
        QVERIFY(second.fetchingRows());
        // Waits until the first model has more than 1000 rows, then closes the query that started
        // the reading.
        QTRY_VERIFY(firstModel.rowCount() > 1000);
        first.close();
        // The second query still receives every row after the first query closes.
        QTRY_COMPARE(secondModel.rowCount(), 30000);
        QVERIFY(!second.fetchingRows());
        // Rows 999 and 1000 lie around the point where the first query closed. Each row i must be
        // "dok(i+1).doc", with none missing or repeated.
        for (int row : {0, 999, 1000, 29999})
            QCOMPARE(secondModel.data(secondModel.index(row, 0)).toString(), QStringLiteral("dok%1.doc").arg(row + 1));
        first.open();
        // Reopened, the first query shows all 30000 rows at once.
        QCOMPARE(first.recordCount(), 30000);
    }

    // Every row keeps its own text up to the cache's limit; one byte more is refused by name, never
    // stored at a position that wraps onto another row's text.
    void textBeyondTheCacheLimitIsRefused_data()
    {
        // The rows hold 70 bytes of text: each name such as "dok1.doc" is 8 bytes and each path is
        // 6, which is 14 per row for 5 rows. "Inne\\" counts as 6 because SQLite does not treat a
        // backslash as an escape character.
        QTest::addColumn<quint64>("limit");
        QTest::addColumn<bool>("fits");
        QTest::newRow("exactly the limit") << quint64(5 * 14) << true;
        QTest::newRow("one byte over") << quint64(5 * 14 - 1) << false;
    }

    void textBeyondTheCacheLimitIsRefused()
    {
        QFETCH(quint64, limit);
        QFETCH(bool, fits);
        test::execSql(path, {QStringLiteral("create table dokumenty (nazwa text, patch text)"),
                             QStringLiteral("insert into dokumenty values ('dok1.doc', 'Umowy\\'), "
                                            "('dok2.doc', 'Kadry\\'), ('dok3.doc', 'Pisma\\'), "
                                            "('dok4.doc', 'Budow\\'), ('dok5.doc', 'Inne\\\\')")});
        Connection connection(QStringLiteral("c"));
        connection.setDatabase(path);
        connection.connect();
        Query query(QStringLiteral("addok"), connection, QStringLiteral("select * from dokumenty"),
                    Query::Mode::Direct);
        // The limit is set on the class, not on one query, so the scope guard restores the maximum
        // even when a failed check returns early.
        Query::setTextLimit(limit);
        const auto restore = qScopeGuard([] { Query::setTextLimit(std::numeric_limits<quint64>::max()); });
        if (fits) {
            query.open();
            QCOMPARE(names(query),
                     QStringList({QStringLiteral("dok1.doc"), QStringLiteral("dok2.doc"), QStringLiteral("dok3.doc"),
                                  QStringLiteral("dok4.doc"), QStringLiteral("dok5.doc")}));
            // The two backslashes of the last path come back whole, so the row's text was kept
            // complete up to the limit.
            QCOMPARE(names(query, QStringLiteral("patch")).last(), QStringLiteral("Inne\\\\"));
            return;
        }
        try {
            query.open();
            QFAIL("no error");
        } catch (const Error& error) {
            // With the limit at 69, open throws a message starting with the query's name and the
            // program's text for too much text.
            QVERIFY2(error.message().startsWith(QStringLiteral("addok: za dużo tekstu")), qPrintable(error.message()));
        }
        // The refused open leaves the query closed.
        QVERIFY(!query.isOpen());
    }

    // Another connection holds an exclusive transaction on the file, so the second connection
    // fails either at connect or at open.
    void lockedDatabaseGivesClearError()
    {
        test::execSql(path, {QStringLiteral("create table dokumenty (nazwa text, patch text)")});
        Connection holder(QStringLiteral("holder"));
        holder.setDatabase(path);
        holder.connect();
        // BEGIN EXCLUSIVE takes the write lock at once and keeps readers out until the transaction
        // ends.
        holder.exec("BEGIN EXCLUSIVE");
        Connection connection(QStringLiteral("c"));
        connection.setDatabase(path);
        Query query(QStringLiteral("addok"), connection, QStringLiteral("select * from dokumenty"),
                    Query::Mode::Direct);
        try {
            connection.connect();
            query.open();
            QFAIL("no error");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(QLatin1String("database is locked")), qPrintable(error.message()));
        }
        // A locked file leaves the query closed, not half open.
        QVERIFY(!query.isOpen());
    }
};

WERANT_TEST_MAIN(QueryTest, QCoreApplication)
#include "tst_query.moc"
