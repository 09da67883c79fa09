// The program driven by the keyboard alone, through the real main window: key tips on the ribbon, the
// window's keys, the lists and the dialogs; every step a key press sent where the keyboard focus is.
#include "app/application.h"
#include "app/program.h"
#include "catalogue/catalogue_sheet.h"
#include "common/edition.h"
#include "data/fdb.h"
#include "downloads/downloads_sheet.h"
#include "fleet/backups.h"
#include "fleet/date_field.h"
#include "fleet/vehicle_sheet.h"
#include "help/help_window.h"
#include "links/browser_sheet.h"
#include "links/web_addresses.h"
#include "retrieval/download_window.h"
#include "retrieval/retrieval_target.h"
#include "retrieval/retriever.h"
#include "support/focus_stops.h"
#include "support/http_server.h"
#include "support/recorders.h"
#include "support/sqlite_fixture.h"
#include "support/test_main.h"
#include "tools/demo/demo_folder.h"
#include "ui/main/colour_choice.h"
#include "ui/main/key_tips.h"
#include "ui/main/register_setting.h"
#include "ui/main/ribbon.h"
#include "ui/main/status_strip.h"
#include "ui/main/tgl.h"
#include "widgets/db_grid.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>

using namespace werant;

namespace {

QWidget* mainWindow = nullptr;

// Where the keys go: an open popup, else the focused control, else the active window. A desktop gives the main window
// back its activation when a window over it closes; the offscreen platform leaves the closed one active.
QWidget* keyTarget()
{
    // A popup takes the keys where its own focus is, as the application hands them to it.
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() != nullptr ? popup->focusWidget() : popup;
    const QWidget* active = QApplication::activeWindow();
    if ((active == nullptr || !active->isVisible()) && mainWindow != nullptr)
        QApplication::setActiveWindow(mainWindow);
    if (QWidget* focused = QApplication::focusWidget())
        return focused;
    return QApplication::activeWindow();
}

// Presses the keys of `sequence`, separated by blanks: "Alt" alone, key names as QKeySequence reads them
// ("Ctrl+F1", "Esc", "Return", "Shift+Tab"), or characters, typed as they stand ("K" a capital, "k" not).
void press(const QString& sequence)
{
    for (const QString& name : sequence.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QWidget* target = keyTarget();
        QVERIFY2(target != nullptr, qPrintable(name));
        if (name == QLatin1String("Alt")) {
            QTest::keyClick(target, Qt::Key_Alt);
            continue;
        }
        if (name.size() == 1 && name.at(0).unicode() > 32 && name.at(0).unicode() < 127) {
            QTest::keyClick(target, char(name.at(0).unicode()));
            continue;
        }
        const QKeySequence key = QKeySequence::fromString(name);
        QVERIFY2(key.count() == 1, qPrintable(name));
        const QKeyCombination combination = key[0];
        if (combination.key() == Qt::Key_Tab && combination.keyboardModifiers() & Qt::ShiftModifier)
            QTest::keyClick(target, Qt::Key_Backtab, combination.keyboardModifiers());
        else
            QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
    }
}

QString objectNameOf(const QWidget* widget)
{
    return widget != nullptr ? widget->objectName() : QStringLiteral("<none>");
}

// Alt and the underlined letter of the label of `field`.
QString mnemonicOf(const QWidget* field)
{
    for (const QLabel* label : field->window()->findChildren<QLabel*>()) {
        const qsizetype mark = label->text().indexOf(QLatin1Char('&'));
        if (label->buddy() == field && mark >= 0 && mark + 1 < label->text().size())
            return QStringLiteral("Alt+") + label->text().at(mark + 1).toUpper();
    }
    return QStringLiteral("<no mnemonic>");
}

// Alt and the underlined letter of the page of `field` in its window's tabs.
QString pageMnemonicOf(const QWidget* field)
{
    for (const QTabWidget* pages : field->window()->findChildren<QTabWidget*>()) {
        for (int page = 0; page < pages->count(); ++page) {
            const QString text = pages->tabText(page);
            const qsizetype mark = text.indexOf(QLatin1Char('&'));
            if (pages->widget(page)->isAncestorOf(field) && mark >= 0 && mark + 1 < text.size())
                return QStringLiteral("Alt+") + text.at(mark + 1).toUpper();
        }
    }
    return QStringLiteral("<no mnemonic>");
}

// Answers a window that a key is about to open (a menu or a modal window, named `name`) once it is up and
// has the keyboard, however many events the key handles first. A window the answer leaves open is
// closed and noted, and after five seconds without the window it stops looking: no run waits on a window
// nobody answers.
class WhenOpen {
public:
    WhenOpen(QString name, std::function<void(QWidget&)> answer) : name_(std::move(name)), answer_(std::move(answer))
    {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, &poll_, [this] { look(); });
        poll_.start();
    }
    Q_DISABLE_COPY_MOVE(WhenOpen)

    bool answered() const { return answered_; }
    // The object name of the window the answer left open, empty when it closed.
    const QString& leftOpen() const { return leftOpen_; }

private:
    void look()
    {
        QWidget* window = QApplication::activePopupWidget();
        if (window == nullptr)
            window = QApplication::activeModalWidget();
        if (window == nullptr || window->objectName() != name_) {
            if (deadline_.hasExpired())
                poll_.stop();
            return;
        }
        poll_.stop();
        answered_ = true;
        // A dialog's own window counts as active while its parent is (QWindow::isActive): wait for the
        // dialog itself to have the keyboard.
        if (window->windowType() != Qt::Popup && !QTest::qWaitFor([window] { return window->isActiveWindow(); }))
            qWarning("%s did not get the keyboard", qPrintable(name_));
        const QPointer<QWidget> opened = window;
        answer_(*window);
        if (opened && opened->isVisible()) {
            leftOpen_ = name_;
            opened->close();
        }
    }

