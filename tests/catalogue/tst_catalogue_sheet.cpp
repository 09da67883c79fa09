// The documents sheet on a real document database: category clicks, the name search, text size,
// collapse, the splitter and the double-click that retrieves a document.
#include "catalogue/catalogue_sheet.h"
#include "catalogue/tszukdok.h"
#include "common/error.h"
#include "data/fdb.h"
#include "retrieval/retriever.h"
#include "support/recorders.h"
#include "support/sqlite_fixture.h"
#include "support/test_main.h"
#include "widgets/db_grid.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

using namespace werant;
using namespace werant::documents;

namespace {

// The catalogue: names and folder paths chosen so that categories overlap, differ in case and
// carry Polish letters, wildcards and an apostrophe.
const QList<QPair<QVariant, QVariant>> rows = {
    {"umowa.doc", "Umowy\\"},
    {"zlecenie.doc", "Kadry\\Umowy zlecenia\\"},
    {"świadectwo A.doc", "Kadry\\ŚWIADECTWA\\"},
    {"ŚWIADECTWO b.doc", "kadry\\świadectwa\\"},
    {"O'Neil raport.doc", "Inne\\"},
    {"plan_2015.xls", "Inne\\"},
    {"plan-2015.xls", "Inne\\"},
    {"100% zwrotu.doc", "Podatki\\VAT\\"},
    {"Zaswiadczenie bez znakow.doc", "Podatki\\"},
    {"Zażółć gęślą jaźń.doc", "Podatki\\"},
    {"", "Inne\\"},
    {QVariant(), "Inne\\"},
};

// The category file each test starts from has one name per line and one leading tab per nesting
// level, which gives three top nodes and six nodes in all, as the first test checks.
const QByteArray treeFile =
    "\xEF\xBB\xBF"
    "Kadry\n\t\xC5\x9Awiadectwa\n\tUmowy\nInne\nPodatki\n\tV_T\n";

}  // namespace

