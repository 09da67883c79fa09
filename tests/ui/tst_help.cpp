// Help in the program: F1's menu, the user's manual at the page of the sheet shown, its table of
// contents and search, and "O programie" with the paths the program really uses.
#include "app/application.h"
#include "app/log_file.h"
#include "app/program.h"
#include "common/edition.h"
#include "help/about_window.h"
#include "help/help_window.h"
#include "help/manual.h"
#include "support/recorders.h"
#include "support/test_main.h"
#include "tools/demo/demo_folder.h"
#include "ui/main/ribbon.h"
#include "ui/main/tgl.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace werant;
using help::Manual;

namespace {

// The entries of a menu, by object name, separators left out.
QStringList entries(const QMenu& menu)
{
    // Menu entries are compared by object name, not by their shown text. Separators have no name
    // and are left out.
    QStringList names;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator())
            names.append(action->objectName());
    }
    return names;
}

// Keeps the order Manual::search returns, so the search rows also check the order of the results.
QStringList names(const QList<help::ManualPage>& pages)
{
    QStringList result;
    for (const help::ManualPage& page : pages)
        result.append(page.name);
    return result;
}

}  // namespace

// At most one Program exists at a time, held in `program`, and start() replaces it. The recorders
// live for the whole run and are freed in cleanupTestCase after the program, so they outlast
// everything the program shows.
class HelpTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<test::MessageRecorder> messages;
    std::unique_ptr<test::ShellRecorder> shell;
    std::unique_ptr<Program> program;

    void start(const QString& edition)
    {
        // The old program is destroyed before the new one is built, so two main windows never
        // exist together.
        program.reset();
        program = std::make_unique<Program>(dir.path(), edition);
        program->gl.show();
        program->gl.activateWindow();
        // Waits until the window is active, because pressF1 and the ribbon clicks act on it.
        QVERIFY(QTest::qWaitForWindowActive(&program->gl));
    }

    // Presses F1 in the main window; `inMenu` gets the help menu while it is open and presses its keys.
    void pressF1(const std::function<void(QMenu&)>& inMenu)
    {
        bool opened = false;
        // The timer fires inside the menu's own event loop once F1 has opened the menu. If no
        // popup is active, opened stays false and the check below fails. inMenu has to close the
        // menu, by a key or by close(), or keyClick never returns.
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return;
            opened = true;
            inMenu(*menu);
        });
        QApplication::setActiveWindow(&program->gl);
        QTest::keyClick(&program->gl, Qt::Key_F1);
        QVERIFY2(opened, "F1 opened no menu");
    }

    // Runs `inside` on the modal window that `open` brings up, once it is up, then closes it with Esc.
    void whileModal(const std::function<void(QWidget&)>& inside, const std::function<void()>& open)
    {
        bool ran = false;
        // open() may block inside a modal exec. Polling every 10 ms finds the modal window from
        // within that loop, stops at the first one found, runs `inside` and closes the window with
        // Esc. If no modal window appears, ran stays false.
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* window = QApplication::activeModalWidget();
            if (window == nullptr)
                return;
            poll.stop();
            ran = true;
            inside(*window);
            QTest::keyClick(window, Qt::Key_Escape);
        });
        poll.start();
        open();
        QVERIFY2(ran, "no window opened");
    }

    // Every control of `window` that the Tab key reaches.
    static QList<QWidget*> reachable(QWidget& window)
    {
        QList<QWidget*> found;
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            // A control counts as reachable only if its focus policy includes Tab and it is
            // visible relative to the window. Hidden children are skipped.
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(&window))
                found.append(widget);
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        // Set before any Program is created, so every program in this test reads it.
        qputenv("WERANT_UPDATE_SERVER", "http://127.0.0.1:1");
        demo::make(dir.path());
        QDir::setCurrent(dir.path());
        messages = std::make_unique<test::MessageRecorder>();
        shell = std::make_unique<test::ShellRecorder>();
        // An edition without a ribbon rule: every page of the form is on offer.
        start(QStringLiteral("Trovix ZR"));
    }

    void cleanupTestCase()
    {
        // The program goes first, then the recorders it reports to.
        program.reset();
        shell.reset();
        messages.reset();
    }

    void everyManualPageIsWhole()
    {
        static const QRegularExpression picture(QStringLiteral("<img src=\"([^\"]+)\""));
        static const QRegularExpression link(QStringLiteral("<a href=\"([^\"]+)\""));
        QVERIFY(!Manual::pages().isEmpty());
        for (const help::ManualPage& page : Manual::pages()) {
            const QString html = Manual::html(page.name);
            // Every page must carry its title in an h1. Every picture must exist in the :/manual/
            // resources. Every link must end in ".html" and name a real page once chopped(5)
            // strips that suffix: "polisy.html" becomes "polisy".
            QVERIFY2(html.contains(QStringLiteral("<h1>%1</h1>").arg(page.title)), qPrintable(page.name));
            for (const QRegularExpressionMatch& match : picture.globalMatch(html))
                QVERIFY2(QFileInfo::exists(QStringLiteral(":/manual/") + match.captured(1)),
                         qPrintable(page.name + QStringLiteral(": ") + match.captured(1)));
            for (const QRegularExpressionMatch& match : link.globalMatch(html)) {
                const QString target = match.captured(1);
                QVERIFY2(target.endsWith(QLatin1String(".html")) && Manual::page(target.chopped(5)),
                         qPrintable(page.name + QStringLiteral(": ") + target));
            }
        }
    }

    void f1OpensTheManualAtThePageOfTheSheetShown_data()
    {
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("key");
        // Sheets that have no page of their own open "wprowadzenie". The menu opens with the
        // manual entry active, so Return and a second F1 both open the manual.
        QTest::newRow("documents") << 0 << "dokumenty" << int(Qt::Key_F1);
        QTest::newRow("employees") << int(ui::Tgl::employeesSheet) << "wprowadzenie" << int(Qt::Key_F1);
        QTest::newRow("contractors") << int(ui::Tgl::contractorsSheet) << "wprowadzenie" << int(Qt::Key_F1);
        QTest::newRow("personnel files") << int(ui::Tgl::personnelFilesSheet) << "wprowadzenie" << int(Qt::Key_F1);
        QTest::newRow("declarations") << 4 << "deklaracje" << int(Qt::Key_Return);
        QTest::newRow("browser") << 5 << "przegladarka" << int(Qt::Key_F1);
        QTest::newRow("my documents") << 6 << "moje-dokumenty" << int(Qt::Key_Return);
        QTest::newRow("vehicles") << 7 << "samochody" << int(Qt::Key_F1);
        QTest::newRow("empty sheet") << int(ui::Tgl::emptySheet) << "wprowadzenie" << int(Qt::Key_F1);
        QTest::newRow("policies") << 9 << "polisy" << int(Qt::Key_Return);
    }
    void f1OpensTheManualAtThePageOfTheSheetShown()
    {
        QFETCH(int, sheet);
        QFETCH(QString, page);
        QFETCH(int, key);
        help::HelpWindow& manual = program->features.manual();
        // The manual is hidden first, so its visibility afterwards proves that this very key press
        // opened it.
        manual.hide();
        program->gl.showSheet(sheet);
        QCOMPARE(program->gl.currentSheet(), sheet);
        pressF1([key](QMenu& menu) { QTest::keyClick(&menu, Qt::Key(key)); });
        QVERIFY(manual.isVisible());
        QCOMPARE(manual.currentPage(), page);
        // The manual is checked three ways: it loads Manual::address of the page, its plain text
        // begins with the page title, and it announces that title as its accessible name.
        QCOMPARE(manual.PageView()->source(), Manual::address(page));
        const std::optional<help::ManualPage> shown = Manual::page(page);
        QVERIFY(shown);
        QVERIFY(manual.PageView()->toPlainText().startsWith(shown->title));
        QCOMPARE(manual.PageView()->accessibleName(), shown->title);
        // The main window keeps the sheet it showed.
        QCOMPARE(program->gl.currentSheet(), sheet);
    }

    void theHelpMenuOffersWhatTheEditionHas_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QStringList>("offered");
        const QString manual = QStringLiteral("HelpMenuManual"), about = QStringLiteral("HelpMenuAbout");
        // The instructions entry is offered only to the editions in the last two rows. Wherever it
        // appears, it sits between the manual and "about".
        QTest::newRow("document centre") << "WERANT 2015 - DERAVOV DAVIZURODODO" << QStringList{manual, about};
        QTest::newRow("transport") << "WERANT 2015 - TRANSPORT" << QStringList{manual, about};
        QTest::newRow("declarations") << "WERANT 2015-DEKLARACJE"
                                      << QStringList{manual, QStringLiteral("HelpMenuInstructions"), about};
        QTest::newRow("every page") << "Trovix ZR"
                                    << QStringList{manual, QStringLiteral("HelpMenuInstructions"), about};
    }
    void theHelpMenuOffersWhatTheEditionHas()
    {
        QFETCH(QString, edition);
        QFETCH(QStringList, offered);
        start(edition);
        QStringList found;
        pressF1([&found](QMenu& menu) {
            found = entries(menu);
            // The menu must open with the manual entry already active, which is what makes Return
            // open the manual.
            QCOMPARE(menu.activeAction()->objectName(), QStringLiteral("HelpMenuManual"));
            menu.close();
        });
        QCOMPARE(found, offered);
        if (!offered.contains(QStringLiteral("HelpMenuInstructions")))
            return;
        // The declarations' instructions are where F1 took the user before: one entry away.
        QString opened;
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            QTimer::singleShot(0, this, [&] {
                if (QWidget* window = QApplication::activeModalWidget()) {
                    opened = window->objectName();
                    window->close();
                }
            });
            QTest::keyClick(menu, Qt::Key_I);
        });
        QApplication::setActiveWindow(&program->gl);
        QTest::keyClick(&program->gl, Qt::Key_F1);
        QCOMPARE(opened, QStringLiteral("instr"));
    }

    void theManualsSearchFindsPagesByTheirWords_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QStringList>("found");
        // Search matches the start of a word, in any case, with or without Polish marks. Every
        // word of the phrase must be on the page, and punctuation only separates words. Blanks
        // alone find nothing, and HTML markup is not searched.
        QTest::newRow("a word") << "Kostra" << QStringList{"przegladarka"};
        QTest::newRow("any case") << "KOSTRA" << QStringList{"przegladarka"};
        QTest::newRow("the beginning of a word") << "kost" << QStringList{"przegladarka"};
        QTest::newRow("not the middle of a word") << "ostra" << QStringList{};
        QTest::newRow("without Polish marks") << "winiet zrodlo" << QStringList{"wprowadzenie"};
        QTest::newRow("with Polish marks") << "Źródło" << QStringList{"wprowadzenie"};
        QTest::newRow("every word") << "kopie przywróć" << QStringList{"ustawienia"};
        QTest::newRow("punctuation between words") << "Dodaj, Edytuj" << QStringList{"samochody"};
        QTest::newRow("a word on no page") << "ekskawator" << QStringList{};
        QTest::newRow("blanks only") << "  " << QStringList{};
        QTest::newRow("markup is no text") << "href" << QStringList{};
    }
    void theManualsSearchFindsPagesByTheirWords()
    {
        QFETCH(QString, phrase);
        QFETCH(QStringList, found);
        QCOMPARE(names(Manual::search(phrase)), found);
    }

    void typingInTheSearchFieldListsThePagesAndEnterOpensTheFirst()
    {
        help::HelpWindow& manual = program->features.manual();
        manual.showPage(QStringLiteral("wprowadzenie"));
        // Typing into the search field replaces the table of contents with the titles of the pages
        // that match.
        QTest::keyClicks(manual.SearchField(), QStringLiteral("polisy"));
        QStringList listed;
        for (int row = 0; row < manual.Contents()->count(); ++row)
            listed.append(manual.Contents()->item(row)->text());
        QVERIFY2(listed.contains(QStringLiteral("Polisy i winiety")), qPrintable(listed.join(u',')));
        QVERIFY(!listed.contains(QStringLiteral("E-deklaracje")));
        QTest::keyClick(manual.SearchField(), Qt::Key_Return);
        QVERIFY(manual.isVisible());
        // Return opens the first search result and selects the phrase in its text.
        QCOMPARE(manual.currentPage(), names(Manual::search(QStringLiteral("polisy"))).constFirst());
        QCOMPARE(manual.PageView()->textCursor().selectedText().toLower(), QStringLiteral("polisy"));
        // A phrase found nowhere says so; clearing it brings the table of contents back.
        manual.SearchField()->setText(QStringLiteral("ekskawator"));
        // When nothing matches, the list holds a single "Nie znaleziono" item.
        QCOMPARE(manual.Contents()->count(), 1);
        QCOMPARE(manual.Contents()->item(0)->text(), QStringLiteral("Nie znaleziono"));
        QTest::keyClick(manual.SearchField(), Qt::Key_Return);
        manual.SearchField()->clear();
        QCOMPARE(manual.Contents()->count(), Manual::pages().size());
        QTest::keyClick(&manual, Qt::Key_Escape);
        QVERIFY(!manual.isVisible());
        // Enter on "Zamknij" with the keys closes the manual.
        manual.showPage(QStringLiteral("wprowadzenie"));
        auto* close = manual.findChild<QPushButton*>(QStringLiteral("ManualClose"));
        QVERIFY(close != nullptr);
        // The focus is given with TabFocusReason, the way the keyboard would give it, before
        // Return is pressed on the button.
        close->setFocus(Qt::TabFocusReason);
        QTest::keyClick(close, Qt::Key_Return);
        QVERIFY(!manual.isVisible());
    }

    void aboutShowsThePathsTheProgramUses()
    {
        // A fresh program is started with the edition that offers every page, so the "about"
        // button is on the ribbon.
        start(QStringLiteral("Trovix ZR"));
        QToolButton* button = program->gl.ribbonButton(QStringLiteral("AdvPage5"), QStringLiteral("AdvGlowButton59"));
        QVERIFY(button != nullptr);
        QCOMPARE(button->accessibleName(), QStringLiteral("O programie"));
        whileModal(
            [this](QWidget& window) {
                auto* about = qobject_cast<help::AboutWindow*>(&window);
                QVERIFY(about != nullptr);
                QCOMPARE(about->shownValue(QStringLiteral("Wydanie:")), QStringLiteral("Trovix ZR"));
                QCOMPARE(about->shownValue(QStringLiteral("Wersja:")), edition::buildVersion());
                QCOMPARE(about->shownValue(QStringLiteral("Folder programu:")), QDir::toNativeSeparators(dir.path()));
                // The databases the program has open, each a file that is there.
                const QStringList databases = about->shownValue(QStringLiteral("Bazy danych:")).split(u'\n');
                // Exactly four databases, each shown by its native path, each one a file that
                // exists in the program folder.
                QCOMPARE(databases.size(), 4);
                for (const char* name : {"trovix.db", "selvo.db", "deklaracje.db", "auta.db"}) {
                    const QString path = QDir::toNativeSeparators(dir.filePath(QString::fromLatin1(name)));
                    QVERIFY2(databases.contains(path), qPrintable(databases.join(u',')));
                    QVERIFY(QFileInfo(path).isFile());
                }
                QCOMPARE(about->shownValue(QStringLiteral("Pobrane dokumenty:")),
                         QDir::toNativeSeparators(dir.filePath(QStringLiteral("Pobrane"))));
                QCOMPARE(about->shownValue(QStringLiteral("Kopie zapasowe:")),
                         QDir::toNativeSeparators(dir.filePath(QStringLiteral("kopie"))));
                QCOMPARE(about->shownValue(QStringLiteral("Dziennik błędów:")),
                         QDir::toNativeSeparators(log::defaultPath()));
                QVERIFY(!about->shownValue(QStringLiteral("Ustawienia okna:")).isEmpty());
                const QString licences =
                    about->findChild<QTextBrowser*>(QStringLiteral("AboutLicences"))->toPlainText();
                // The licence text must name each library and licence in this list.
                for (const char* named :
                     {"Qt 6", "SQLite", "libcurl", "libsodium", "libpq", "libzip", "Breeze", "LGPL-3.0"})
                    QVERIFY2(licences.contains(QLatin1String(named)), named);
            },
            [button] { button->click(); });
        // The Esc sent by whileModal has closed the window.
        QVERIFY(!program->features.about().isVisible());
        // The same window from F1's menu.
        whileModal([](QWidget& window) { QCOMPARE(window.objectName(), QStringLiteral("AboutWindow")); },
                   [this] { pressF1([](QMenu& menu) { QTest::keyClick(&menu, Qt::Key_O); }); });
    }

    void pathsAreShownAsTheyAreNeverAsMarkup()
    {
        // Built directly from facts, with no program behind it.
        help::AboutWindow about;
        // The values contain markup characters and must be shown exactly as written.
        const QString folder = QStringLiteral("/home/biuro/<b>Firma</b> & syn");
        help::AboutFacts facts;
        facts.edition = QStringLiteral("<i>x</i>");
        facts.programFolder = folder;
        about.setFacts(facts);
        QCOMPARE(about.shownValue(QStringLiteral("Folder programu:")), folder);
        // Any label whose text contains '<' must be plain text, so that nothing in it is rendered
        // as rich text.
        for (const QLabel* label : about.findChildren<QLabel*>()) {
            if (label->text().contains(u'<'))
                QCOMPARE(label->textFormat(), Qt::PlainText);
        }
    }

    void everyControlOfTheHelpWindowsHasANameAndAnAccessibleName()
    {
        // Both help windows are shown in turn. Every control that Tab reaches needs an object name
        // and an accessible name, and a failure is reported as window/class/object.
        for (QWidget* window :
             std::initializer_list<QWidget*>{&program->features.manual(), &program->features.about()}) {
            window->show();
            const QList<QWidget*> controls = reachable(*window);
            QVERIFY(!controls.isEmpty());
            for (const QWidget* control : controls) {
                const QString what = window->objectName() + u'/' +
                                     QString::fromLatin1(control->metaObject()->className()) + u'/' +
                                     control->objectName();
                QVERIFY2(!control->objectName().isEmpty(), qPrintable(what));
                QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(what));
            }
            window->hide();
        }
    }

    void theRibbonOpensTheManualAtTheSheetShown()
    {
        // Another edition is started here. Sheet 6 is the one the F1 rows map to "moje-dokumenty".
        start(QStringLiteral("WERANT 2015 - DERAVOV DAVIZURODODO"));
        program->features.manual().hide();
        program->gl.showSheet(6);
        QToolButton* button = program->gl.ribbonButton(QStringLiteral("AdvPage5"), QStringLiteral("AdvGlowButton58"));
        QVERIFY(button != nullptr);
        QCOMPARE(button->accessibleName(), QStringLiteral("Podręcznik"));
        button->click();
        QVERIFY(program->features.manual().isVisible());
        QCOMPARE(program->features.manual().currentPage(), QStringLiteral("moje-dokumenty"));
        // The message recorder was created in initTestCase, and at this point its list must still
        // be empty.
        QCOMPARE(messages->messages, QStringList());
    }
};

// HelpTest runs under werant::Application, the program's own application class, where the colours
// test uses QApplication.
WERANT_TEST_MAIN(HelpTest, werant::Application)
#include "tst_help.moc"