    QString name_;
    std::function<void(QWidget&)> answer_;
    QTimer poll_;
    QDeadlineTimer deadline_{5000};
    bool answered_ = false;
    QString leftOpen_;
};

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<test::MessageRecorder> messages;
    std::unique_ptr<test::ShellRecorder> shell;
    std::unique_ptr<test::HttpServer> http;
    std::unique_ptr<Program> program;

    ui::Ribbon* ribbon() const { return program->gl.AdvToolBarPager1(); }
    ui::KeyTips* tips() const { return program->gl.keyTips(); }
    QStringList badgeTexts() const
    {
        QStringList texts;
        for (const QLabel* badge : tips()->badges())
            texts.append(badge->text());
        return texts;
    }

    // The catalogue's current document, served by the loopback document server where the program asks for it.
    documents::RetrievalTarget serveCurrentDocument()
    {
        data::Query& addok = program->fdb.addok;
        const documents::RetrievalTarget target = documents::RetrievalTarget::form(
            dir.filePath(QStringLiteral("Pobrane")), http->url().toString(),
            edition::documentBasePath(ribbon()->title()), addok.field(QStringLiteral("patch")).toString(),
            addok.field(QStringLiteral("nazwa")).toString());
        http->serve(target.url.path(QUrl::FullyDecoded), documentBody);
        return target;
    }
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    static inline const QByteArray documentBody = QByteArrayLiteral("treść dokumentu");

    // The keys `before`, then the keyboard focus on the control named `from` (when one is named): where
    // a window is opened from.
    void reachOpener(const QString& before, const QString& from)
    {
        press(before);
        if (from.isEmpty())
            return;
        auto* control = program->gl.findChild<QWidget*>(from);
        QVERIFY2(control != nullptr, qPrintable(from));
        control->setFocus(Qt::TabFocusReason);
    }

    void activate()
    {
        QApplication::setActiveWindow(&program->gl);
        program->gl.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&program->gl));
    }

