// Every ribbon command reaches its handler: the address the browser sheet loads, the program started,
// the sheet shown or the window opened; every button runs its command, and the shortcuts work.
#include "app/application.h"
#include "app/program.h"
#include "data/fdb.h"
#include "links/browser_sheet.h"
#include "links/web_addresses.h"
#include "links/web_links.h"
#include "support/environment.h"
#include "support/recorders.h"
#include "support/test_main.h"
#include "tools/demo/demo_folder.h"
#include "ui/main/ribbon.h"
#include "ui/main/ribbon_commands.h"
#include "ui/main/tgl.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace werant;

// One Program, built in initTestCase, is shared by every case. So each case first sets the sheet
// it starts from and clears the recorders it reads, because an earlier case leaves its sheet,
// messages and started programs behind.
class RibbonWiringTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QTemporaryDir desktop;  // a text editor of the desktop's, for "Notatnik"
    // Catches the program's message boxes. initTestCase expects the list to be empty after
    // start-up, and the cases compare the list and then clear it.
    std::unique_ptr<test::MessageRecorder> messages;
    // Records each program that a command starts. Cases clear started before a click and then
    // compare the whole list, so only that click's starts count.
    std::unique_ptr<test::ShellRecorder> shell;
    // Reset first in cleanupTestCase, before the recorders that were created ahead of it.
    std::unique_ptr<Program> program;

    // The desktop's text editor, on a search path of its own that the tests put in place around a click.
    QString textEditor() const { return desktop.filePath(QStringLiteral("gnome-text-editor")); }

    // Looks a button up by ribbon page and object name. A missing button ends the whole run
    // through qFatal instead of failing a single row, so a renamed button shows up at once.
    QToolButton* button(const QString& page, const QString& name)
    {
        QToolButton* found = program->gl.ribbonButton(page, name);
        if (found == nullptr)
            qFatal("no button %s on %s", qPrintable(name), qPrintable(page));
        return found;
    }

    // Closes the modal window the next events bring up and names it in `opened`. The wait ends with
    // `thisCase`, so a command that opens no window leaves no answer pending for the next one.
    static void closeModalWindow(QObject& thisCase, QString& opened)
    {
        // The zero-delay timer fires the next time events are processed. For a command that opens
        // a modal window, that happens inside the window's own event loop, so the window is
        // already active. If no modal widget is active, opened keeps its old value, which the
        // cases set to empty.
        QTimer::singleShot(0, &thisCase, [&opened] {
            if (QWidget* window = QApplication::activeModalWidget()) {
                // The object name is what the cases compare, for example "szukdok" or
                // "AboutWindow". Closing the window ends its loop, so the click or trigger that
                // opened it returns.
                opened = window->objectName();
                window->close();
            }
        });
    }

