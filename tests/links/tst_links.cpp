// The web-link and launcher buttons: what each asks the browser sheet to load or the shell to start.
#include "common/error.h"
#include "links/add_on_programs.h"
#include "links/add_ons.h"
#include "links/browser_sheet.h"
#include "links/web_links.h"
#include "support/environment.h"
#include "support/recorders.h"
#include "support/test_main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace werant;
using namespace werant::links;

using LinkHandler = void (WebLinks::*)();
using LaunchHandler = void (AddOns::*)();
// Registers the member-function pointer types with the meta-type system so the data tables below
// can use them as columns and QFETCH can read them back; addColumn<LinkHandler> would not compile
// without it.
Q_DECLARE_METATYPE(LinkHandler)
Q_DECLARE_METATYPE(LaunchHandler)

class LinksTest : public QObject {
    Q_OBJECT

    // Puts an executable file named `name` in `folder`.
    static void makeProgram(const QString& folder, const QString& name, const QByteArray& script = "#!/bin/sh\n")
    {
        // The file is made at folder/name and holds only `script`, which by default is a bare
        // shell line, so running it does nothing and exits.
        QFile program(folder + QLatin1Char('/') + name);
        // A QVERIFY failing inside this void helper returns from the helper only, so the calling
        // test records the failure but carries on.
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write(script);
        program.close();
        // Owner execute permission is added on top of the file's current permissions, so a search
        // along PATH for runnable programs finds the file.
        QVERIFY(program.setPermissions(program.permissions() | QFileDevice::ExeOwner));
    }