private slots:
    void initTestCase()
    {
        qputenv("WERANT_UPDATE_SERVER", "http://127.0.0.1:1");
        http = std::make_unique<test::HttpServer>();
        qputenv("WERANT_DOCUMENT_SERVER", http->url().toString().toUtf8());
        demo::make(dir.path());
        QDir::setCurrent(dir.path());
        // The look the program starts with: what shows the focus is the program's style.
        ui::applyColourChoice(ui::ColourChoice::Light);
        messages = std::make_unique<test::MessageRecorder>();
        shell = std::make_unique<test::ShellRecorder>();
        // An edition without a ribbon rule: every page of the form is on offer.
        program = std::make_unique<Program>(dir.path(), QStringLiteral("Trovix ZR"));
        program->gl.resize(1200, 800);
        program->gl.show();
        mainWindow = &program->gl;
        QVERIFY(QTest::qWaitForWindowExposed(&program->gl));
        QCOMPARE(messages->messages, QStringList());
    }

    void init()
    {
        activate();
        tips()->hide();
        ribbon()->setFolded(false);
        ribbon()->setActivePage(ribbon()->page(QStringLiteral("AdvPage1")));
        program->features.catalogue->clearFilter();
        program->gl.showSheet(ui::Tgl::emptySheet);
        program->gl.setFocus();
        messages->messages.clear();
        messages->answer = QMessageBox::Ok;
        shell->opened.clear();
        shell->started.clear();
    }

    void cleanupTestCase()
    {
        mainWindow = nullptr;
        program.reset();
        http.reset();
        shell.reset();
        messages.reset();
    }

    // Key presses → the sheet shown, the ribbon page active and how far the key tips are open.
    void keysReachCommandsAndPages_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("level");
        using L = ui::KeyTips::Level;
        const int empty = ui::Tgl::emptySheet;
        QTest::newRow("Alt shows the page letters") << "Alt" << empty << "AdvPage1" << int(L::Pages);
        QTest::newRow("F10 too") << "F10" << empty << "AdvPage1" << int(L::Pages);
        QTest::newRow("Alt again hides them") << "Alt Alt" << empty << "AdvPage1" << int(L::Hidden);
        QTest::newRow("a page letter opens its page") << "Alt F" << empty << "AdvPage3" << int(L::Buttons);
        QTest::newRow("a button letter runs its command") << "Alt F S" << 7 << "AdvPage3" << int(L::Hidden);
        QTest::newRow("policies") << "F10 F P" << 9 << "AdvPage3" << int(L::Hidden);
        QTest::newRow("documents") << "Alt D D" << 0 << "AdvPage1" << int(L::Hidden);
        QTest::newRow("my documents") << "Alt D M" << 6 << "AdvPage1" << int(L::Hidden);
        QTest::newRow("declarations") << "Alt E V" << 4 << "AdvPage2" << int(L::Hidden);
        QTest::newRow("the second add-ons page") << "Alt T M" << 5 << "AdvPage8" << int(L::Hidden);
        QTest::newRow("Esc goes back to the pages") << "Alt F Esc" << empty << "AdvPage3" << int(L::Pages);
        QTest::newRow("and on to another page") << "Alt F Esc W K" << empty << "AdvPage6" << int(L::Hidden);
        QTest::newRow("Esc twice leaves") << "Alt F Esc Esc" << empty << "AdvPage3" << int(L::Hidden);
        QTest::newRow("a letter of no page does nothing") << "Alt Q" << empty << "AdvPage1" << int(L::Pages);
        QTest::newRow("a letter of no button does nothing") << "Alt F Q" << empty << "AdvPage3" << int(L::Buttons);
        QTest::newRow("an arrow key leaves the tips") << "Alt Down" << empty << "AdvPage1" << int(L::Hidden);
        QTest::newRow("a letter without tips is no command") << "F S" << empty << "AdvPage1" << int(L::Hidden);
        QTest::newRow("Alt with a letter shows no tips") << "Alt+F" << empty << "AdvPage1" << int(L::Hidden);
        QTest::newRow("Ctrl+Tab: the next page") << "Ctrl+Tab" << empty << "AdvPage2" << int(L::Hidden);
        QTest::newRow("Ctrl+PgDown twice") << "Ctrl+PgDown Ctrl+PgDown" << empty << "AdvPage3" << int(L::Hidden);
        QTest::newRow("Ctrl+PgUp from the first shown page goes round")
            << "Ctrl+PgUp" << empty << "AdvPage10" << int(L::Hidden);
        QTest::newRow("Ctrl+Shift+Tab") << "Ctrl+Tab Ctrl+Tab Ctrl+Shift+Tab" << empty << "AdvPage2" << int(L::Hidden);
    }
    void keysReachCommandsAndPages()
    {
        QFETCH(QString, keys);
        QFETCH(int, sheet);
        QFETCH(QString, page);
        QFETCH(int, level);
        press(keys);
        QCOMPARE(program->gl.currentSheet(), sheet);
        QCOMPARE(ribbon()->activePage()->objectName(), page);
        QCOMPARE(int(tips()->level()), level);
        QCOMPARE(messages->messages, QStringList());
    }

    // A sheet chosen by its keys takes the keys: its first control has them, ready for the arrows.
    void theSheetChosenTakesTheKeys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("focused");
        QTest::newRow("documents") << "Alt D D"
                                   << "TreeView2";
        QTest::newRow("vehicles") << "Alt F S"
                                  << "DBGrid6";
        QTest::newRow("policies") << "Alt F P"
                                  << "PolicyGrid";
        QTest::newRow("my documents") << "Alt D M"
                                      << "TreeView1";
        QTest::newRow("declarations") << "Alt E V"
                                      << "DBGrid4";
    }
    void theSheetChosenTakesTheKeys()
    {
        QFETCH(QString, keys);
        QFETCH(QString, focused);
        press(keys);
        QCOMPARE(objectNameOf(keyTarget()), focused);
        QCOMPARE(messages->messages, QStringList());
    }

    // The badges show the letters of what can be picked: the shown page tabs, then the page's buttons.
    void badgesShowTheLettersOnOffer()
    {
        press(QStringLiteral("F10"));
        QStringList pageLetters;
        for (const ui::RibbonPage* page : ribbon()->visiblePages())
            pageLetters.append(page->keyTip());
        QCOMPARE(badgeTexts(), pageLetters);
        QCOMPARE(badgeTexts(), (QStringList{"D", "E", "F", "A", "U", "W", "T", "S"}));
        for (const QLabel* badge : tips()->badges())
            QVERIFY(badge->isVisible());
        press(QStringLiteral("E"));
        QCOMPARE(badgeTexts(), (QStringList{"C", "P", "L", "O", "V", "I", "M", "U", "F", "X"}));
        // Each badge lies on its button.
        const QList<ui::RibbonGroup::KeyTip> keyTips = ribbon()->activePage()->keyTips();
        for (qsizetype at = 0; at < keyTips.size(); ++at) {
            const QLabel* badge = tips()->badges().at(at);
            const QRect button(keyTips.at(at).button->mapTo(&program->gl, QPoint(0, 0)), keyTips.at(at).button->size());
            QVERIFY2(button.contains(badge->geometry().center()), qPrintable(badge->text()));
        }
        press(QStringLiteral("Esc Esc"));
        QVERIFY(tips()->badges().isEmpty());
    }

    // While tips are shown a letter is theirs: it is not typed into the focused field.
    void tipsTakeTheLetterFromTheFocusedControl()
    {
        program->gl.showSheet(documents::CatalogueSheet::sheetNumber);
        QTreeView* tree = program->features.catalogue->TreeView2();
        tree->setFocus();
        const QModelIndex before = tree->currentIndex();
        press(QStringLiteral("Alt F"));
        QCOMPARE(tree->currentIndex(), before);
        QCOMPARE(tips()->level(), ui::KeyTips::Level::Buttons);
        press(QStringLiteral("Esc Esc"));
        QCOMPARE(keyTarget(), tree);
    }

    // Ctrl+F1 folds the ribbon to its tabs and unfolds it; a page picked by its letter on a folded
    // ribbon opens over it and the ribbon folds again once the command ran.
    void ctrlF1FoldsTheRibbon()
    {
        press(QStringLiteral("Ctrl+F1"));
        QVERIFY(ribbon()->isFolded());
        press(QStringLiteral("Alt F"));
        QVERIFY(!ribbon()->isFolded());
        press(QStringLiteral("S"));
        QCOMPARE(program->gl.currentSheet(), fleet::VehicleSheet::sheetNumber);
        QVERIFY(ribbon()->isFolded());
        press(QStringLiteral("Ctrl+F1"));
        QVERIFY(!ribbon()->isFolded());
    }

    // Finding a document and fetching it from the document server: from the ribbon to the search window,
    // the list, the progress window and back to the whole list.
    void searchFetchAndClearWithKeys()
    {
        data::Query& addok = program->fdb.addok;
        const int all = addok.recordCount();
        QString typedInto;
        const WhenOpen search(QStringLiteral("szukdok"), [&typedInto](QWidget&) {
            typedInto = objectNameOf(QApplication::focusWidget());
            press(QStringLiteral("u m o w a Return"));
        });
        press(QStringLiteral("Alt D S"));
        QVERIFY(search.answered());
        QCOMPARE(search.leftOpen(), QString());
        QCOMPARE(typedInto, QStringLiteral("Edit1"));
        QCOMPARE(program->gl.currentSheet(), documents::CatalogueSheet::sheetNumber);
        const int found = addok.recordCount();
        QVERIFY(found > 0 && found < all);
        QCOMPARE(objectNameOf(keyTarget()), QStringLiteral("DBGrid2"));
        ui::StatusStrip* status = program->gl.statusStrip();
        QVERIFY(status->isVisible());
        QCOMPARE(status->count()->text(), ui::StatusStrip::documents(found, all));
        QCOMPARE(status->filter()->text(), QStringLiteral("Nazwa zawiera: umowa"));
        QVERIFY(status->clearButton()->isVisible());

        // Enter on the highlighted document fetches it; the progress window takes the keys, and once the
        // file is there Enter opens it and Esc closes the window.
        press(QStringLiteral("End"));
        QCOMPARE(addok.currentRow(), found - 1);
        const documents::RetrievalTarget target = serveCurrentDocument();
        QVERIFY(!QFileInfo::exists(target.localCopy));
        const qsizetype requests = http->requests().size();
        press(QStringLiteral("Return"));
        documents::DownloadWindow* progress = program->features.retriever->progressWindow();
        QVERIFY(progress != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(progress->status()->text(), QStringLiteral("Zakończono"), 10000);
        QCOMPARE(readAll(target.localCopy), documentBody);
        QTRY_VERIFY(progress->isActiveWindow());
        QCOMPARE(objectNameOf(keyTarget()), QStringLiteral("openFileButton"));
        test::FocusStops stops;
        stops.tellAll(*progress);
        QVERIFY(test::tabRound(stops).size() > 1);
        QVERIFY2(stops.failures().isEmpty(), qPrintable(stops.failures().join(QStringLiteral("; "))));
        press(QStringLiteral("Return"));
        QCOMPARE(shell->opened, QList<QUrl>{QUrl::fromLocalFile(target.localCopy)});
        press(QStringLiteral("Esc"));
        QVERIFY(!progress->isVisible());
        QCOMPARE(objectNameOf(keyTarget()), QStringLiteral("DBGrid2"));

        // Enter again opens the copy without asking the server.
        shell->opened.clear();
        press(QStringLiteral("Return"));
        QCOMPARE(shell->opened, QList<QUrl>{QUrl::fromLocalFile(target.localCopy)});
        QCOMPARE(http->requests().size(), requests + 1);

        // Esc in the list brings every document back, and the keys stay in the list.
        press(QStringLiteral("Esc"));
        QCOMPARE(addok.recordCount(), all);
        QCOMPARE(status->count()->text(), ui::StatusStrip::documents(all, all));
        QVERIFY(!status->filter()->isVisible());
        QCOMPARE(objectNameOf(keyTarget()), QStringLiteral("DBGrid2"));
        QCOMPARE(messages->messages, QStringList());
    }

    // A search that finds nothing says so; one key gives the whole list back.
    void emptySearchThenOneKeyBringsEverythingBack()
    {
        data::Query& addok = program->fdb.addok;
        const int all = addok.recordCount();
        const WhenOpen search(QStringLiteral("szukdok"), [](QWidget&) { press(QStringLiteral("q q q q Return")); });
        press(QStringLiteral("Alt D S"));
        QVERIFY(search.answered());
        QCOMPARE(messages->messages, QStringList{"nie znalazłem żadnego dokumentu"});
        QCOMPARE(addok.recordCount(), 0);
        QCOMPARE(program->gl.statusStrip()->count()->text(), ui::StatusStrip::documents(0, all));
        QCOMPARE(objectNameOf(keyTarget()), QStringLiteral("DBGrid2"));
        press(QStringLiteral("Esc"));
        QCOMPARE(addok.recordCount(), all);
    }

    // Esc closes the search window and nothing is searched.
    void escapeInTheSearchWindowSearchesNothing()
    {
        data::Query& addok = program->fdb.addok;
        const int all = addok.recordCount();
        const WhenOpen search(QStringLiteral("szukdok"), [](QWidget&) { press(QStringLiteral("q q q q Esc")); });
        press(QStringLiteral("Alt D S"));
        QVERIFY(search.answered());
        QCOMPARE(search.leftOpen(), QString());
        QCOMPARE(addok.recordCount(), all);
        QVERIFY(!addok.filtered());
        QCOMPARE(program->gl.currentSheet(), ui::Tgl::emptySheet);
        QCOMPARE(messages->messages, QStringList());
    }

    // Moving through the categories with the arrow keys filters the list once the keys rest.
    void categoryKeysFilterTheList()
    {
        data::Query& addok = program->fdb.addok;
        press(QStringLiteral("Alt D D"));
        QTreeView* tree = program->features.catalogue->TreeView2();
        tree->setFocus();
        press(QStringLiteral("Home Down"));
        QTRY_VERIFY(addok.filtered());
        QCOMPARE(program->gl.statusStrip()->filter()->text(),
                 QStringLiteral("Kategoria: %1").arg(tree->currentIndex().data().toString()));
        QCOMPARE(program->gl.statusStrip()->count()->text(),
                 ui::StatusStrip::documents(addok.recordCount(), addok.storedCount()));
        QCOMPARE(keyTarget(), tree);
        // The status bar's action clears the filter too, and hands the keys to the list.
        program->gl.statusStrip()->clearButton()->click();
        QVERIFY(!addok.filtered());
        QCOMPARE(objectNameOf(keyTarget()), QStringLiteral("DBGrid2"));
    }

    void vehicleSheetCountsTheVehicles()
    {
        press(QStringLiteral("Alt F S"));
        const QString count = program->gl.statusStrip()->count()->text();
        QCOMPARE(count, ui::StatusStrip::vehicles(program->fdb.adauta.recordCount()));
        QVERIFY(program->fdb.adauta.recordCount() > 0);
        QVERIFY(!program->gl.statusStrip()->filter()->isVisible());
        press(QStringLiteral("Alt F P"));
        QVERIFY(!program->gl.statusStrip()->isVisible());
    }

    // The vehicle window by keys alone: Tab reaches "Dodaj ", typing starts in the first field, Enter saves.
    void vehicleAddedWithKeys()
    {
        data::Query& adauta = program->fdb.adauta;
        press(QStringLiteral("Alt F S"));
        const int before = adauta.recordCount();
        program->gl.vehicles()->DBGrid6()->setFocus();
        press(QStringLiteral("Tab"));
        QCOMPARE(objectNameOf(keyTarget()), QStringLiteral("AdvGlowButton40"));
        QString typedInto;
        const WhenOpen window(QStringLiteral("dauta"), [&typedInto](QWidget&) {
            typedInto = objectNameOf(QApplication::focusWidget());
            press(QStringLiteral("W X Space 9 9 9 9 Return"));
        });
        press(QStringLiteral("Space"));
        QVERIFY(window.answered());
        QCOMPARE(window.leftOpen(), QString());
        QCOMPARE(typedInto, QStringLiteral("NRREJ"));
        QCOMPARE(adauta.recordCount(), before + 1);
        QCOMPARE(program->gl.statusStrip()->count()->text(), ui::StatusStrip::vehicles(before + 1));
        QCOMPARE(messages->messages, QStringList());
    }

    // In the vehicle window Alt and a page's underlined letter open that page, and Alt and a label's
    // underlined letter reach that label's field: each letter once on each page, none taken from a page,
    // "Ok" or "Anuluj".
    void vehicleWindowMnemonicsReachEveryField()
    {
        press(QStringLiteral("Alt F S"));
        program->gl.vehicles()->DBGrid6()->setFocus();
        QStringList failures;
        int reached = 0;
        const WhenOpen window(QStringLiteral("dauta"), [&failures, &reached](QWidget& dauta) {
            auto* pages = dauta.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            QVERIFY(pages != nullptr);
            QSet<QChar> pageLetters{u'o', u'a'};
            for (int page = pages->count() - 1; page >= 0; --page) {
                const QString text = pages->tabText(page);
                const qsizetype mark = text.indexOf(QLatin1Char('&'));
                if (mark < 0 || mark + 1 >= text.size() || pageLetters.contains(text.at(mark + 1).toLower())) {
                    failures.append(text + QStringLiteral(": no letter of its own"));
                    continue;
                }
                pageLetters.insert(text.at(mark + 1).toLower());
                press(QStringLiteral("Alt+") + text.at(mark + 1).toUpper());
                if (pages->currentIndex() != page)
                    failures.append(text + QStringLiteral(": page ") + QString::number(pages->currentIndex()));
            }
            for (int page = 0; page < pages->count(); ++page) {
                pages->setCurrentIndex(page);
                QSet<QChar> letters = pageLetters;
                for (QLabel* label : pages->widget(page)->findChildren<QLabel*>()) {
                    if (label->buddy() == nullptr)
                        continue;
                    const QString text = label->text();
                    const qsizetype mark = text.indexOf(QLatin1Char('&'));
                    if (mark < 0 || mark + 1 >= text.size()) {
                        failures.append(text + QStringLiteral(": no mnemonic"));
                        continue;
                    }
                    const QChar letter = text.at(mark + 1).toLower();
                    if (letters.contains(letter))
                        failures.append(text + QStringLiteral(": a letter taken on its page"));
                    letters.insert(letter);
                    press(QStringLiteral("Alt+") + letter.toUpper());
                    if (QApplication::focusWidget() != label->buddy())
                        failures.append(text + QStringLiteral(": focus on ") +
                                        objectNameOf(QApplication::focusWidget()));
                    ++reached;
                }
            }
            pages->setCurrentIndex(0);
            press(QStringLiteral("Esc"));
        });
        press(QStringLiteral("Tab Tab Space"));
        QVERIFY(window.answered());
        QCOMPARE(window.leftOpen(), QString());
        QCOMPARE(failures, QStringList());
        QVERIFY(reached > 10);
        QCOMPARE(messages->messages, QStringList());
    }

    // Enter in the notes starts a new line, Esc leaves without saving; a half-typed date is refused with
    // the focus on it and its text selected, so typing replaces it.
    void vehicleWindowEnterEscapeAndRefusal()
    {
        data::Query& adauta = program->fdb.adauta;
        press(QStringLiteral("Alt F S"));
        program->gl.vehicles()->DBGrid6()->setFocus();
        press(QStringLiteral("Home"));
        const QVariant notes = adauta.field(QStringLiteral("UWAGI"));
        const QVariant registered = adauta.field(QStringLiteral("DATAREJ"));
        QString refusedFocus, refusedSelection, notesText;
        bool openAfterNotes = false;
        const WhenOpen refusal(QStringLiteral("dauta"), [&](QWidget& window) {
            auto* date = window.findChild<fleet::DateField*>(QStringLiteral("DATAREJ"));
            auto* pages = window.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            QVERIFY(date != nullptr && pages != nullptr);
            for (int page = 0; page < pages->count() && !pages->currentWidget()->isAncestorOf(date); ++page)
                press(QStringLiteral("Ctrl+Tab"));
            press(mnemonicOf(date));
            QCOMPARE(QApplication::focusWidget(), date);
            press(QStringLiteral("Ctrl+A 1 2 . 0 Return"));
            refusedFocus = objectNameOf(QApplication::focusWidget());
            refusedSelection = date->selectedText();
            press(QStringLiteral("Esc"));
        });
        press(QStringLiteral("Tab Tab Space"));
        QVERIFY(refusal.answered());
        QCOMPARE(refusal.leftOpen(), QString());
        QCOMPARE(messages->messages.size(), 1);
        QCOMPARE(refusedFocus, QStringLiteral("DATAREJ"));
        QCOMPARE(refusedSelection, QStringLiteral("12.0"));
        QCOMPARE(adauta.field(QStringLiteral("DATAREJ")), registered);

        messages->messages.clear();
        const WhenOpen notesWindow(QStringLiteral("dauta"), [&](QWidget& window) {
            auto* memo = window.findChild<QPlainTextEdit*>();
            auto* pages = window.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
            QVERIFY(memo != nullptr && pages != nullptr);
            for (int page = 0; page < pages->count() && !pages->currentWidget()->isAncestorOf(memo); ++page)
                press(QStringLiteral("Ctrl+Tab"));
            for (int step = 0; step < 10 && QApplication::focusWidget() != memo; ++step)
                press(QStringLiteral("Tab"));
            QCOMPARE(QApplication::focusWidget(), memo);
            press(QStringLiteral("Ctrl+End a Return b"));
            openAfterNotes = window.isVisible();
            notesText = memo->toPlainText();
            press(QStringLiteral("Esc"));
        });
        press(QStringLiteral("Space"));
        QVERIFY(notesWindow.answered());
        QCOMPARE(notesWindow.leftOpen(), QString());
        QVERIFY(openAfterNotes);
        QVERIFY2(notesText.endsWith(QStringLiteral("a\nb")), qPrintable(notesText));
        QCOMPARE(adauta.field(QStringLiteral("UWAGI")), notes);
        QCOMPARE(messages->messages, QStringList());
    }

    // Alt+Down opens a date field's calendar; the arrows move the day and Enter puts it in the field.
    void dateFromTheCalendarByKeys()
    {
        press(QStringLiteral("Alt F S"));
        program->gl.vehicles()->DBGrid6()->setFocus();
        QString picked;
        QDate expected;
        const WhenOpen window(QStringLiteral("dauta"), [&picked, &expected](QWidget& dauta) {
            auto* date = dauta.findChild<fleet::DateField*>(QStringLiteral("DATAREJ"));
            QVERIFY(date != nullptr);
            press(pageMnemonicOf(date));
            press(mnemonicOf(date));
            press(QStringLiteral("Ctrl+A 1 5 . 0 2 . 2 0 2 4"));
            expected = QDate(2024, 2, 16);
            const WhenOpen calendar(QStringLiteral("Kalendarz"),
                                    [](QWidget&) { press(QStringLiteral("Right Return")); });
            press(QStringLiteral("Alt+Down"));
            // The calendar is a popup, not a modal window: the key returns while it is open.
            QTRY_VERIFY(calendar.answered());
            QCOMPARE(calendar.leftOpen(), QString());
            picked = date->text();
            QCOMPARE(dauta.focusWidget(), date);
            // What a desktop does when a popup closes: its window is active again.
            QApplication::setActiveWindow(&dauta);
            press(QStringLiteral("Esc"));
        });
        press(QStringLiteral("Tab Space"));
        QVERIFY(window.answered());
        QCOMPARE(window.leftOpen(), QString());
        QCOMPARE(picked, expected.toString(QStringLiteral("dd.MM.yyyy")));
        QCOMPARE(messages->messages, QStringList());
    }

    // Every window a command opens: Tab goes round the controls of each of its pages, each named,
    // described and showing the focus, and Esc closes the window.
    void windowsGoRoundByTab_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("before");  // keys that lead to the control the window is opened from
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("keys");
        QTest::newRow("search") << "szukdok"
                                << ""
                                << ""
                                << "Alt D S";
        QTest::newRow("vehicle") << "dauta"
                                 << "Alt F S"
                                 << "AdvGlowButton40"
                                 << "Space";
        QTest::newRow("backups") << "BackupsWindow"
                                 << ""
                                 << ""
                                 << "Alt U K";
        QTest::newRow("register") << "RegisterWindow"
                                  << ""
                                  << ""
                                  << "Alt U R";
        QTest::newRow("colours") << "ColoursWindow"
                                 << ""
                                 << ""
                                 << "Alt U L";
        QTest::newRow("about") << "AboutWindow"
                               << ""
                               << ""
                               << "Alt U O";
    }
    void windowsGoRoundByTab()
    {
        QFETCH(QString, window);
        QFETCH(QString, before);
        QFETCH(QString, from);
        QFETCH(QString, keys);
        reachOpener(before, from);
        test::FocusStops stops;
        QStringList reached;
        const WhenOpen opened(window, [&stops, &reached](QWidget& shown) {
            auto* pages = shown.findChild<QTabWidget*>();
            for (int page = 0; page < (pages != nullptr ? pages->count() : 1); ++page) {
                if (pages != nullptr) {
                    pages->setCurrentIndex(page);
                    pages->tabBar()->setFocus(Qt::TabFocusReason);
                }
                stops.tellAll(shown);
                reached += test::tabRound(stops);
            }
            press(QStringLiteral("Esc"));
        });
        press(keys);
        QVERIFY(opened.answered());
        QCOMPARE(opened.leftOpen(), QString());
        QVERIFY2(reached.size() > 1, qPrintable(reached.join(u' ')));
        QVERIFY2(stops.failures().isEmpty(), qPrintable(stops.failures().join(QStringLiteral("; "))));
        QCOMPARE(messages->messages, QStringList());
    }

    // Every control of every sheet and ribbon page has a name and a description for a screen reader.
    void everyControlIsNamedAndDescribed()
    {
        test::FocusStops stops;
        for (ui::RibbonPage* page : ribbon()->visiblePages()) {
            ribbon()->setActivePage(page);
            stops.tellAll(program->gl);
        }
        for (const int sheet : {0, 1, 2, 3, 4, 6, 7, 9}) {
            program->gl.showSheet(sheet);
            stops.tellAll(program->gl);
        }
        QVERIFY2(stops.failures().isEmpty(), qPrintable(stops.failures().join(QStringLiteral("; "))));
    }

    // Enter on a button with the keys presses that button, not the window's default one: "Zamknij" or
    // "Anuluj" reached by Tab closes the window with nothing saved, restored or asked.
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("button");
        QTest::newRow("register") << "RegisterWindow"
                                  << ""
                                  << ""
                                  << "Alt U R"
                                  << "RegisterClose";
        QTest::newRow("vehicle") << "dauta"
                                 << "Alt F S"
                                 << "AdvGlowButton40"
                                 << "Space"
                                 << "AdvGlowButton26";
        QTest::newRow("backups") << "BackupsWindow"
                                 << ""
                                 << ""
                                 << "Alt U K"
                                 << "CloseButton";
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, window);
        QFETCH(QString, before);
        QFETCH(QString, from);
        QFETCH(QString, keys);
        QFETCH(QString, button);
        reachOpener(before, from);
        const QString registerBefore = ui::RegisterSetting::load();
        const int vehicles = program->fdb.adauta.recordCount();
        const qsizetype copies = program->features.backups->copies().size();
        QString reached;
        const WhenOpen opened(window, [&button, &reached](QWidget& shown) {
            for (int step = 0; step < 40 && objectNameOf(QApplication::focusWidget()) != button; ++step)
                press(QStringLiteral("Tab"));
            reached = objectNameOf(QApplication::focusWidget());
            if (auto* typed = shown.findChild<QLineEdit*>(QStringLiteral("RegisterUri")))
                typed->setText(QStringLiteral("postgresql://biuro@127.0.0.1/inny"));
            press(QStringLiteral("Return"));
        });
        press(keys);
        QVERIFY(opened.answered());
        QCOMPARE(reached, button);
        QCOMPARE(opened.leftOpen(), QString());
        QCOMPARE(messages->messages, QStringList());
        QCOMPARE(ui::RegisterSetting::load(), registerBefore);
        QCOMPARE(program->fdb.adauta.recordCount(), vehicles);
        QCOMPARE(program->features.backups->copies().size(), copies);
    }

    // "Kolory": the arrow keys pick a scheme, Enter keeps it, Esc leaves the colours as they were.
    void coloursByKeys()
    {
        const ui::ColourChoice before = ui::loadColourChoice();
        // The settings file outlives the run: the choice there before is put back however the test ends.
        const auto putBack = qScopeGuard([before] {
            ui::saveColourChoice(before);
            ui::applyColourChoice(before);
        });
        const ui::ColourChoice other =
            before == ui::ColourChoice::Dark ? ui::ColourChoice::Light : ui::ColourChoice::Dark;
        const QString otherName =
            other == ui::ColourChoice::Dark ? QStringLiteral("ColoursDark") : QStringLiteral("ColoursLight");
        const auto pick = [&otherName](QWidget& window) {
            auto* wanted = window.findChild<QRadioButton*>(otherName);
            QVERIFY(wanted != nullptr);
            // The window opens with the keys on the scheme in force.
            const auto* focused = qobject_cast<const QRadioButton*>(QApplication::focusWidget());
            QVERIFY(focused != nullptr && focused->isChecked());
            // The schemes are listed one under another: the arrows move the choice along them.
            for (const char* arrow : {"Down", "Up"}) {
                for (int step = 0; step < 2 && !wanted->isChecked(); ++step)
                    press(QLatin1String(arrow));
            }
            QVERIFY(wanted->isChecked());
        };
        const WhenOpen refused(QStringLiteral("ColoursWindow"), [&pick](QWidget& window) {
            pick(window);
            press(QStringLiteral("Esc"));
        });
        press(QStringLiteral("Alt U L"));
        QVERIFY(refused.answered());
        QCOMPARE(refused.leftOpen(), QString());
        QCOMPARE(ui::loadColourChoice(), before);

        const WhenOpen taken(QStringLiteral("ColoursWindow"), [&pick](QWidget& window) {
            pick(window);
            press(QStringLiteral("Return"));
        });
        press(QStringLiteral("Alt U L"));
        QVERIFY(taken.answered());
        QCOMPARE(taken.leftOpen(), QString());
        QCOMPARE(ui::loadColourChoice(), other);
        QCOMPARE(messages->messages, QStringList());
    }

    // "Kopie zapasowe": Enter asks before restoring the highlighted copy, and restores it only on "Tak";
    // Esc closes the window.
    void backupsByKeys()
    {
        fleet::Backups& backups = *program->features.backups;
        if (backups.copies().isEmpty())
            backups.take();
        const qsizetype copies = backups.copies().size();
        messages->answer = QMessageBox::No;
        const WhenOpen refused(QStringLiteral("BackupsWindow"), [](QWidget&) { press(QStringLiteral("Return Esc")); });
        press(QStringLiteral("Alt U K"));
        QVERIFY(refused.answered());
        QCOMPARE(refused.leftOpen(), QString());
        QCOMPARE(messages->messages.size(), 1);
        QVERIFY2(messages->messages.front().startsWith(QStringLiteral("Czy przywrócić")),
                 qPrintable(messages->messages.front()));
        QCOMPARE(backups.copies().size(), copies);

        messages->messages.clear();
        messages->answer = QMessageBox::Yes;
        const WhenOpen restored(QStringLiteral("BackupsWindow"), [](QWidget&) { press(QStringLiteral("Return Esc")); });
        press(QStringLiteral("Alt U K"));
        QVERIFY(restored.answered());
        QCOMPARE(restored.leftOpen(), QString());
        QCOMPARE(messages->messages.size(), 2);
        QVERIFY2(messages->messages.back().startsWith(QStringLiteral("Przywrócono")),
                 qPrintable(messages->messages.back()));
        // The data there was is kept as a copy of its own before the restore.
        QCOMPARE(backups.copies().size(), copies + 1);
    }

    // "Rejestr pojazdów": an address typed and Esc keeps the setting; typed and Enter saves it.
    void registerByKeys()
    {
        const QString before = ui::RegisterSetting::load();
        // A register address left behind would be linked to at the next start.
        const auto putBack = qScopeGuard([before] { ui::RegisterSetting::save(before); });
        const QString typed = QStringLiteral("postgresql://biuro@127.0.0.1/rejestr");
        const auto type = [&typed] {
            press(QStringLiteral("Ctrl+A Backspace"));
            QTest::keyClicks(QApplication::focusWidget(), typed);
        };
        QString focused;
        const WhenOpen refused(QStringLiteral("RegisterWindow"), [&](QWidget&) {
            focused = objectNameOf(QApplication::focusWidget());
            type();
            press(QStringLiteral("Esc"));
        });
        press(QStringLiteral("Alt U R"));
        QVERIFY(refused.answered());
        QCOMPARE(refused.leftOpen(), QString());
        QCOMPARE(focused, QStringLiteral("RegisterUri"));
        QCOMPARE(ui::RegisterSetting::load(), before);
        QCOMPARE(messages->messages, QStringList());

        const WhenOpen saved(QStringLiteral("RegisterWindow"), [&](QWidget&) {
            type();
            press(QStringLiteral("Return Esc"));
        });
        press(QStringLiteral("Alt U R"));
        QVERIFY(saved.answered());
        QCOMPARE(saved.leftOpen(), QString());
        QCOMPARE(ui::RegisterSetting::load(), typed);
        QCOMPARE(messages->messages, QStringList{"Od następnego uruchomienia pojazdy będą w rejestrze na serwerze."});
    }

    // Tab goes round every control of the window in reading order: the title bar, the ribbon's tabs, its
    // fold button and the active page's buttons, the sheet's controls, the status bar; Shift+Tab goes back.
    void tabOrder_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QStringList>("order");
        const QStringList top{"MinimizeButton", "MaximizeButton", "CloseButton", "RibbonTabs", "FoldButton"};
        const QStringList output{"PrintButton", "PdfExportButton", "CsvExportButton"};
        const QStringList fleetOutput = output + QStringList{"OdsExportButton", "CalendarExportButton"};
        QTest::newRow("documents") << "AdvPage1" << 0
                                   << top +
                                          QStringList{"AdvToolBarButton11", "AdvToolBarButton12",
                                                      "AdvToolBarButton15"} +
                                          output +
                                          QStringList{"TreeView2", "DBGrid2", "AdvSmoothSlider2", "AdvGlowButton7"};
        QTest::newRow("vehicles") << "AdvPage3" << 7
                                  << top + QStringList{"AdvGlowButton43", "AdvGlowButton44"} + fleetOutput +
                                         QStringList{"DBGrid6", "AdvGlowButton40", "AdvGlowButton42", "AdvGlowButton41",
                                                     "VehicleRefreshButton"};
        QTest::newRow("policies") << "AdvPage3" << 9
                                  << top + QStringList{"AdvGlowButton43", "AdvGlowButton44"} + fleetOutput +
                                         QStringList{"PolicyGrid"};
        QTest::newRow("my documents") << "AdvPage5" << 6
                                      << top + QStringList{"AdvGlowButton45", "AdvGlowButton57", "RegisterSetting",
                                                           "AdvGlowButton60", "AdvGlowButton58", "AdvGlowButton59",
                                                           "TreeView1",       "FileListBoxEx2"};
    }
    void tabOrder()
    {
        QFETCH(QString, page);
        QFETCH(int, sheet);
        QFETCH(QStringList, order);
        ribbon()->setActivePage(ribbon()->page(page));
        program->gl.showSheet(sheet);
        QWidget* first = program->gl.AdvToolBarPager1()->findChild<QWidget*>(order.front());
        first->setFocus(Qt::TabFocusReason);
        test::FocusStops stops;
        QCOMPARE(test::tabRound(stops), order);
        QCOMPARE(objectNameOf(keyTarget()), order.front());
        QVERIFY2(stops.failures().isEmpty(), qPrintable(stops.failures().join(QStringLiteral("; "))));
        QStringList back;
        for (qsizetype step = 0; step < order.size(); ++step) {
            press(QStringLiteral("Shift+Tab"));
            back.prepend(objectNameOf(keyTarget()));
        }
        QCOMPARE(back, order);
    }

    void countsGroupThousandsThePolishWay_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("all");
        QTest::addColumn<QString>("told");
        const QChar space(0x00A0);
        QTest::newRow("few") << 3 << 12 << "Dokumenty: 3 z 12";
        QTest::newRow("four digits stay whole") << 1234 << 9999 << "Dokumenty: 1234 z 9999";
        QTest::newRow("tens of thousands")
            << 0 << 12345 << QStringLiteral("Dokumenty: 0 z 12") + space + QStringLiteral("345");
        QTest::newRow("thousands") << 248 << 100000
                                   << QStringLiteral("Dokumenty: 248 z 100") + space + QStringLiteral("000");
        QTest::newRow("nothing found") << 0 << 1234567
                                       << QStringLiteral("Dokumenty: 0 z 1") + space + QStringLiteral("234") + space +
                                              QStringLiteral("567");
    }
    void countsGroupThousandsThePolishWay()
    {
        QFETCH(int, shown);
        QFETCH(int, all);
        QFETCH(QString, told);
        QCOMPARE(ui::StatusStrip::documents(shown, all), told);
    }

    // A day's work from start to close with the keyboard alone: a document fetched from the server and
    // opened again from "Moje dokumenty", a vehicle added, the manual and "O programie" read, and Ctrl+Q.
    // The vehicle is in auta.db once the program let go of it. Runs last: the program ends here.
    void wholeDayByKeysAlone()
    {
        const WhenOpen search(QStringLiteral("szukdok"), [](QWidget&) { press(QStringLiteral("a n e k s Return")); });
        press(QStringLiteral("Alt D S"));
        QVERIFY(search.answered());
        QCOMPARE(objectNameOf(keyTarget()), QStringLiteral("DBGrid2"));
        press(QStringLiteral("Home"));
        const documents::RetrievalTarget target = serveCurrentDocument();
        QVERIFY(!QFileInfo::exists(target.localCopy));
        press(QStringLiteral("Return"));
        documents::DownloadWindow* progress = program->features.retriever->progressWindow();
        QVERIFY(progress != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(progress->status()->text(), QStringLiteral("Zakończono"), 10000);
        QTRY_VERIFY(progress->isActiveWindow());
        press(QStringLiteral("Esc"));
        QVERIFY(!progress->isVisible());
        QCOMPARE(readAll(target.localCopy), documentBody);

        // "Moje dokumenty": the copy's folder picked in the tree, Enter, its file in the list, Enter.
        press(QStringLiteral("Alt D M"));
        QCOMPARE(program->gl.currentSheet(), documents::DownloadsSheet::sheetNumber);
        auto* folders = program->features.downloads->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
        auto* files = program->features.downloads->findChild<QListWidget*>(QStringLiteral("FileListBoxEx2"));
        QVERIFY(folders != nullptr && files != nullptr);
        for (int step = 0; step < 40 && keyTarget() != folders; ++step)
            press(QStringLiteral("Tab"));
        QCOMPARE(keyTarget(), folders);
        const QStringList steps = QDir(dir.filePath(QStringLiteral("Pobrane")))
                                      .relativeFilePath(QFileInfo(target.localCopy).path())
                                      .split(QLatin1Char('/'));
        press(QStringLiteral("Home"));
        for (qsizetype at = 0; at < steps.size(); ++at) {
            if (at > 0)
                press(QStringLiteral("Right Down"));
            for (int step = 0; step < 50 && folders->currentItem()->text(0) != steps.at(at); ++step)
                press(QStringLiteral("Down"));
            QCOMPARE(folders->currentItem()->text(0), steps.at(at));
        }
        press(QStringLiteral("Return Tab Home"));
        QCOMPARE(keyTarget(), files);
        const QString name = QFileInfo(target.localCopy).fileName();
        for (int step = 0; step < 50 && files->currentItem() != nullptr && files->currentItem()->text() != name; ++step)
            press(QStringLiteral("Down"));
        QVERIFY(files->currentItem() != nullptr);
        QCOMPARE(files->currentItem()->text(), name);
        shell->opened.clear();
        press(QStringLiteral("Return"));
        QCOMPARE(shell->opened, QList<QUrl>{QUrl::fromLocalFile(target.localCopy)});

        // A vehicle: the sheet by its key tips, "Dodaj " by Tab, the number typed, Enter.
        press(QStringLiteral("Alt F S"));
        for (int step = 0; step < 40 && objectNameOf(keyTarget()) != QStringLiteral("AdvGlowButton40"); ++step)
            press(QStringLiteral("Tab"));
        QCOMPARE(objectNameOf(keyTarget()), QStringLiteral("AdvGlowButton40"));
        const WhenOpen vehicle(QStringLiteral("dauta"), [](QWidget& window) {
            // The window opens at the page shown last: the number's page and field first.
            const auto* number = window.findChild<QLineEdit*>(QStringLiteral("NRREJ"));
            QVERIFY(number != nullptr);
            press(pageMnemonicOf(number));
            press(mnemonicOf(number));
            press(QStringLiteral("K R Space 4 7 1 1 Return"));
        });
        press(QStringLiteral("Space"));
        QVERIFY(vehicle.answered());
        QCOMPARE(vehicle.leftOpen(), QString());

        // F1 and Enter: the manual at the vehicles' page; Esc closes it.
        const WhenOpen manualMenu(QStringLiteral("HelpMenu"), [](QWidget&) { press(QStringLiteral("Return")); });
        press(QStringLiteral("F1"));
        QVERIFY(manualMenu.answered());
        help::HelpWindow& manual = program->features.manual();
        QTRY_VERIFY(manual.isActiveWindow());
        QCOMPARE(manual.currentPage(), ui::Tgl::manualPage(fleet::VehicleSheet::sheetNumber));
        test::FocusStops stops;
        stops.tellAll(manual);
        QVERIFY(test::tabRound(stops).size() > 1);
        QVERIFY2(stops.failures().isEmpty(), qPrintable(stops.failures().join(QStringLiteral("; "))));
        press(QStringLiteral("Esc"));
        QVERIFY(!manual.isVisible());

        // F1 and O: "O programie"; Esc closes it.
        QString aboutTitle;
        const WhenOpen aboutMenu(QStringLiteral("HelpMenu"), [](QWidget&) { press(QStringLiteral("O")); });
        const WhenOpen about(QStringLiteral("AboutWindow"), [&aboutTitle](QWidget& window) {
            aboutTitle = window.windowTitle();
            press(QStringLiteral("Esc"));
        });
        press(QStringLiteral("F1"));
        QVERIFY(aboutMenu.answered());
        QVERIFY(about.answered());
        QCOMPARE(about.leftOpen(), QString());
        QCOMPARE(aboutTitle, QStringLiteral("O programie"));

        // Ctrl+Q ends the program.
        QTimer::singleShot(0, this, [] { press(QStringLiteral("Ctrl+Q")); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        bool timedOut = false;
        connect(&watchdog, &QTimer::timeout, this, [&timedOut] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        watchdog.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!timedOut);
        QCOMPARE(messages->messages, QStringList());
        program->fdb.aDConnection4.close();
        QVERIFY(test::selectRows(dir.filePath(QStringLiteral("auta.db")), QStringLiteral("select NRREJ from auta"))
                    .contains(QStringLiteral("KR 4711")));
    }
};

WERANT_TEST_MAIN(KeyboardTest, werant::Application)
#include "tst_keyboard.moc"
