// The downloads browser on a real program folder: tree, file list, clicks, names that are not valid
// text, and the missing or unreadable folder.
#include "common/error.h"
#include "downloads/downloads_sheet.h"
#include "reliability/fault_tools.h"
#include "support/recorders.h"
#include "support/test_main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace werant;
using namespace werant::documents;

// Each test gets a fresh temporary program folder from init, with Pobrane below it as the
// downloads folder, and a shown sheet whose callback appends every number it is given to shown.
class DownloadsSheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> program;
    std::unique_ptr<DownloadsSheet> sheet;
    // The numbers the sheet passed to its callback, in order: the tests expect one 6 for each
    // AdvToolBarButton14Click that succeeds and nothing for one that throws.
    QList<int> shown;

    // With no argument this is the downloads folder itself; otherwise it is a path below it, so
    // downloads("Kadry") gives <program>/Pobrane/Kadry.
    QString downloads(const QString& below = {}) const
    {
        return program->filePath(below.isEmpty() ? QStringLiteral("Pobrane") : QStringLiteral("Pobrane/") + below);
    }

    // The downloads folder is always made, even for make({}), and then every folder with its
    // parents. Files are made empty and are closed when each QFile goes out of scope, but their
    // parent folders are not made, so "Kadry/umowa.doc" needs "Kadry" or a folder below it in the
    // folders list.
    void make(const QStringList& folders, const QStringList& files = {})
    {
        QVERIFY(QDir().mkpath(downloads()));
        for (const QString& folder : folders)
            QVERIFY(QDir().mkpath(downloads(folder)));
        for (const QString& file : files) {
            QFile out(downloads(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
        }
    }

    // The controls are found by object name, so a renamed control makes these return null and the
    // test fails on first use.
    QTreeWidget* tree() const { return sheet->findChild<QTreeWidget*>(QStringLiteral("TreeView1")); }
    QListWidget* fileList() const { return sheet->findChild<QListWidget*>(QStringLiteral("FileListBoxEx2")); }

    // This keeps the list's own row order, so comparing against it also checks how the sheet
    // orders its files, for example "Arkusz ą.doc" before "Zestawienie.xls".
    QStringList files() const
    {
        QStringList names;
        for (int row = 0; row < fileList()->count(); ++row)
            names.append(fileList()->item(row)->text());
        return names;
    }

    // The names are sorted so that comparisons do not depend on the order in which the sheet
    // inserts children; topLevelTexts does the same for top-level items.
    static QStringList childTexts(const QTreeWidgetItem* item)
    {
        QStringList texts;
        for (int i = 0; i < item->childCount(); ++i)
            texts.append(item->child(i)->text(0));
        texts.sort();
        return texts;
    }

    QStringList topLevelTexts() const
    {
        QStringList texts;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            texts.append(tree()->topLevelItem(i)->text(0));
        texts.sort();
        return texts;
    }

    // The node at "a/b/c", or null.
    QTreeWidgetItem* node(const QString& path) const
    {
        QTreeWidgetItem* found = nullptr;
        for (const QString& name : path.split(QLatin1Char('/'))) {
            // While found is still null, the first path segment is looked up among the top-level
            // items; each later segment is looked up among the children of the node found so far.
            const int count = found ? found->childCount() : tree()->topLevelItemCount();
            QTreeWidgetItem* next = nullptr;
            // The first child with a matching text wins, so "e-deklaracje/PIT" finds the top-level
            // e-deklaracje and then its child PIT.
            for (int i = 0; i < count && next == nullptr; ++i) {
                QTreeWidgetItem* candidate = found ? found->child(i) : tree()->topLevelItem(i);
                if (candidate->text(0) == name)
                    next = candidate;
            }
            // Any segment with no match ends the search, so a path whose parent exists but whose
            // last part does not still gives null.
            if (next == nullptr)
                return nullptr;
            found = next;
        }
        return found;
    }

    void clickNode(const QString& path)
    {
        QTreeWidgetItem* item = node(path);
        QVERIFY2(item != nullptr, qPrintable(path));
        // Scrolling comes first because visualItemRect of an item outside the viewport lies
        // outside it, and a click at its centre would hit nothing.
        tree()->scrollToItem(item);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(item).center());
    }

private slots:
    // The window is shown and waited for until exposed, so that clicks at visual rectangles reach
    // items; shown is cleared before the sheet exists so that only this test's calls are counted.
    void init()
    {
        program = std::make_unique<QTemporaryDir>();
        shown.clear();
        sheet = std::make_unique<DownloadsSheet>(program->path(), [this](int number) { shown.append(number); });
        sheet->resize(800, 600);
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
    }

    // Only the sheet is dropped here; the temporary program folder is replaced, and so removed, by
    // the next init.
    void cleanup() { sheet.reset(); }

    // Button5 must exist but stay hidden; other tests still trigger it through click() or
    // Button5Click.
    void controlsAreNamedForUsersAndTests()
    {
        QCOMPARE(tree()->accessibleName(), QStringLiteral("Foldery"));
        QCOMPARE(fileList()->accessibleName(), QStringLiteral("Pliki"));
        auto* button = sheet->findChild<QPushButton*>(QStringLiteral("Button5"));
        QVERIFY(button != nullptr);
        QVERIFY(!button->isVisible());
    }

    void emptyDownloadsFolderGivesEmptyTreeAndList()
    {
        make({});

        sheet->AdvToolBarButton14Click();

        QCOMPARE(tree()->topLevelItemCount(), 0);
        QCOMPARE(fileList()->count(), 0);
        QCOMPARE(shown, QList<int>{6});
    }

    // Dot-named folders and files (.git, .ukryty) are left out, the list holds only files that lie
    // directly in Pobrane, and the first file must carry an icon.
    void mojeDokumentyShowsTheTreeAndTheFilesDirectlyInDownloads()
    {
        make({"e-deklaracje/CIT", "e-deklaracje/PIT", "e-deklaracje/VAT", "Kadry/Umowy", ".git/objects/ab"},
             {"Zestawienie.xls", "Arkusz ą.doc", ".ukryty", "Kadry/umowa.doc"});

        sheet->AdvToolBarButton14Click();

        QCOMPARE(topLevelTexts(), (QStringList{"Kadry", "e-deklaracje"}));
        QCOMPARE(childTexts(node("e-deklaracje")), (QStringList{"CIT", "PIT", "VAT"}));
        QCOMPARE(childTexts(node("Kadry")), QStringList{"Umowy"});
        QCOMPARE(files(), (QStringList{"Arkusz ą.doc", "Zestawienie.xls"}));
        QVERIFY(!fileList()->item(0)->icon().isNull());
        QCOMPARE(shown, QList<int>{6});
    }

    void folderClickShowsItsFilesOnly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("expected");

        // PIT also has the sub-folder 2014, which must not appear among its files.
        QTest::newRow("declaration kind") << "e-deklaracje/PIT" << QStringList{"pit-11.pdf", "pit-37.pdf"};
        QTest::newRow("top-level folder") << "Kadry" << QStringList{"umowa.doc"};
        // A folder that has only sub-folders gives an empty list, not its children's files.
        QTest::newRow("sub-folders but no files") << "e-deklaracje" << QStringList{};
        QTest::newRow("Polish name") << "Kadry/Świadectwa pracy" << QStringList{"świadectwo.odt"};
    }

    void folderClickShowsItsFilesOnly()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, expected);
        make({"e-deklaracje/PIT/2014", "e-deklaracje/CIT", "Kadry/Świadectwa pracy"},
             {"Zestawienie.xls", "e-deklaracje/PIT/pit-37.pdf", "e-deklaracje/PIT/pit-11.pdf",
              "e-deklaracje/CIT/cit-8.pdf", "Kadry/umowa.doc", "Kadry/Świadectwa pracy/świadectwo.odt"});
        sheet->AdvToolBarButton14Click();

        clickNode(path);

        QCOMPARE(files(), expected);
        // fileListFolder follows the clicked folder; it is compared through QDir so that the
        // path's exact spelling does not matter.
        QCOMPARE(QDir(sheet->fileListFolder()), QDir(downloads(path)));
    }

    void folderRemovedAfterTheTreeWasBuiltLeavesTheListAsItWas()
    {
        make({"Kadry/Umowy", "BHP"}, {"Kadry/umowa.doc"});
        sheet->AdvToolBarButton14Click();
        clickNode("Kadry");
        // The node for BHP stays in the tree after its folder is gone, so the click below reaches
        // a folder that no longer exists.
        QVERIFY(QDir(downloads("BHP")).removeRecursively());

        clickNode("BHP");

        // The list and fileListFolder keep what the earlier click on Kadry showed.
        QCOMPARE(files(), QStringList{"umowa.doc"});
        QCOMPARE(QDir(sheet->fileListFolder()), QDir(downloads("Kadry")));
    }

    // Before the first download there is nothing fetched to show, and nothing wrong either.
    void missingDownloadsFolderShowsNothingFetchedYet()
    {
        make({"Kadry"}, {"Kadry/umowa.doc"});
        sheet->AdvToolBarButton14Click();
        clickNode("Kadry");
        // The whole downloads folder is deleted after a folder had been shown, so the rebuild must
        // also clear the file list and point it back at Pobrane.
        QVERIFY(QDir(downloads()).removeRecursively());

        sheet->AdvToolBarButton14Click();

        QCOMPARE(tree()->topLevelItemCount(), 0);
        QCOMPARE(fileList()->count(), 0);
        QCOMPARE(QDir(sheet->fileListFolder()), QDir(downloads()));
        // The callback is still called on this second build, as on the first.
        QCOMPARE(shown, (QList<int>{6, 6}));
        // The sheet must not create the missing folder.
        QVERIFY(!QFileInfo::exists(downloads()));
    }

    // Anything else at the downloads folder's name is named, and the sheet stays as it was.
    void somethingElseAtTheDownloadsFolderIsAnErrorThatChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");  // follows the folder's name; %1 is the link's target
        // Each reason is appended directly to the native path of Pobrane in the expected message.
        QTest::newRow("a file") << "file"
                                << " nie jest folderem";
        QTest::newRow("a link to a folder") << "link"
                                            << " jest dowiązaniem do %1, a nie zwykłym folderem";
        // Here the target Archiwum is never created; only the "link" row makes it, with the
        // sub-folder Inne.
        QTest::newRow("a link leading nowhere") << "dangling link"
                                                << " jest dowiązaniem do %1, a nie zwykłym folderem";
    }
    void somethingElseAtTheDownloadsFolderIsAnErrorThatChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        make({"Kadry"}, {"Kadry/umowa.doc"});
        sheet->AdvToolBarButton14Click();
        clickNode("Kadry");
        QVERIFY(QDir(downloads()).removeRecursively());
        const QString elsewhere = program->filePath("Archiwum");
        if (kind == "file") {
            QFile file(downloads());
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            if (kind == "link")
                QVERIFY(QDir().mkpath(elsewhere + "/Inne"));
            // This makes a symbolic link named Pobrane that points at Archiwum.
            QVERIFY(QFile::link(elsewhere, downloads()));
        }

        // The Error must propagate out of the click; if the call returns normally, QFAIL ends the
        // test.
        try {
            sheet->AdvToolBarButton14Click();
            QFAIL("no error for what stands at the downloads folder");
        } catch (const Error& error) {
            // For a link, %1 becomes the native path of Archiwum, so the message must contain
            // "<program>/Pobrane jest dowiązaniem do <program>/Archiwum, a nie zwykłym folderem".
            const QString named =
                QDir::toNativeSeparators(downloads()) + reason.arg(QDir::toNativeSeparators(elsewhere));
            QVERIFY2(error.message().contains(named), qPrintable(error.message()));
        }

        // The tree, the list and the callback all stay as they were after the first build.
        QCOMPARE(topLevelTexts(), QStringList{"Kadry"});
        QCOMPARE(files(), QStringList{"umowa.doc"});
        QCOMPARE(shown, QList<int>{6});
    }

    // The pass runs under the busy pointer with the tree's drawing held back, and both end with it.
    void treeIsBuiltInOnePassUnderTheBusyPointer()
    {
        make({"a/b/c", "d", "e/f"});
        QList<bool> drawing;
        QList<bool> busy;
        // Each rowsInserted records whether the tree was drawing and whether the override cursor
        // was the wait cursor at that moment.
        connect(tree()->model(), &QAbstractItemModel::rowsInserted, this, [&] {
            drawing.append(tree()->updatesEnabled());
            busy.append(QApplication::overrideCursor() != nullptr &&
                        QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        });

        // This build is started by Button5, not by AdvToolBarButton14Click.
        sheet->findChild<QPushButton*>(QStringLiteral("Button5"))->click();

        // One recorded signal for three top-level folders and their sub-folders means the whole
        // tree reached the model in a single insertion.
        QCOMPARE(drawing, QList<bool>{false});
        QCOMPARE(busy, QList<bool>{true});
        // Both drawing and the cursor must be restored once the pass ends.
        QVERIFY(tree()->updatesEnabled());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(topLevelTexts(), (QStringList{"a", "d", "e"}));
    }

    void rebuildShowsWhatWasFetchedSince()
    {
        make({"Kadry"});
        sheet->AdvToolBarButton14Click();
        make({"Kadry/Nowe", "BHP"}, {"nowy.pdf"});
        // The tree does not follow the disk on its own; it changes only after the next click.
        QCOMPARE(topLevelTexts(), QStringList{"Kadry"});

        sheet->AdvToolBarButton14Click();

        QCOMPARE(topLevelTexts(), (QStringList{"BHP", "Kadry"}));
        QCOMPARE(childTexts(node("Kadry")), QStringList{"Nowe"});
        // The rebuild also refreshes the list of files in Pobrane itself.
        QCOMPARE(files(), QStringList{"nowy.pdf"});
    }

    void doubleClickOpensTheFileWithTheShell()
    {
        make({"e-deklaracje/VAT"}, {"e-deklaracje/VAT/vat-7.pdf", "e-deklaracje/VAT/vat-ue.pdf"});
        test::ShellRecorder shell;
        sheet->AdvToolBarButton14Click();
        clickNode("e-deklaracje/VAT");
        QListWidgetItem* item = fileList()->findItems(QStringLiteral("vat-ue.pdf"), Qt::MatchExactly).value(0);
        QVERIFY(item != nullptr);
        const QPoint where = fileList()->visualItemRect(item).center();

        // A single click first, as a user makes, and then the double click on the same spot.
        QTest::mouseClick(fileList()->viewport(), Qt::LeftButton, {}, where);
        QTest::mouseDClick(fileList()->viewport(), Qt::LeftButton, {}, where);

        QCOMPARE(shell.opened, QList<QUrl>{QUrl::fromLocalFile(downloads("e-deklaracje/VAT/vat-ue.pdf"))});
        // The file is handed to the shell to open; no program is started directly.
        QVERIFY(shell.started.isEmpty());
    }

    // Names the file system gave as bytes that are not valid text (here, Windows-1250 and stray bytes):
    // listed, shown with U+FFFD, and opened by their own bytes.
    void namesThatAreNotValidTextAreListedAndReachable_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("valid UTF-8") << QByteArray("Świadectwa") << QByteArray("umowa ą.doc");
        QTest::newRow("file name in Windows-1250") << QByteArray("Kadry") << QByteArray("umowa \xB9.doc");
        QTest::newRow("folder name in Windows-1250") << QByteArray("\x8Cwiadectwa") << QByteArray("umowa.doc");
        QTest::newRow("stray bytes in both") << QByteArray("\xFF\xFE") << QByteArray("\xC3(.pdf");
    }
    void namesThatAreNotValidTextAreListedAndReachable()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, file);
        // GIVEN a folder and a file in it, made with exactly these bytes
        make({});
        // The paths are built as bytes with encodeName, so the test's bytes reach mkdir and open
        // unchanged.
        const QByteArray folderPath = QFile::encodeName(downloads()) + '/' + folder;
        const QByteArray filePath = folderPath + '/' + file;
        QCOMPARE(::mkdir(folderPath.constData(), 0700), 0);
        // O_EXCL makes creation fail if the name already exists, so the file is known to be new.
        const int created = ::open(filePath.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(created >= 0);
        ::close(created);
        test::ShellRecorder shell;

        // WHEN the tree is shown, the folder clicked and the file double-clicked
        sheet->AdvToolBarButton14Click();
        QCOMPARE(tree()->topLevelItemCount(), 1);
        QTreeWidgetItem* item = tree()->topLevelItem(0);
        QCOMPARE(item->text(0), QFile::decodeName(folder));
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(item).center());
        QCOMPARE(files(), QStringList{QFile::decodeName(file)});
        const QPoint where = fileList()->visualItemRect(fileList()->item(0)).center();
        QTest::mouseClick(fileList()->viewport(), Qt::LeftButton, {}, where);
        QTest::mouseDClick(fileList()->viewport(), Qt::LeftButton, {}, where);

        // THEN the shell is asked for an address that names the very file
        QCOMPARE(shell.opened.size(), 1);
        const QUrl opened = shell.opened[0];
        QVERIFY(opened.isValid());
        QCOMPARE(opened.scheme(), QStringLiteral("file"));
        // The URL's path, percent-decoded back to bytes, must equal the bytes the file was made
        // with, not a re-encoding of the shown text.
        QCOMPARE(QByteArray::fromPercentEncoding(opened.path(QUrl::FullyEncoded).toLatin1()), filePath);
    }

    // Root could read any folder: the guard gives up that power for the test's length.
    void unreadableDownloadsFolderIsNamedNotShownEmpty()
    {
        make({"Kadry"}, {"umowa.doc"});
        test::ReadOnlyFolder powerless(downloads());
        // All permissions are removed. If opendir still succeeds, this process is not held back by
        // them, and the test is skipped rather than failing.
        QVERIFY(QFile::setPermissions(downloads(), {}));
        if (DIR* listing = ::opendir(QFile::encodeName(downloads()).constData())) {
            ::closedir(listing);
            QSKIP("this process can read a folder without read permission");
        }
        // Both the Button5 build and the AdvToolBarButton14Click build must throw an Error whose
        // message begins with this text and the folder's native path.
        const QString named = "Nie można odczytać folderu " + QDir::toNativeSeparators(downloads());

        try {
            sheet->Button5Click();
            QFAIL("no error for an unreadable downloads folder");
        } catch (const Error& error) {
            QVERIFY2(error.message().startsWith(named), qPrintable(error.message()));
        }
        // After the failed Button5 build the tree is still empty, not half built.
        QCOMPARE(tree()->topLevelItemCount(), 0);
        try {
            sheet->AdvToolBarButton14Click();
            QFAIL("no error for an unreadable downloads folder");
        } catch (const Error& error) {
            QVERIFY2(error.message().startsWith(named), qPrintable(error.message()));
        }
        // The callback is never called for a build that throws.
        QVERIFY(shown.isEmpty());
    }

    // Enter opens the file the keyboard is on, also when Tab brought the focus to the list, which then
    // marks its current file without selecting it.
    void enterOpensTheSelectedFile_data()
    {
        QTest::addColumn<int>("selection");
        QTest::newRow("selected") << int(QItemSelectionModel::ClearAndSelect);
        // NoUpdate makes the row current without selecting it, as focus brought by Tab does.
        QTest::newRow("focused, not selected") << int(QItemSelectionModel::NoUpdate);
    }
    void enterOpensTheSelectedFile()
    {
        QFETCH(int, selection);
        make({}, {"umowa.doc", "zlecenie.doc"});
        test::ShellRecorder shell;
        sheet->AdvToolBarButton14Click();
        QCOMPARE(fileList()->item(1)->text(), QStringLiteral("zlecenie.doc"));
        fileList()->setCurrentRow(1, QItemSelectionModel::SelectionFlags(selection));
        fileList()->setFocus();

        QTest::keyClick(fileList(), Qt::Key_Return);

        // Either way, Return opens zlecenie.doc, the current row.
        QCOMPARE(shell.opened, QList<QUrl>{QUrl::fromLocalFile(downloads("zlecenie.doc"))});
    }
};

WERANT_TEST_MAIN(DownloadsSheetTest, QApplication)
#include "tst_downloads_sheet.moc"