    // Whether a library whose file name contains `name` is mapped into this process.
    static bool mapped(const char* name)
    {
        // /proc/self/maps lists the path of every file mapped into the process, so a plain
        // substring search over all of it is enough; a failed open counts as not mapped.
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
    }

private slots:
    // First, while nothing has asked for a page: the browser engine is loaded by the first page only.
    void browserEngineIsLoadedByTheFirstPage()
    {
        // The recorder collects what would go to the shell: `opened` holds URLs and `started`
        // holds program paths, both compared below.
        test::ShellRecorder shell;
        BrowserSheet browser;
        // Checked before any load, so this holds only if no earlier test in this process has
        // loaded a page; QTest runs private slots in declaration order, which is why this slot
        // comes first.
        QVERIFY(!mapped("libQt6WebEngineCore"));
        QVERIFY(!mapped("werant_browser"));
        // Nothing has to answer on port 1; only the request matters here.
        browser.load(QUrl(QStringLiteral("http://127.0.0.1:1/")));
#ifdef WERANT_HAS_WEBENGINE
        // With the engine built in, the first load maps both libraries into the process and the
        // named child becomes the engine's view class.
        QVERIFY(mapped("werant_browser"));
        QVERIFY(mapped("libQt6WebEngineCore"));
        QCOMPARE(browser.findChild<QWidget*>(QStringLiteral("WebBrowser1"))->metaObject()->className(),
                 "QWebEngineView");
        QVERIFY(shell.opened.isEmpty());
#else
        // Without the engine, the address is handed to the shell to open, and to nothing else.
        QCOMPARE(shell.opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:1/"))});
#endif
        // In either build exactly one widget carries the name, so after the load there is still
        // only one named view in the sheet, not two side by side.
        QCOMPARE(browser.findChildren<QWidget*>(QStringLiteral("WebBrowser1")).size(), 1);
    }

    // Each row gives a button handler and the scheme, path and query its address must have; hosts
    // are not fixed here, only checked to be non-empty, and an empty path means the address ends
    // right after the host.
    void webLinkLoadsItsAddressAndShowsBrowserSheet_data()
    {
        QTest::addColumn<LinkHandler>("handler");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");

        QTest::newRow("Tłumacz") << &WebLinks::AdvGlowButton26Click << "http"
                                 << "/"
                                 << "";
        QTest::newRow("Mapy") << &WebLinks::AdvGlowButton27Click << "http"
                              << "/"
                              << "";
        // Empty path: the engine view turns this into "/", which the test adds back further down
        // before comparing.
        QTest::newRow("Akty prawne") << &WebLinks::AdvGlowButton28Click << "http"
                                     << ""
                                     << "";
        QTest::newRow("Wiadomości") << &WebLinks::AdvGlowButton38Click << "http"
                                    << ""
                                    << "";
        QTest::newRow("E-Firma") << &WebLinks::AdvGlowButton29Click << "http"
                                 << "/"
                                 << "";
        QTest::newRow("Kody CPV,CPC") << &WebLinks::AdvGlowButton50Click << "http"
                                      << "/"
                                      << "";
        QTest::newRow("Licytacje elektroniczne") << &WebLinks::AdvGlowButton54Click << "https"
                                                 << "/"
                                                 << "";
        // A path to a named file rather than "/", so the path comparison checks more than a
        // trailing slash.
        QTest::newRow("Aukcje elektroniczne") << &WebLinks::AdvGlowButton53Click << "https"
                                              << "/index.php"
                                              << "";
        QTest::newRow("Europejskie zamówienia publiczne") << &WebLinks::AdvGlowButton52Click << "http"
                                                          << "/index_pl.htm"
                                                          << "";
        // The only row with a query; the whole query string has to match, not just its key.
        QTest::newRow("Polskie zamówienia publiczne") << &WebLinks::AdvGlowButton56Click << "http"
                                                      << "/index.php"
                                                      << "ogloszenie=browser";
    }

    void webLinkLoadsItsAddressAndShowsBrowserSheet()
    {
        QFETCH(LinkHandler, handler);
        QFETCH(QString, scheme);
        QFETCH(QString, path);
        QFETCH(QString, query);
        test::ShellRecorder shell;
        test::MessageRecorder messages;
        BrowserSheet browser;
        QList<int> shown;
        // The callback receives the number of the sheet to show, and each call is appended to
        // `shown`, so both its value and its number of calls are checked.
        WebLinks links(browser, [&shown](int sheet) { shown.append(sheet); });

        (links.*handler)();

        // requestedUrl is what the sheet was asked to load, so it can be read at once, without
        // waiting for the view.
        const QUrl loaded = browser.requestedUrl();
        // On failure, the URL's own parse error is printed.
        QVERIFY2(loaded.isValid(), qPrintable(loaded.errorString()));
        QCOMPARE(loaded.scheme(), scheme);
        QVERIFY(!loaded.host().isEmpty());
        QCOMPARE(loaded.path(), path);
        QCOMPARE(loaded.query(), query);
        // Exactly one call with 5: a single press shows the browser sheet once.
        QCOMPARE(shown, QList<int>{5});
        // An empty recorder means no message was put up for the user.
        QVERIFY(messages.messages.isEmpty());
#ifdef WERANT_HAS_WEBENGINE
        // The view asks for "/" where the address has no path, as every browser does.
        QUrl asked = loaded;
        // An address with an empty path is compared with "/" in its place, as in the comment
        // above.
        if (asked.path().isEmpty())
            asked.setPath(QStringLiteral("/"));
        // QTRY_COMPARE polls with its default timeout, because the view's url property is updated
        // asynchronously after load.
        QTRY_COMPARE(browser.findChild<QWidget*>(QStringLiteral("WebBrowser1"))->property("url").toUrl(), asked);
        QVERIFY(shell.opened.isEmpty());
#else
        QCOMPARE(shell.opened, QList<QUrl>{loaded});
#endif

        // A second press loads the same address again and shows the sheet again.
        (links.*handler)();
        // The second request is the same URL, unchanged by the first load.
        QCOMPARE(browser.requestedUrl(), loaded);
        // The extra parentheses keep the comma in the braced list from splitting the macro's
        // arguments.
        QCOMPARE(shown, (QList<int>{5, 5}));
    }

    // Buttons 28 and 38 share one row shape in the table above (http, empty path); here their full
    // URLs must match exactly.
    void buttonsSharingATargetLoadTheSameAddress()
    {
        BrowserSheet browser;
        WebLinks links(browser, [](int) {});
        // The first address is kept, so the second press has a value to match.
        links.AdvGlowButton28Click();
        const QUrl legalActs = browser.requestedUrl();
        links.AdvGlowButton38Click();
        QCOMPARE(browser.requestedUrl(), legalActs);
    }

    void portalHostComesFromTheSettings()
    {
        BrowserSheet browser;
        WebLinks links(browser, [](int) {});
        links.AdvGlowButton29Click();
        // The whole URL, host, port and trailing slash included, must be equal to this value.
        QCOMPARE(browser.requestedUrl(), QUrl(QStringLiteral("http://127.0.0.1:8070/")));
    }

    void browserSheetHoldsOnlyTheNamedBrowser()
    {
        BrowserSheet browser;
        // The named view exists as soon as the sheet is built, before anything is loaded.
        auto* view = browser.findChild<QWidget*>(QStringLiteral("WebBrowser1"));
        QVERIFY(view != nullptr);
        QCOMPARE(view->accessibleName(), QStringLiteral("Przeglądarka"));
        // Only direct children are counted, so widgets inside the view itself do not count; the
        // view is the sheet's sole child widget.
        QCOMPARE(browser.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 1);
    }

    void launcherStartsProgramUnderProgramFolder_data()
    {
        QTest::addColumn<LaunchHandler>("handler");
        QTest::addColumn<QString>("program");

        // Paths are relative to the program folder and use forward slashes; the expected value is
        // built with native separators.
        QTest::newRow("Terminarz") << &AddOns::AdvGlowButton36Click << "dodatki/terminarz/planorix.exe";
        QTest::newRow("Kostra ZR, Kalkulator, Faktury ZR, Kosztorysy")
            << &AddOns::AdvGlowButton39Click << "dodatki/KOSTRAZR/KOSTRAZR.exe";
        QTest::newRow("Kalkulacje ZR, Wyceny") << &AddOns::AdvGlowButton48Click << "dodatki/kalkulacje/kalkulacje.exe";
    }

    // Started from another folder, the program still finds its add-ons under its own folder.
    void launcherStartsProgramUnderProgramFolder()
    {
        QFETCH(LaunchHandler, handler);
        QFETCH(QString, program);
        // Two distinct folders, so a path worked out from the current folder rather than from the
        // program folder would differ from the expected one.
        QTemporaryDir programFolder;
        QTemporaryDir elsewhere;
        const QString before = QDir::currentPath();
        // The current folder is changed before AddOns is built, so the lookup cannot rely on where
        // the process started.
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        test::ShellRecorder shell;
        AddOns addOns(programFolder.path());

        (addOns.*handler)();

        // The folder is restored before the comparisons, because a failing QCOMPARE returns from
        // the slot and would otherwise leave the process inside a temporary folder that is removed
        // at scope end.
        QDir::setCurrent(before);
        QCOMPARE(shell.started,
                 QStringList{QDir::toNativeSeparators(programFolder.path() + QLatin1Char('/') + program)});
        // Launchers start programs; they never open URLs.
        QVERIFY(shell.opened.isEmpty());
    }

    void relativeProgramFolderIsFixedWhenCreated()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("program/other")));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(root.path()));
        test::ShellRecorder shell;
        // The relative name "program" is given while the current folder is root, so it can only
        // mean root/program.
        AddOns addOns(QStringLiteral("program"));
        // Moving into program/other after construction: if the name were resolved at press time,
        // the path would become root/program/other/program/..., and the comparison below would
        // fail.
        QVERIFY(QDir::setCurrent(root.path() + QStringLiteral("/program/other")));

        addOns.AdvGlowButton36Click();

        QDir::setCurrent(before);
        QCOMPARE(shell.started, QStringList{QDir::toNativeSeparators(
                                    root.path() + QStringLiteral("/program/dodatki/terminarz/planorix.exe"))});
    }

    // With the desktop's own shell: nothing is there to start, and nothing is said.
    void missingAddOnIsSilent()
    {
        // An empty program folder, so none of the three add-ons exists; no ShellRecorder is made,
        // so the desktop's shell really is asked.
        QTemporaryDir programFolder;
        test::MessageRecorder messages;
        AddOns addOns(programFolder.path());

        addOns.AdvGlowButton36Click();
        addOns.AdvGlowButton39Click();
        addOns.AdvGlowButton48Click();

        // All three presses end without a message to the user.
        QVERIFY(messages.messages.isEmpty());
    }

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // "Notatnik" on a desktop: the usual editors first, then the desktop's default application for plain
    // text, then $VISUAL or $EDITOR in a terminal; when there is none of them, it says so. The search
    // path is one folder of stand-ins, "$BIN" in the table.
    void notatnikStartsTheDesktopsTextEditor_data()
    {
        // Each program listed here is made as an empty executable in the one temporary folder that
        // becomes PATH.
        QTest::addColumn<QStringList>("programs");  // on the search path
        QTest::addColumn<QString>("defaultEntry");  // the default application's desktop entry; "": no xdg-mime
        QTest::addColumn<QString>("visual");        // "": not set
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QStringList>("started");  // the program, then its arguments; empty: none is started
        // The entry's Exec line has the field code %U, which the expected argument lists leave
        // out.
        const QString tekst = "[Desktop Entry]\nName=Tekst\nExec=tekst --nowe-okno %U\n";
        // gedit is on the path and listed first here, yet mousepad is expected; a usual editor
        // also wins over the default entry and over VISUAL.
        QTest::newRow("the usual editors in their order")
            << QStringList{"gedit", "mousepad", "tekst", "nano", "x-terminal-emulator"} << tekst << "nano"
            << "nano" << QStringList{"$BIN/mousepad"};
        // None of the usual editors is installed, so the default entry's Exec is used: tekst
        // resolved to its full path in the folder, --nowe-okno kept and %U dropped.
        QTest::newRow("the desktop's default") << QStringList{"tekst", "nano", "x-terminal-emulator"} << tekst << "nano"
                                               << "" << QStringList{"$BIN/tekst", "--nowe-okno"};
        QTest::newRow("a default with quotes, escapes and codes")
            << QStringList{"mój edytor"}
            << "[Desktop Action nowe]\nExec=inny\n[Desktop Entry]\nExec=\"$BIN/mój edytor\" -t \"a \\\\\"b\\\\\" "
               "\\\\$c\"\\sd 100%% %f %i\n[Desktop Action inne]\nExec=inny\n"
            << ""
            << "" << QStringList{"$BIN/mój edytor", "-t", "a \"b\" $c", "d", "100%"};
        // Terminal=true wraps the command as xterm -e vim, with vim resolved in the folder and %F
        // dropped.
        QTest::newRow("a default that needs a terminal")
            << QStringList{"vim", "xterm"} << "[Desktop Entry]\nExec=vim %F\nTerminal=true\n"
            << ""
            << "" << QStringList{"$BIN/xterm", "-e", "$BIN/vim"};
        // The default names tekst, which is not on the path, so VISUAL is used, split into program
        // and argument and run in x-terminal-emulator with -e.
        QTest::newRow("the default not installed: VISUAL in a terminal")
            << QStringList{"nano", "x-terminal-emulator"} << tekst << "nano -m"
            << "" << QStringList{"$BIN/x-terminal-emulator", "-e", "$BIN/nano", "-m"};
        // VISUAL names a program that is not installed, so EDITOR is used; gnome-terminal gets
        // "--" before the command where the other terminals get -e.
        QTest::newRow("VISUAL not installed: EDITOR")
            << QStringList{"nano", "gnome-terminal"} << ""
            << "brak"
            << "nano" << QStringList{"$BIN/gnome-terminal", "--", "$BIN/nano"};
        // An editor without any terminal to run it in starts nothing and leads to the error.
        QTest::newRow("an editor but no terminal") << QStringList{"nano"} << ""
                                                   << "nano"
                                                   << "nano" << QStringList{};
        QTest::newRow("nothing at all") << QStringList{} << ""
                                        << ""
                                        << "" << QStringList{};
    }
    void notatnikStartsTheDesktopsTextEditor()
    {
        QFETCH(QStringList, programs);
        QFETCH(QString, defaultEntry);
        QFETCH(QString, visual);
        QFETCH(QString, editor);
        QFETCH(QStringList, started);
        QTemporaryDir bin, data;
        // Replaces the $BIN placeholder with the real temporary folder, in table texts and in the
        // entry file alike.
        const auto expanded = [&](QString text) {
            return text.replace(QStringLiteral("$BIN"), bin.path());
        };
        for (const QString& program : programs)
            makeProgram(bin.path(), program);
        // xdg-mime and the entry exist only in rows that give an entry; in the other rows xdg-mime
        // is missing altogether.
        if (!defaultEntry.isEmpty()) {
            // It names the entry only when asked as the desktop's tools ask.
            makeProgram(bin.path(), QStringLiteral("xdg-mime"),
                        "#!/bin/sh\n[ \"$*\" = \"query default text/plain\" ] && echo pl.example.Tekst.desktop\n");
            // The entry goes under data/applications, where a lookup through XDG_DATA_DIRS, set
            // below, finds it.
            QVERIFY(QDir(data.path()).mkpath(QStringLiteral("applications")));
            QFile entry(data.filePath(QStringLiteral("applications/pl.example.Tekst.desktop")));
            QVERIFY(entry.open(QIODevice::WriteOnly));
            entry.write(expanded(defaultEntry).toUtf8());
        }
        test::Environment environment;
        // PATH holds only the temporary folder, so only the programs made above can be found.
        environment.set("PATH", QFile::encodeName(bin.path()));
        environment.set("XDG_DATA_DIRS", QFile::encodeName(data.path()));
        environment.set("VISUAL", visual.isEmpty() ? QByteArray() : visual.toUtf8());
        environment.set("EDITOR", editor.isEmpty() ? QByteArray() : editor.toUtf8());
        test::ShellRecorder shell;
        QTemporaryDir programFolder;
        AddOns addOns(programFolder.path());

        // An empty expected list means the button must throw an Error whose message starts with
        // the text below, and must start nothing.
        if (started.isEmpty()) {
            QString said;
            try {
                // If nothing is thrown, `said` stays empty and the prefix check fails.
                addOns.AdvGlowButton37Click();
            } catch (const Error& error) {
                said = error.message();
            }
            QVERIFY2(said.startsWith(QStringLiteral("Nie znaleziono edytora tekstu: nie ma żadnego ze znanych "
                                                    "edytorów (gnome-text-editor, kwrite,")),
                     qPrintable(said));
            QVERIFY(shell.started.isEmpty());
            return;
        }
        addOns.AdvGlowButton37Click();
        // Placeholders in the expected parts are replaced only now, once the folder's path is
        // known.
        for (QString& part : started)
            part = expanded(part);
        // `started` holds just the program, and `startedWith` holds a single list with its
        // arguments.
        QCOMPARE(shell.started, QStringList{started.front()});
        QCOMPARE(shell.startedWith, QList<QStringList>{started.mid(1)});
        QVERIFY(shell.opened.isEmpty());
    }
#endif
};

// Before the application object exists, as in the program.
static const bool browserPrepared = (BrowserSheet::prepareApplication(), true);

WERANT_TEST_MAIN(LinksTest, QApplication)
#include "tst_links.moc"