private slots:
    // The demo folder is written and made current, and the recorders exist, all before Program is
    // built, so messages raised during start-up are caught. The final check demands a start-up
    // that raised no message.
    void initTestCase()
    {
        // The update check asks a closed loopback port, never a real server.
        qputenv("WERANT_UPDATE_SERVER", "http://127.0.0.1:1");
        demo::make(dir.path());
        // mkpath also returns true when the folder already exists, so
        // myDocumentsShowsTheDownloadsSheet can make it again without failing.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Pobrane/Kadry")));
        QDir::setCurrent(dir.path());
        messages = std::make_unique<test::MessageRecorder>();
        shell = std::make_unique<test::ShellRecorder>();
        // A script holding only a shebang line, executable by its owner, stands for the editor. It
        // only has to be found on PATH, and its full path is what shell->started is compared with.
        QFile editor(textEditor());
        QVERIFY(editor.open(QIODevice::WriteOnly));
        editor.write("#!/bin/sh\n");
        QVERIFY(editor.setPermissions(editor.permissions() | QFileDevice::ExeOwner));
        // An edition without a ribbon rule: every page of the form is on offer.
        program = std::make_unique<Program>(dir.path(), QStringLiteral("Trovix ZR"));
        program->gl.show();
        QCOMPARE(messages->messages, QStringList());
    }

    void cleanupTestCase()
    {
        // Reset in the reverse order of creation.
        program.reset();
        shell.reset();
        messages.reset();
    }

    void webLinkButtonsLoadTheirAddressOnTheBrowserSheet_data()
    {
        // Each row gives the ribbon page, the button's object name and the WebTarget stored as an
        // int, which webLinkButtonsLoadTheirAddressOnTheBrowserSheet casts back.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("target");
        using T = links::WebTarget;
        // The same buttons sit on AdvPage4 and AdvPage8, so each row is added for both pages. The
        // page name leads the tag to keep the tags distinct, e.g. "AdvPage8 Mapy".
        for (const char* page : {"AdvPage4", "AdvPage8"}) {
            const QString tag = QString::fromLatin1(page) + QLatin1Char(' ');
            QTest::newRow(qPrintable(tag + "Tłumacz")) << page << "AdvGlowButton26" << int(T::Translator);
            QTest::newRow(qPrintable(tag + "Mapy")) << page << "AdvGlowButton27" << int(T::Maps);
            QTest::newRow(qPrintable(tag + "Akty prawne")) << page << "AdvGlowButton28" << int(T::LegalActs);
            QTest::newRow(qPrintable(tag + "Wiadomości")) << page << "AdvGlowButton38" << int(T::LegalActs);
            QTest::newRow(qPrintable(tag + "E-Firma")) << page << "AdvGlowButton29" << int(T::Portal);
        }
        // These buttons are only tested on AdvPage6, so each gets a single row.
        QTest::newRow("Kody CPV,CPC") << "AdvPage6"
                                      << "AdvGlowButton50" << int(T::ProcurementCodes);
        QTest::newRow("Licytacje") << "AdvPage6"
                                   << "AdvGlowButton54" << int(T::ElectronicBidding);
        QTest::newRow("Aukcje") << "AdvPage6"
                                << "AdvGlowButton53" << int(T::ElectronicAuctions);
        QTest::newRow("Europejskie") << "AdvPage6"
                                     << "AdvGlowButton52" << int(T::EuropeanTenders);
        QTest::newRow("Polskie") << "AdvPage6"
                                 << "AdvGlowButton56" << int(T::ProcurementNotices);
    }
    void webLinkButtonsLoadTheirAddressOnTheBrowserSheet()
    {
        QFETCH(QString, page);
        QFETCH(QString, name);
        QFETCH(int, target);
        // Starting on sheet 0 means that reaching sheet 5 proves the click switched sheets.
        program->gl.showSheet(0);
        button(page, name)->click();
        // The expected address comes from links::webAddress for the row's target. Only the address
        // requested of the browser is compared, so the rows hold no literal addresses.
        QCOMPARE(program->gl.browser()->requestedUrl(), links::webAddress(links::WebTarget(target)));
        QCOMPARE(program->gl.currentSheet(), 5);
    }

    void launcherButtonsStartTheirProgramUnderTheProgramFolder_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("programFile");
        // One launcher program serves several buttons, so the relative paths are named once.
        const QString kostra = "dodatki/KOSTRAZR/KOSTRAZR.exe", kalkulacje = "dodatki/kalkulacje/kalkulacje.exe";
        for (const char* page : {"AdvPage4", "AdvPage8"}) {
            const QString tag = QString::fromLatin1(page) + QLatin1Char(' ');
            QTest::newRow(qPrintable(tag + "Terminarz")) << page << "AdvGlowButton36"
                                                         << "dodatki/terminarz/planorix.exe";
            QTest::newRow(qPrintable(tag + "Kalkulator")) << page << "AdvGlowButton46" << kostra;
            QTest::newRow(qPrintable(tag + "Faktury ZR")) << page << "AdvGlowButton47" << kostra;
        }
        QTest::newRow("AdvPage4 Kalkulacje ZR") << "AdvPage4"
                                                << "AdvGlowButton48" << kalkulacje;
        QTest::newRow("AdvPage4 Kostra ZR") << "AdvPage4"
                                            << "AdvGlowButton39" << kostra;
        QTest::newRow("AdvPage6 Wyceny") << "AdvPage6"
                                         << "AdvGlowButton48" << kalkulacje;
        QTest::newRow("AdvPage6 Kosztorysy") << "AdvPage6"
                                             << "AdvGlowButton39" << kostra;
    }
    void launcherButtonsStartTheirProgramUnderTheProgramFolder()
    {
        QFETCH(QString, page);
        QFETCH(QString, name);
        QFETCH(QString, programFile);
        // Cleared so that only this click's start is compared.
        shell->started.clear();
        program->gl.showSheet(0);
        button(page, name)->click();
        // The expected entry is the program folder joined to the relative file, in native
        // separators. For example, "dodatki/terminarz/planorix.exe" under dir becomes that full
        // path with backslashes on Windows.
        QCOMPARE(shell->started, QStringList{QDir::toNativeSeparators(dir.path() + QLatin1Char('/') + programFile)});
        // Starting a program leaves the sheet as it was.
        QCOMPARE(program->gl.currentSheet(), 0);
    }

    void notepadStartsNothingFromTheProgramFolder()
    {
        // Both clicks run while PATH holds only the desktop folder.
        shell->started.clear();
        {
            test::Environment environment;
            environment.set("PATH", QFile::encodeName(desktop.path()));
            for (const char* page : {"AdvPage4", "AdvPage8"})
                button(page, "AdvGlowButton37")->click();
        }
        // QStringList(2, x) holds two copies of x: each click started the stub editor by its full
        // path, and neither started anything under the program folder.
        QCOMPARE(shell->started, QStringList(2, textEditor()));
    }

    void sheetButtonsShowTheirSheet_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("sheet");
        // An empty filter means the sheet has no list filter to check. The declaration buttons all
        // show sheet 4 and differ only in a prefix match on upper(patch).
        QTest::addColumn<QString>("filter");
        QTest::newRow("Dokumenty") << "AdvPage1"
                                   << "AdvToolBarButton11" << 0 << "";
        QTest::newRow("Samochody") << "AdvPage3"
                                   << "AdvGlowButton43" << 7 << "";
        QTest::newRow("Polisy i winiety") << "AdvPage3"
                                          << "AdvGlowButton44" << 9 << "";
        QTest::newRow("CIT") << "AdvPage2"
                             << "AdvToolBarButton10" << 4 << "upper(patch) like 'CIT%'";
        QTest::newRow("PIT") << "AdvPage2"
                             << "AdvToolBarButton9" << 4 << "upper(patch) like 'PIT%'";
        QTest::newRow("UPL") << "AdvPage2"
                             << "AdvToolBarButton8" << 4 << "upper(patch) like 'UPL%'";
        QTest::newRow("UPO") << "AdvPage2"
                             << "AdvToolBarButton7" << 4 << "upper(patch) like 'UPO%'";
        QTest::newRow("VAT") << "AdvPage2"
                             << "AdvToolBarButton6" << 4 << "upper(patch) like 'VAT%'";
        QTest::newRow("INNE") << "AdvPage2"
                              << "AdvToolBarButton5" << 4 << "upper(patch) like 'INNE%'";
    }
    void sheetButtonsShowTheirSheet()
    {
        QFETCH(QString, page);
        QFETCH(QString, name);
        QFETCH(int, sheet);
        QFETCH(QString, filter);
        // Sheet 8 is what no row expects, so every row proves that its click switched sheets.
        program->gl.showSheet(8);
        button(page, name)->click();
        QCOMPARE(program->gl.currentSheet(), sheet);
        if (!filter.isEmpty()) {
            // For filtered rows, the filter text must be exactly as set, filtering must be on, and
            // the demo data must hold at least one matching record.
            QCOMPARE(program->fdb.addekl.filter(), filter);
            QVERIFY(program->fdb.addekl.filtered());
            QVERIFY(program->fdb.addekl.recordCount() > 0);
        }
    }

    // What each command of the ribbon's table does; a command added to the table without a row here fails.
    void everyCommandReachesItsHandler_data()
    {
        QTest::addColumn<int>("command");
        // One row for each command, in table order. The row passes the command's index, and
        // everyEveryCommandReachesItsHandler looks the command up again by that index.
        const std::vector<const ui::RibbonCommand*> commands = ui::ribbonCommands();
        for (size_t index = 0; index < commands.size(); ++index) {
            // The tag joins name and caption with a space. Commands with an empty caption give
            // tags like "AdvToolBarButton10 ", ending in a space, which match the keys of the
            // effect table.
            const QByteArray tag = QByteArray(commands[index]->name) + ' ' + commands[index]->caption;
            QTest::newRow(tag.constData()) << int(index);
        }
    }
    void everyCommandReachesItsHandler()
    {
        QFETCH(int, command);
        using T = links::WebTarget;
        const QString kostra = "dodatki/KOSTRAZR/KOSTRAZR.exe", kalkulacje = "dodatki/kalkulacje/kalkulacje.exe";
        // By name and caption: the sheet shown, the address loaded, the program started, the window opened.
        struct Effect {
            // A value of -1 or an empty string means that effect is not expected: the sheet stays
            // 8, nothing is loaded, nothing is started and no modal window opens.
            int sheet = -1;
            int address = -1;
            QString program;
            QString window;
        };
        const auto sheet = [](int n) {
            return Effect{n, -1, {}, {}};
        };
        const auto address = [](T target) {
            // An address effect also expects the browser sheet, WebLinks::browserSheet, to be
            // shown.
            return Effect{links::WebLinks::browserSheet, int(target), {}, {}};
        };
        const auto starts = [](const QString& file) {
            return Effect{-1, -1, file, {}};
        };
        // The list commands tell that the empty sheet has no list.
        const QStringList listCommands{"PrintButton", "PdfExportButton", "CsvExportButton", "OdsExportButton"};
        // The table is keyed by name and caption, because one object name can carry two captions,
        // e.g. AdvGlowButton48 as "Kalkulacje ZR" and "Wyceny".
        const QHash<QString, Effect> effects{
            {"AdvToolBarButton11 Dokumenty", sheet(0)},
            // The search window closed without "Ok": nothing is searched and the sheet stays.
            {"AdvToolBarButton12 Szukaj dokumentu", Effect{-1, -1, {}, "szukdok"}},
            {"AdvToolBarButton15 Moje dokumenty", sheet(6)},
            {"AdvToolBarButton10 ", sheet(4)},
            {"AdvToolBarButton9 ", sheet(4)},
            {"AdvToolBarButton8 ", sheet(4)},
            {"AdvToolBarButton7 ", sheet(4)},
            {"AdvToolBarButton6 ", sheet(4)},
            {"AdvToolBarButton5 ", sheet(4)},
            {"AdvToolBarButton13 Pomoc", Effect{-1, -1, {}, "instr"}},
            {"AdvGlowButton43 Samochody", sheet(7)},
            {"AdvGlowButton44 Polisy i winiety", sheet(9)},
            {"AdvGlowButton30 Szefa", sheet(1)},
            {"AdvGlowButton31 Sekretarki", sheet(2)},
            {"AdvGlowButton32 Akta osobowe", sheet(3)},
            {"AdvGlowButton26 Tłumacz", address(T::Translator)},
            {"AdvGlowButton27 Mapy", address(T::Maps)},
            {"AdvGlowButton28 Akty prawne", address(T::LegalActs)},
            {"AdvGlowButton38 Wiadomości", address(T::LegalActs)},
            {"AdvGlowButton29 E-Firma", address(T::Portal)},
            {"AdvGlowButton37 Notatnik", Effect{-1, -1, textEditor(), {}}},
            {"AdvGlowButton36 Terminarz", starts("dodatki/terminarz/planorix.exe")},
            {"AdvGlowButton46 Kalkulator", starts(kostra)},
            {"AdvGlowButton47 Faktury ZR", starts(kostra)},
            {"AdvGlowButton48 Kalkulacje ZR", starts(kalkulacje)},
            {"AdvGlowButton39 Kostra ZR", starts(kostra)},
            {"AdvGlowButton45 Sprawdź aktualizacje", Effect{-1, -1, "Roderedezida.exe", "WebUpdateWizard1"}},
            {"AdvGlowButton57 Kopie zapasowe", Effect{-1, -1, {}, "BackupsWindow"}},
            {"RegisterSetting Rejestr pojazdów", Effect{-1, -1, {}, "RegisterWindow"}},
            // The manual is a window beside the main window, not a modal one.
            {"AdvGlowButton58 Podręcznik", Effect{-1, -1, {}, {}}},
            {"AdvGlowButton59 O programie", Effect{-1, -1, {}, "AboutWindow"}},
            // On the empty sheet the list commands have no list; the file dialog is answered below.
            {"PrintButton Drukuj", Effect{}},
            {"PdfExportButton Eksportuj do PDF", Effect{}},
            {"CsvExportButton Eksportuj do CSV", Effect{}},
            {"OdsExportButton Eksportuj do ODS", Effect{}},
            {"CalendarExportButton Dodaj do kalendarza", Effect{}},
            {"AdvGlowButton60 Kolory", Effect{-1, -1, {}, "ColoursWindow"}},
            {"AdvGlowButton48 Wyceny", starts(kalkulacje)},
            {"AdvGlowButton39 Kosztorysy", starts(kostra)},
            {"AdvGlowButton50 Kody CPV,CPC", address(T::ProcurementCodes)},
            {"AdvGlowButton54 Licytacje elektroniczne", address(T::ElectronicBidding)},
            {"AdvGlowButton53 Aukcje elektroniczne", address(T::ElectronicAuctions)},
            {"AdvGlowButton52 Europejskie zamówienia publiczne", address(T::EuropeanTenders)},
            {"AdvGlowButton56 Polskie zamówienia publiczne", address(T::ProcurementNotices)},
        };
        const ui::RibbonCommand& row = *ui::ribbonCommands().at(size_t(command));
        // The caption is decoded as UTF-8 and the name as Latin-1, matching how the data rows
        // built the tag.
        const QString key = QString::fromLatin1(row.name) + QLatin1Char(' ') + QString::fromUtf8(row.caption);
        // A command with no row in the table fails here, with its key in the message.
        QVERIFY2(effects.contains(key), qPrintable("no expected effect for " + key));
        const Effect effect = effects.value(key);

        // Sheet 8 again, so a sheet change can be told apart from staying put.
        program->gl.showSheet(8);
        shell->started.clear();
        // Kept in scope through the trigger, so any file dialog a command opens gets this
        // recorder's answer.
        const test::FileDialogRecorder cancelled;
        QString opened;
        QObject thisCase;
        // Armed before the trigger, so the timer fires inside the first modal window the command
        // opens.
        closeModalWindow(thisCase, opened);
        QAction* action = program->gl.action(row);
        QVERIFY(action != nullptr);
        {
            test::Environment environment;
            // Only the "Notatnik" command, whose expected program is the stub editor, runs under
            // the desktop PATH.
            if (effect.program == textEditor())
                environment.set("PATH", QFile::encodeName(desktop.path()));
            action->trigger();
        }
        QCOMPARE(opened, effect.window);
        // Only the four list commands expect the single message about the empty sheet.
        // "CalendarExportButton" is not among them and expects none.
        QCOMPARE(messages->messages,
                 listCommands.contains(QString::fromLatin1(row.name))
                     ? QStringList{QStringLiteral("Na tym arkuszu nie ma listy do wydruku ani eksportu.")}
                     : QStringList());
        messages->messages.clear();
        // An effect without a sheet expects the sheet 8 set above.
        QCOMPARE(program->gl.currentSheet(), effect.sheet >= 0 ? effect.sheet : 8);
        if (effect.address >= 0)
            QCOMPARE(program->gl.browser()->requestedUrl(), links::webAddress(links::WebTarget(effect.address)));
        // Programs in the desktop folder are compared by their own full path; any other program is
        // expected under the program folder. For example, "Roderedezida.exe" is expected as dir
        // plus "/Roderedezida.exe".
        if (effect.program.startsWith(desktop.path()))
            QCOMPARE(shell->started, QStringList{effect.program});
        else if (!effect.program.isEmpty())
            QCOMPARE(shell->started,
                     QStringList{QDir::toNativeSeparators(dir.path() + QLatin1Char('/') + effect.program)});
        else
            QCOMPARE(shell->started, QStringList());
        // The manual stays open beside the main window until it is closed.
        program->features.manual().close();
    }

    void everyButtonRunsTheCommandOfItsName()
    {
        // Every page's tool button must have a default action with its own object name, a 32 by 32
        // icon size, and an icon that renders a 64 by 64 pixmap.
        int buttons = 0;
        for (ui::RibbonPage* page : program->gl.AdvToolBarPager1()->pages()) {
            for (auto* button : page->findChildren<QToolButton*>()) {
                QAction* action = button->defaultAction();
                QVERIFY2(action != nullptr, qPrintable(button->objectName()));
                QCOMPARE(action->objectName(), button->objectName());
                QCOMPARE(button->iconSize(), QSize(32, 32));
                QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
                QVERIFY(!button->icon().pixmap(QSize(64, 64)).isNull());
                ++buttons;
            }
        }
        // The per-page counts add up to 65, so adding or removing a ribbon button means changing
        // this sum.
        QCOMPARE(buttons, 3 + (3 + 3) + (7 + 3) + (2 + 5) + 11 + 6 + 7 + 9 + 6);
    }

    // While key tips are shown a letter picks a page, then a button of it: one letter, one of a kind among
    // the pages and among the buttons of a page (any page may be on offer beside any other).
    void keyTipsAreSingleLettersOfAKind()
    {
        // Exactly one character that is upper case and below code 128, which leaves A to Z.
        const auto isLetter = [](const QString& tip) {
            return tip.size() == 1 && tip.at(0).isUpper() && tip.at(0).unicode() < 128;
        };
        QSet<QString> pageTips;
        for (ui::RibbonPage* page : program->gl.AdvToolBarPager1()->pages()) {
            QVERIFY2(isLetter(page->keyTip()), qPrintable(page->objectName() + ": " + page->keyTip()));
            // A letter already used by another page fails.
            QVERIFY2(!pageTips.contains(page->keyTip()), qPrintable(page->objectName() + " repeats " + page->keyTip()));
            pageTips.insert(page->keyTip());
            QSet<QString> buttonTips;
            for (const ui::RibbonGroup::KeyTip& tip : page->keyTips()) {
                const QString where = page->objectName() + ' ' + tip.button->objectName() + ' ' + tip.letter;
                QVERIFY2(isLetter(tip.letter), qPrintable(where));
                QVERIFY2(!buttonTips.contains(tip.letter), qPrintable(where + " repeats on its page"));
                buttonTips.insert(tip.letter);
            }
            // The number of distinct button letters must equal the page's tool buttons, so every
            // button has a tip of its own.
            QCOMPARE(buttonTips.size(), page->findChildren<QToolButton*>().size());
        }
    }

    void shortcutsReachTheirCommandsFromAnySheet()
    {
        // A local recorder for any message the search or the menu brings up.
        test::MessageRecorder answers;
        // The offscreen platform has no window manager to give the activation back once a modal window
        // of an earlier case is gone: the test hands it back as the desktop would.
        QApplication::setActiveWindow(&program->gl);
        QVERIFY(QTest::qWaitForWindowActive(&program->gl));
        // Sheet 7, so that Ctrl+F must switch to sheet 0 itself.
        program->gl.showSheet(7);
        QString typedInto;
        // Fires inside the search window's loop after Ctrl+F. It types "umowa" and Return into
        // whichever widget has focus, and that widget must be Edit1.
        QTimer::singleShot(0, this, [&] {
            QWidget* field = program->features.szukdok.focusWidget();
            QVERIFY(field != nullptr);
            typedInto = field->objectName();
            QTest::keyClicks(field, "umowa");
            QTest::keyClick(field, Qt::Key_Return);
        });
        // Returns only once the search window has closed, so the checks below see the search's
        // result.
        QTest::keyClick(&program->gl, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(typedInto, QStringLiteral("Edit1"));
        // A search confirmed with Return shows sheet 0, and the demo data must yield at least one
        // found record.
        QCOMPARE(program->gl.currentSheet(), 0);
        QVERIFY(program->fdb.addok.recordCount() > 0);
        QString opened;
        QObject thisCase;
        // F1's menu offers the declarations' instructions in this edition: its letter opens them.
        QTimer::singleShot(0, &thisCase, [&] {
            QWidget* menu = QApplication::activePopupWidget();
            QVERIFY(menu != nullptr);
            closeModalWindow(thisCase, opened);
            QTest::keyClick(menu, Qt::Key_I);
        });
        // The offscreen platform leaves the closed search window active; a desktop gives the main window back.
        QApplication::setActiveWindow(&program->gl);
        // F1 opens the menu whose loop runs the timer above.
        QTest::keyClick(&program->gl, Qt::Key_F1);
        QCOMPARE(opened, QStringLiteral("instr"));
    }

    void myDocumentsShowsTheDownloadsSheet()
    {
        // Made again so this case does not depend on initTestCase having made the folder.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Pobrane/Kadry")));
        program->gl.showSheet(0);
        button("AdvPage1", "AdvToolBarButton15")->click();
        // The downloads sheet, 6, shows without any message.
        QCOMPARE(program->gl.currentSheet(), 6);
        QCOMPARE(messages->messages, QStringList());
    }
};

WERANT_TEST_MAIN(RibbonWiringTest, werant::Application)
#include "tst_ribbon_wiring.moc"