// Each test gets a fresh temporary directory holding a documents database and a category file, and
// a sheet built over objects made from them; cleanup destroys them in the reverse of the order
// init builds them.
class CatalogueSheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // The documents query that the sheet filters; tests read it directly to see what the list
    // holds.
    std::unique_ptr<data::Tfdb> fdb;
    // The search window the sheet opens modally; tests answer it from a zero timer queued before
    // the opening call.
    std::unique_ptr<Tszukdok> szukdok;
    std::unique_ptr<Retriever> retriever;
    // Built last from references to the three objects above, so cleanup releases it first.
    std::unique_ptr<CatalogueSheet> sheet;
    // Indexes the sheet passes to its callback, in call order; a search adds 0, and a cancelled
    // search adds nothing.
    QList<int> shown;

    // Valid only between init and cleanup, while the directory exists.
    QString file(const QString& name) const { return dir->filePath(name); }

    // Walks every record the query holds, in query order. A null name becomes "<null>" so it stays
    // distinct from the empty name; the last two catalogue rows read as "" and "<null>".
    QStringList listed()
    {
        QStringList names;
        data::Query& addok = fdb->addok;
        for (int row = 0; row < addok.recordCount(); ++row) {
            const QVariant value = addok.value(row, addok.columnIndex(QStringLiteral("nazwa")));
            names.append(value.isNull() ? QStringLiteral("<null>") : value.toString());
        }
        return names;
    }

    // The tree's model as the sheet holds it now; a reload may change what it shows, so callers
    // ask again each time.
    QAbstractItemModel* treeModel() const { return sheet->TreeView2()->model(); }

    // Searches every level from the first top node for an exact, case-sensitive match and returns
    // the first hit, or an invalid index when nothing matches. "Umowy" therefore finds the child
    // under "Kadry", the only node with that text.
    QModelIndex node(const QString& text) const
    {
        return treeModel()
            ->match(treeModel()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive)
            .value(0);
    }

    // Invalid when nothing is selected, which is how the tests check "none selected".
    QModelIndex selectedNode() const { return sheet->TreeView2()->selectionModel()->selectedRows().value(0); }

    // Every node of the tree, depth first.
    QModelIndexList allNodes(const QModelIndex& parent = {}) const
    {
        // With the initial file this yields six indexes, each top node followed by its children.
        QModelIndexList result;
        for (int row = 0; row < treeModel()->rowCount(parent); ++row) {
            result.append(treeModel()->index(row, 0, parent));
            result.append(allNodes(result.back()));
        }
        return result;
    }

    // A click on a node inside a collapsed parent would miss, because a hidden row has no visual
    // rectangle, so the ancestors are expanded first, innermost first.
    void clickNode(const QModelIndex& index)
    {
        QVERIFY(index.isValid());
        QTreeView* view = sheet->TreeView2();
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
            view->expand(parent);
        // A real mouse click at the row's centre, so the sheet reacts as it does to a user rather
        // than through a direct call.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }

    // Answers the search window the way a user does: enters the phrase and presses "Ok".
    void answerSearch(const QString& phrase, QString* textWhenShown = nullptr)
    {
        // Queued with a zero timer so it runs inside the modal search window's own event loop; the
        // caller must open the window right after. The field's text is recorded before typing,
        // which lets a test check that the field comes up empty.
        QTimer::singleShot(0, this, [this, phrase, textWhenShown] {
            QVERIFY(szukdok->isVisible());
            if (textWhenShown)
                *textWhenShown = szukdok->Edit1()->text();
            // insert() types at the cursor without clearing anything first, so a filled field
            // would show in the result.
            szukdok->Edit1()->insert(phrase);
            // Pressing "Ok" closes the window and lets the opening call return.
            QTest::mouseClick(szukdok->AdvGlowButton2(), Qt::LeftButton);
        });
    }

private slots:
    void init()
    {
        // A new directory per test keeps each test's database and category file apart from every
        // other test's.
        dir = std::make_unique<QTemporaryDir>();
        // The sheet filters on "patch" for categories and on "nazwa" for searches.
        QStringList sql{QStringLiteral("create table dokumenty (nazwa text, patch text)")};
        // A null name is written as SQL null and any other name is quoted with its apostrophes
        // doubled, so "O'Neil raport.doc" is inserted as 'O''Neil raport.doc'. Paths are inserted
        // quoted as they stand.
        for (const auto& [nazwa, patch] : rows) {
            sql.append(
                QStringLiteral("insert into dokumenty values (%1, '%2')")
                    .arg(nazwa.isNull() ? QStringLiteral("null") : "'" + nazwa.toString().replace("'", "''") + "'",
                         patch.toString()));
        }
        test::execSql(file("trovix.db"), sql);
        QFile tree(file("tree.txt"));
        QVERIFY(tree.open(QIODevice::WriteOnly));
        tree.write(treeFile);
        tree.close();

        // Tfdb gets the directory and connectDocuments only the file name, so the database is
        // found inside the test's directory.
        fdb = std::make_unique<data::Tfdb>(dir->path());
        fdb->connectDocuments(QStringLiteral("trovix.db"));
        fdb->addok.open();
        szukdok = std::make_unique<Tszukdok>();
        // The retriever works in the same directory; the double-click test puts its local copy
        // under it.
        retriever = std::make_unique<Retriever>(
            dir->path(), [] { return QStringLiteral("Trovix ZR"); }, nullptr);
        shown.clear();
        // The callback only records indexes, so the tests can see when and how often the sheet
        // shows itself.
        sheet =
            std::make_unique<CatalogueSheet>(*fdb, *szukdok, *retriever, [this](int index) { shown.append(index); });
        // The splitter test's width of 337 is checked at this size.
        sheet->resize(1000, 600);
        // The size switch test expects its clicks to alternate 13 and 10 starting from this value.
        sheet->setTextSize(10);
        sheet->loadCategoryTree(file("tree.txt"));
        sheet->show();
        // Clicks and visual rectangles need real geometry, which exists only once the window is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
    }
    void cleanup()
    {
        // The sheet goes first because it was built from the objects reset after it; the directory
        // goes last, removing the database and category file.
        sheet.reset();
        retriever.reset();
        szukdok.reset();
        fdb.reset();
        dir.reset();
    }

    // Every row listed, three top nodes and six in all, "Świadectwa" under "Kadry", nothing
    // selected or expanded, no editing, the helper list hidden, the grid's headers, and an
    // accessible name on each named control.
    void startsUnfilteredCollapsedAndUnselected()
    {
        QCOMPARE(listed().size(), rows.size());
        QTreeView* view = sheet->TreeView2();
        QCOMPARE(treeModel()->rowCount(), 3);
        QCOMPARE(allNodes().size(), 6);
        QCOMPARE(node(QStringLiteral("Świadectwa")).parent(), node(QStringLiteral("Kadry")));
        QVERIFY(!selectedNode().isValid());
        for (const QModelIndex& index : allNodes())
            QVERIFY(!view->isExpanded(index));
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!sheet->ListBox2()->isVisible());
        QCOMPARE(sheet->DBGrid2()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Nazwa dokumentu"));
        // The second column keeps the database column's name as its header.
        QCOMPARE(sheet->DBGrid2()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("patch"));
        for (const char* name : {"TreeView2", "DBGrid2", "AdvSmoothSlider2", "AdvGlowButton7"}) {
            auto* control = sheet->findChild<QWidget*>(QString::fromUtf8(name));
            QVERIFY2(control && !control->accessibleName().isEmpty(), name);
        }
    }

    // Each click shows its rows through exactly one reset of the list's model, whatever was shown before.
    void categoryClickFiltersByFoldedPath_data()
    {
        // An empty "before" means a fresh sheet; one starting with '?' searches for the rest
        // first; any other value is clicked as a category.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("expected");
        // The category matches anywhere in the folder path with case folded: "Kadry" picks both
        // "Kadry\..." and "kadry\...", and "Umowy" also picks "Kadry\Umowy zlecenia\". In "V_T"
        // the underscore matches the 'A' of "VAT". The null and empty names stay in "Inne".
        QTest::newRow("top level lists its sub-folders too")
            << ""
            << "Kadry" << QStringList{"zlecenie.doc", "świadectwo A.doc", "ŚWIADECTWO b.doc"};
        QTest::newRow("name inside another path") << ""
                                                  << "Umowy" << QStringList{"umowa.doc", "zlecenie.doc"};
        QTest::newRow("polish capitals on both sides")
            << ""
            << "Świadectwa" << QStringList{"świadectwo A.doc", "ŚWIADECTWO b.doc"};
        QTest::newRow("underscore stands for one character") << ""
                                                             << "V_T" << QStringList{"100% zwrotu.doc"};
        QTest::newRow("rows with a null name pass too")
            << ""
            << "Inne" << QStringList{"O'Neil raport.doc", "plan_2015.xls", "plan-2015.xls", "", "<null>"};
        QTest::newRow("after another category") << "Inne"
                                                << "Umowy" << QStringList{"umowa.doc", "zlecenie.doc"};
        QTest::newRow("the same category again") << "Umowy"
                                                 << "Umowy" << QStringList{"umowa.doc", "zlecenie.doc"};
        QTest::newRow("after a search") << "?plan"
                                        << "V_T" << QStringList{"100% zwrotu.doc"};
    }
    // The spies attach after the "before" step, so they count only the resets caused by the
    // category click.
    void categoryClickFiltersByFoldedPath()
    {
        QFETCH(QString, before);
        QFETCH(QString, category);
        QFETCH(QStringList, expected);
        if (before.startsWith(QLatin1Char('?'))) {
            // Queued before the opening call, which returns once the answer presses "Ok".
            answerSearch(before.mid(1));
            sheet->AdvToolBarButton12Click();
        } else if (!before.isEmpty()) {
            clickNode(node(before));
        }
        QAbstractItemModel* model = sheet->DBGrid2()->model();
        QSignalSpy aboutToReset(model, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        clickNode(node(category));
        QCOMPARE(aboutToReset.count(), 1);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(selectedNode(), node(category));
        QCOMPARE(listed(), expected);
        // The grid's row count must match the query's, so the view and the data agree after the
        // reset.
        QCOMPARE(model->rowCount(), expected.size());
    }

    // Moving through the tree with the keys filters as a click does, once the keys rest: a held arrow key
    // passes categories without filtering at each.
    void keyboardFiltersOnceTheKeysRest()
    {
        // Kadry stays collapsed, so the two Down keys below pass "Inne" and land on "Podatki".
        clickNode(node(QStringLiteral("Kadry")));
        const QStringList kadry = listed();
        int filters = 0;
        // Connected after the first click, so it counts only filters the keys cause.
        connect(&fdb->addok, &data::Query::reset, this, [&filters] { ++filters; });
        QTest::keyClick(sheet->TreeView2(), Qt::Key_Down);
        QTest::keyClick(sheet->TreeView2(), Qt::Key_Down);
        QCOMPARE(sheet->TreeView2()->currentIndex(), node(QStringLiteral("Podatki")));
        // Checked at once, before the pause ends: the list still shows Kadry.
        QCOMPARE(listed(), kadry);
        // QTRY waits until the pause has passed; the filter then runs once, for where the keys
        // stopped.
        QTRY_COMPARE(listed(),
                     (QStringList{"100% zwrotu.doc", "Zaswiadczenie bez znakow.doc", "Zażółć gęślą jaźń.doc"}));
        QCOMPARE(filters, 1);
        QCOMPARE(selectedNode(), node(QStringLiteral("Podatki")));
        QCOMPARE(sheet->filterInWords(), QStringLiteral("Kategoria: Podatki"));

        // A key that moves nothing (Up at the first category) filters nothing.
        QTest::keyClick(sheet->TreeView2(), Qt::Key_Home);
        // Home moves from "Podatki" to "Kadry", which is a move, so one more filter follows the
        // pause.
        QTRY_COMPARE(filters, 2);
        QTest::keyClick(sheet->TreeView2(), Qt::Key_Up);
        // Twice the pause leaves any pending filter time to run, so a count still at 2 shows none
        // was pending.
        QTest::qWait(CatalogueSheet::treeKeyPause * 2);
        QCOMPARE(filters, 2);
    }

    // A click while the keys' pause runs filters at once, and the pause ends with it.
    void clickDuringTheKeysPauseFiltersOnce()
    {
        // The current node is set without a click, so nothing is filtered before the key.
        int filters = 0;
        connect(&fdb->addok, &data::Query::reset, this, [&filters] { ++filters; });
        sheet->TreeView2()->setCurrentIndex(node(QStringLiteral("Kadry")));
        // Down moves to "Inne" and starts the pause; the click below must cancel it, or "Inne"
        // would be filtered after it.
        QTest::keyClick(sheet->TreeView2(), Qt::Key_Down);
        clickNode(node(QStringLiteral("Podatki")));
        QTest::qWait(CatalogueSheet::treeKeyPause * 2);
        QCOMPARE(filters, 1);
        QCOMPARE(sheet->filterInWords(), QStringLiteral("Kategoria: Podatki"));
    }

    // The keyboard and a double-click open and close nodes; the list follows only the clicked node.
    void nodesOpenByKeyboardAndDoubleClick()
    {
        // The filter before the keys is Kadry's; the keys move within the tree, and only the later
        // click changes the list.
        QTreeView* view = sheet->TreeView2();
        const QModelIndex kadry = node(QStringLiteral("Kadry"));
        clickNode(kadry);
        const QStringList filtered = listed();
        // Right expands Kadry, so the two Down keys visit "Świadectwa" and then "Umowy".
        QTest::keyClick(view, Qt::Key_Right);
        QVERIFY(view->isExpanded(kadry));
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex(), node(QStringLiteral("Umowy")));
        // Read before the keys' pause ends, so the list still shows Kadry.
        QCOMPARE(listed(), filtered);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->currentIndex()).center());
        QCOMPARE(listed(), (QStringList{"umowa.doc", "zlecenie.doc"}));
        // The first Left moves from the child to its parent, the second collapses the parent.
        QTest::keyClick(view, Qt::Key_Left);
        QCOMPARE(view->currentIndex(), kadry);
        QTest::keyClick(view, Qt::Key_Left);
        QVERIFY(!view->isExpanded(kadry));

        const QModelIndex podatki = node(QStringLiteral("Podatki"));
        // Both clicks use one point, so the single click filters "Podatki" and the double click
        // expands that same node.
        const QPoint centre = view->visualRect(podatki).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
        QVERIFY(view->isExpanded(podatki));
        QCOMPARE(selectedNode(), podatki);
        QCOMPARE(listed(), (QStringList{"100% zwrotu.doc", "Zaswiadczenie bez znakow.doc", "Zażółć gęślą jaźń.doc"}));
    }

    // A new file replaces every node: all collapsed, none selected, and the active filter stays. A
    // click in a tree without nodes changes nothing.
    void reloadStartsCollapsedAndUnselected_data()
    {
        // The expected count is every node the new file yields: Kadry, Umowy, Stare and Inne give
        // 4; an empty file gives 0.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("nodes");
        QTest::newRow("new categories") << QByteArray("Kadry\n\tUmowy\n\t\tStare\nInne\n") << 4;
        QTest::newRow("empty file") << QByteArray() << 0;
    }
    void reloadStartsCollapsedAndUnselected()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, nodes);
        // The filter comes from a node the new files no longer hold, yet the list must keep it.
        clickNode(node(QStringLiteral("Świadectwa")));
        const QStringList filtered = listed();
        QFile tree(file("tree.txt"));
        QVERIFY(tree.open(QIODevice::WriteOnly));
        tree.write(content);
        tree.close();
        sheet->loadCategoryTree(file("tree.txt"));
        QTreeView* view = sheet->TreeView2();
        QCOMPARE(allNodes().size(), nodes);
        QVERIFY(!selectedNode().isValid());
        for (const QModelIndex& index : allNodes())
            QVERIFY(!view->isExpanded(index));
        QCOMPARE(listed(), filtered);
        // A point near the bottom left of the viewport lies below the visible rows in both cases,
        // so the click hits no node.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, view->viewport()->height() - 5));
        QVERIFY(!selectedNode().isValid());
        QCOMPARE(listed(), filtered);
    }

    // The expected lists follow the table's order. In the search "_" stands for one character and
    // "%" for any run, the space too, while an apostrophe is matched as written. The empty phrase
    // lists the empty name but not the null one.
    void searchFiltersNamesAndShowsSheet_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("case and polish letters folded")
            << "ŚwiaDECTWO" << QStringList{"świadectwo A.doc", "ŚWIADECTWO b.doc"};
        QTest::newRow("apostrophe is a letter") << "o'neil" << QStringList{"O'Neil raport.doc"};
        QTest::newRow("underscore is any character") << "plan_" << QStringList{"plan_2015.xls", "plan-2015.xls"};
        QTest::newRow("percent is any run") << "100%zwrotu" << QStringList{"100% zwrotu.doc"};
        QTest::newRow("empty phrase: every named row, the empty name too")
            << ""
            << QStringList{"umowa.doc",
                           "zlecenie.doc",
                           "świadectwo A.doc",
                           "ŚWIADECTWO b.doc",
                           "O'Neil raport.doc",
                           "plan_2015.xls",
                           "plan-2015.xls",
                           "100% zwrotu.doc",
                           "Zaswiadczenie bez znakow.doc",
                           "Zażółć gęślą jaźń.doc",
                           ""};
        // A phrase typed without Polish marks forgives them; one with any mark asks for exactly that.
        const QStringList swiad{"świadectwo A.doc", "ŚWIADECTWO b.doc", "Zaswiadczenie bez znakow.doc"};
        // A phrase with no marked letter also matches "Zaswiadczenie", written without marks, and
        // matches marked names by their plain letters.
        QTest::newRow("plain letters find the marked ones too") << "swiad" << swiad;
        QTest::newRow("plain letters in any case") << "SwIaD" << swiad;
        // One marked letter makes the search match marks exactly, so "Zaswiadczenie" drops out.
        QTest::newRow("a marked letter matches only itself")
            << "świad" << QStringList{"świadectwo A.doc", "ŚWIADECTWO b.doc"};
        QTest::newRow("every plain letter") << "zazolc gesla jazn" << QStringList{"Zażółć gęślą jaźń.doc"};
        QTest::newRow("marked letters in capitals") << "ZAŻÓŁĆ" << QStringList{"Zażółć gęślą jaźń.doc"};
        // "wo a" appears only in the first name; "ŚWIADECTWO b" has "wo b".
        QTest::newRow("marked and plain letters together ask for the marks")
            << "Świadectwo a" << QStringList{"świadectwo A.doc"};
        // "sw_a" meets "swia" in "Zaswiadczenie" and "%" spans up to "bez".
        QTest::newRow("underscore and percent keep their meaning")
            << "sw_a%bez" << QStringList{"Zaswiadczenie bez znakow.doc"};
        QTest::newRow("apostrophe without marks") << "o'neil r" << QStringList{"O'Neil raport.doc"};
    }
    void searchFiltersNamesAndShowsSheet()
    {
        QFETCH(QString, phrase);
        QFETCH(QStringList, expected);
        test::MessageRecorder messages;
        // A category filter and a stale phrase come first, so the test shows the search replaces
        // the first and clears the second on opening.
        clickNode(node(QStringLiteral("Umowy")));
        szukdok->Edit1()->setText(QStringLiteral("poprzednia fraza"));
        QString textWhenShown = QStringLiteral("<not shown>");
        answerSearch(phrase, &textWhenShown);
        sheet->AdvToolBarButton12Click();
        QCOMPARE(textWhenShown, QString());
        // The whole table is searched, not just the Umowy category, yet the node stays selected.
        QCOMPARE(listed(), expected);
        // The sheet shows itself once, at index 0, after the search.
        QCOMPARE(shown, QList<int>{0});
        QVERIFY(messages.messages.isEmpty());
        QCOMPARE(selectedNode(), node(QStringLiteral("Umowy")));
    }

    void searchWithoutMatchSaysSo()
    {
        // Records messages instead of showing them, so the "nothing found" text can be compared.
        test::MessageRecorder messages;
        answerSearch(QStringLiteral("nie ma takiego"));
        sheet->AdvToolBarButton12Click();
        QVERIFY(listed().isEmpty());
        QCOMPARE(messages.messages, QStringList{"nie znalazłem żadnego dokumentu"});
        // The sheet still shows itself even when nothing matched.
        QCOMPARE(shown, QList<int>{0});
    }

    // Typing goes where the keyboard focus is: the phrase field, at the first opening and every later one,
    // wherever the focus was when the window last closed.
    void searchFieldHasTheFocusAtEveryOpening()
    {
        // Each opening types into whatever widget holds the focus, so a wrong focus would send the
        // phrase elsewhere and fail the search.
        test::MessageRecorder messages;
        QWidget* focusedFirst = nullptr;
        QTimer::singleShot(0, this, [&] {
            QVERIFY(QTest::qWaitForWindowActive(szukdok.get()));
            focusedFirst = QApplication::focusWidget();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("umowa"));
            // The window closes with the focus on "Ok".
            szukdok->AdvGlowButton2()->setFocus();
            // Space on the focused "Ok" closes the first search with the focus left on the button.
            QTest::keyClick(szukdok->AdvGlowButton2(), Qt::Key_Space);
        });
        sheet->AdvToolBarButton12Click();
        QCOMPARE(focusedFirst, szukdok->Edit1());
        QCOMPARE(listed(), QStringList{"umowa.doc"});

        QWidget* focusedLater = nullptr;
        QTimer::singleShot(0, this, [&] {
            QVERIFY(QTest::qWaitForWindowActive(szukdok.get()));
            focusedLater = QApplication::focusWidget();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("plan"));
            // Return in the field acts as "Ok".
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        sheet->AdvToolBarButton12Click();
        QCOMPARE(focusedLater, szukdok->Edit1());
        QCOMPARE(listed(), (QStringList{"plan_2015.xls", "plan-2015.xls"}));
        QVERIFY(messages.messages.isEmpty());
    }

    void filteringShowsTheBusyPointerAndAlwaysRestoresIt()
    {
        QList<int> pointerWhileFiltering;
        // Records the override pointer at each query reset, or -1 when there is none.
        connect(&fdb->addok, &data::Query::reset, this, [&] {
            const QCursor* pointer = QGuiApplication::overrideCursor();
            pointerWhileFiltering.append(pointer ? pointer->shape() : -1);
        });
        clickNode(node(QStringLiteral("Umowy")));
        // Exactly one reset ran, under the wait pointer, and no override was left afterwards.
        QCOMPARE(pointerWhileFiltering, QList<int>{Qt::WaitCursor});
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

        // A table without the folder column: the filter fails, and the pointer is the user's again.
        fdb->addok.setFiltered(false);
        fdb->addok.close();
        fdb->adConnection1.close();
        test::execSql(file("trovix.db"), {QStringLiteral("alter table dokumenty drop column patch")});
        fdb->connectDocuments(QStringLiteral("trovix.db"));
        fdb->addok.open();
        // Umowy is still selected, so the click filters on the missing column and throws; the
        // pointer must be restored anyway.
        QVERIFY_THROWS_EXCEPTION(Error, sheet->TreeView2Click());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void searchWindowLooks()
    {
        // The window's title, the "Ok" text with its Alt key mnemonic, no close button, and a
        // single tab with its label.
        QCOMPARE(szukdok->windowTitle(), QStringLiteral("Szukaj"));
        // "Ok", pressed with Alt+O too.
        QCOMPARE(szukdok->AdvGlowButton2()->text(), QStringLiteral("&Ok"));
        QVERIFY(!(szukdok->windowFlags() & Qt::WindowCloseButtonHint));
        auto* tabs = szukdok->findChild<QTabWidget*>();
        QCOMPARE(tabs->count(), 1);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Wyszukiwarka dokumentów"));
    }

    void switchAlternatesTextSizeOfTreeAndList()
    {
        // The size switch is a button; each click flips the tree and list together between 13 and
        // 10 points, starting from the 10 set in init.
        auto* slider = sheet->findChild<QAbstractButton*>(QStringLiteral("AdvSmoothSlider2"));
        QList<int> sizes;
        for (int click = 0; click < 3; ++click) {
            QTest::mouseClick(slider, Qt::LeftButton);
            QCOMPARE(sheet->DBGrid2()->textSize(), sheet->TreeView2()->font().pointSize());
            sizes.append(sheet->TreeView2()->font().pointSize());
        }
        QCOMPARE(sizes, (QList<int>{13, 10, 13}));
    }

    void collapseKeepsSelectionAndFilter()
    {
        // The filter and selection are set on a child node, so collapsing hides the selected row.
        clickNode(node(QStringLiteral("Świadectwa")));
        const QStringList filtered = listed();
        QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("AdvGlowButton7")), Qt::LeftButton);
        QVERIFY(!sheet->TreeView2()->isExpanded(node(QStringLiteral("Kadry"))));
        QCOMPARE(selectedNode(), node(QStringLiteral("Świadectwa")));
        QCOMPARE(listed(), filtered);
    }

    void splitterResizesOnlyTheTree()
    {
        // No splitter exists until addSplitter is called; the tree's panel starts 337 wide.
        QVERIFY(!sheet->findChild<QSplitter*>());
        QWidget* panel = sheet->TreeView2()->parentWidget();
        QCOMPARE(panel->width(), 337);
        sheet->addSplitter();
        QSplitter* splitter = sheet->splitter();
        QVERIFY(splitter);
        // Lets the new layout settle before its sizes are read.
        QTest::qWait(20);
        QCOMPARE(splitter->sizes().value(0), 337);
        // The list takes what remains after the tree's 450 and the handle.
        splitter->setSizes({450, splitter->width() - 450 - splitter->handleWidth()});
        QCOMPARE(panel->width(), 450);
        // A wider sheet gives the room to the list; the tree keeps its width.
        sheet->resize(1200, 600);
        QTest::qWait(20);
        QCOMPARE(panel->width(), 450);
    }

    void levelJumpKeepsNodesReadBeforeIt()
    {
        QFile tree(file("tree.txt"));
        QVERIFY(tree.open(QIODevice::WriteOnly));
        // "B" has three tabs after "A" with one, skipping a level, so loading must stop with an
        // error.
        tree.write("Nowe\n\tA\n\t\t\tB\nC\n");
        tree.close();
        try {
            sheet->loadCategoryTree(file("tree.txt"));
            QFAIL("no error");
        } catch (const Error& error) {
            // The message must name the depth found, in parentheses, and the node's name in Polish
            // quotation marks.
            QVERIFY2(error.message().contains(QStringLiteral("(3)")) && error.message().contains(QStringLiteral("„B”")),
                     qPrintable(error.message()));
        }
        // Nodes read before the bad line remain, and "C" after it is never read: one top node and
        // two in all.
        QCOMPARE(treeModel()->rowCount(), 1);
        QCOMPARE(treeModel()->index(0, 0).data().toString(), QStringLiteral("Nowe"));
        QCOMPARE(treeModel()->index(0, 0, treeModel()->index(0, 0)).data().toString(), QStringLiteral("A"));
        QCOMPARE(allNodes().size(), 2);
    }

    void doubleClickOpensLocalCopyOfCurrentRow()
    {
        // Records the files the sheet asks to open instead of opening them.
        test::ShellRecorder shell;
        // Row 1 is "zlecenie.doc" in "Kadry\Umowy zlecenia\"; the local copy lies under "Pobrane"
        // along that folder path with its backslashes as directory separators.
        const QString copy = file("Pobrane/Kadry/Umowy zlecenia/zlecenie.doc");
        QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
        QFile local(copy);
        QVERIFY(local.open(QIODevice::WriteOnly));
        local.close();

        widgets::DbGrid* grid = sheet->DBGrid2();
        // The centre of the name cell in row 1.
        const QRect cell = grid->visualRect(grid->model()->index(1, 0));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(fdb->addok.currentRow(), 1);
        QCOMPARE(shell.opened, QList<QUrl>{QUrl::fromLocalFile(copy)});
        // Enter on the highlighted row does what the double-click does.
        QTest::keyClick(grid, Qt::Key_Up);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(shell.opened, (QList<QUrl>{QUrl::fromLocalFile(copy), QUrl::fromLocalFile(copy)}));
        // The keypad's Enter opens it a third time.
        QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(shell.opened.size(), 3);
    }

    // Home and End go to the first and last document, Tab leaves the list.
    void listKeysMoveByRowsAndTabLeaves()
    {
        widgets::DbGrid* grid = sheet->DBGrid2();
        grid->setFocus();
        // Down then Right moves the current cell before End, so End is tested from a row other
        // than the first.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_End);
        // End reaches the last of all rows, since nothing is filtered.
        QCOMPARE(fdb->addok.currentRow(), int(rows.size()) - 1);
        QTest::keyClick(grid, Qt::Key_Home);
        QCOMPARE(fdb->addok.currentRow(), 0);
        QTest::keyClick(grid, Qt::Key_PageDown);
        QVERIFY(fdb->addok.currentRow() > 0);
        QTest::keyClick(grid, Qt::Key_PageUp);
        QCOMPARE(fdb->addok.currentRow(), 0);
        // Tab must move the focus away from the grid without changing the current row.
        QTest::keyClick(grid, Qt::Key_Tab);
        QVERIFY(!grid->hasFocus());
        QCOMPARE(fdb->addok.currentRow(), 0);
    }

    // Esc in the list shows every document again, after a search that found nothing too.
    void escapeInTheListClearsTheFilter()
    {
        test::MessageRecorder messages;
        answerSearch(QStringLiteral("nie ma takiego"));
        sheet->AdvToolBarButton12Click();
        QVERIFY(listed().isEmpty());
        // The empty result still carries its filter, described in words as the name search.
        QCOMPARE(sheet->filterInWords(), QStringLiteral("Nazwa zawiera: nie ma takiego"));
        // Esc in the list drops the filter entirely: every row returns and the filter's
        // description is empty.
        QTest::keyClick(sheet->DBGrid2(), Qt::Key_Escape);
        QCOMPARE(listed().size(), rows.size());
        QVERIFY(!fdb->addok.filtered());
        QCOMPARE(sheet->filterInWords(), QString());
    }

    // Esc closes the search window without searching: the list and the sheet stay as they were.
    void escapeInTheSearchWindowSearchesNothing()
    {
        test::MessageRecorder messages;
        clickNode(node(QStringLiteral("Umowy")));
        const QStringList umowy = listed();
        // Esc comes after typing, so the typed phrase must not be searched for.
        QTimer::singleShot(0, this, [this] {
            QVERIFY(QTest::qWaitForWindowActive(szukdok.get()));
            QTest::keyClicks(szukdok->Edit1(), QStringLiteral("plan"));
            QTest::keyClick(szukdok->Edit1(), Qt::Key_Escape);
        });
        sheet->AdvToolBarButton12Click();
        QVERIFY(!szukdok->isVisible());
        QCOMPARE(listed(), umowy);
        // No entry in "shown" means the sheet did not show itself.
        QCOMPARE(shown, QList<int>());
        QCOMPARE(sheet->filterInWords(), QStringLiteral("Kategoria: Umowy"));
        QVERIFY(messages.messages.isEmpty());
    }
};

WERANT_TEST_MAIN(CatalogueSheetTest, QApplication)
#include "tst_catalogue_sheet.moc"
