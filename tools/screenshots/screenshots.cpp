// Pictures of the program for the README: the windows of three editions on a demo program folder, driven
// through their controls as a user would, and saved from the screen (run it on a virtual display).
// Arguments: the demo program folder and the folder for the pictures.
#include "app/application.h"
#include "app/localization.h"
#include "app/program.h"
#include "catalogue/catalogue_sheet.h"
#include "catalogue/tszukdok.h"
#include "fleet/date_field.h"
#include "fleet/vehicle_sheet.h"
#include "help/help_window.h"
#include "links/browser_sheet.h"
#include "platform/shell.h"
#include "retrieval/retriever.h"
#include "ui/main/colour_choice.h"
#include "ui/main/key_tips.h"
#include "ui/main/ribbon.h"
#include "ui/main/status_strip.h"
#include "ui/main/tgl.h"
#include "update/update_check.h"
#include "widgets/db_grid.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <cstdio>
#include <functional>
#include <memory>

using namespace werant;

namespace {

// Nothing is opened or started while pictures are taken.
class QuietShell : public platform::Shell {
public:
    // Both overrides do nothing, so a click that would open a link or start another program leaves
    // the screen as it is.
    void open(const QUrl&) override {}
    void start(const QString&, const QStringList&) override {}
};

// The pictures folder, set once by main before any save; every file save writes goes into it.
QString output;

void save(const QString& name, const QRect& area = {})
{
    // The 400 ms wait lets the last input repaint before the grab.
    QTest::qWait(400);
    QScreen* screen = QGuiApplication::primaryScreen();
    // An invalid area means the whole primary screen; a valid one is clipped to it, so a window
    // near the edge plus its margin still gives a picture inside the screen.
    const QRect shot = area.isValid() ? area.intersected(screen->geometry()) : screen->geometry();
    const QString file = QDir(output).filePath(name + QStringLiteral(".png"));
    // Window id 0 grabs from the desktop as a whole, so menus and dialogs over the main window are
    // in the picture too.
    if (!screen->grabWindow(0, shot.x(), shot.y(), shot.width(), shot.height()).save(file))
        qFatal("cannot write %s", qPrintable(file));
    std::printf("%s\n", qPrintable(file));
}

// Around a window and whatever it opened below it, with a margin of the window behind.
QRect around(const QWidget& window, int margin = 24)
{
    // For example, a frame at 100,100 of 800×600 with the default margin becomes 76,76 of 848×648.
    return window.frameGeometry().adjusted(-margin, -margin, margin, margin);
}

template <typename T>
T* child(const QObject& parent, const char* name)
{
    // A missing control stops the run with its name rather than going on with a null pointer.
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr)
        qFatal("no control %s", name);
    return found;
}

// Waits until `ready` holds; the pictures make no sense without it.
void waitFor(const char* what, const std::function<bool()>& ready)
{
    // Polls every 50 ms and gives up once more than 15000 ms have passed, about 301 polls.
    for (int waited = 0; !ready(); waited += 50) {
        if (waited > 15000)
            qFatal("%s did not happen", what);
        QTest::qWait(50);
    }
}

// Runs `action` once a modal window is up, and waits for the modal call that brought it up.
void whileModal(const std::function<void(QWidget&)>& action, const std::function<void()>& open)
{
    // The modal call in open blocks until its window closes. The queued action therefore runs
    // inside that window's event loop, and it must close or accept the window for open to return.
    QTimer::singleShot(0, [action] {
        waitFor("a modal window", [] { return QApplication::activeModalWidget() != nullptr; });
        QWidget* window = QApplication::activeModalWidget();
        // Key clicks go to the active window, so typing waits until the new window has taken
        // activation.
        waitFor("its activation", [window] { return window->isActiveWindow(); });
        action(*window);
    });
    open();
}

// Each scenario holds its program in the unique_ptr, so that program and its windows end when the
// scenario returns, before the next edition starts.
std::unique_ptr<Program> start(const QString& folder, const QString& edition)
{
    auto program = std::make_unique<Program>(folder, edition);
    program->gl.showAtStart();
    if (!QTest::qWaitForWindowExposed(&program->gl))
        qFatal("the main window did not come up");
    program->gl.activateWindow();
    waitFor("the main window's activation", [&] { return program->gl.isActiveWindow(); });
    // A further 300 ms for the first paint after activation.
    QTest::qWait(300);
    return program;
}

void documentCentre(const QString& folder)
{
    auto program = start(folder, QStringLiteral("WERANT 2015 - DERAVOV DAVIZURODODO"));
    documents::CatalogueSheet* catalogue = program->gl.catalogue();
    QTreeView* tree = catalogue->TreeView2();
    // Looks for the first item anywhere in the tree whose text is exactly "Umowy" (MatchRecursive,
    // at most one hit).
    const QModelIndexList found = tree->model()->match(
        tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Umowy"), 1, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        qFatal("no category Umowy");
    tree->scrollTo(found.front());
    // A click at the centre of the item's rectangle selects it as a user would; scrollTo first
    // puts it in view.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.front()).center());
    save(QStringLiteral("catalogue"));

    // Ctrl+F on the main window brings up the search. The action types "umowa", takes the picture,
    // then Enter closes it.
    whileModal(
        [](QWidget& window) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("umowa"));
            save(QStringLiteral("search"), around(window, 120));
            QTest::keyClick(&window, Qt::Key_Return);
        },
        [&] { QTest::keyClick(&program->gl, Qt::Key_F, Qt::ControlModifier); });

    widgets::DbGrid* list = catalogue->DBGrid2();
    list->setFocus();
    // Selecting row 0 first makes it the current row before the double-click on its first cell.
    list->selectRow(0);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    QWidget* progress = nullptr;
    // The progress window is taken to be whichever window is active other than the main one.
    waitFor("the progress window", [&] {
        progress = QApplication::activeWindow();
        return progress != nullptr && progress != &program->gl;
    });
    // Gives the progress window 1500 ms to show some progress before the picture.
    QTest::qWait(1500);
    save(QStringLiteral("progress"), around(*progress, 120));
    progress->close();

    whileModal(
        [](QWidget& wizard) {
            // The enabled NextButton is taken as the sign that the update server has answered.
            waitFor("the answer of the update server",
                    [&wizard] { return child<QPushButton>(wizard, "NextButton")->isEnabled(); });
            save(QStringLiteral("update"), around(wizard, 120));
            wizard.close();
        },
        [&] { program->gl.updateCheck()->AdvGlowButton45Click(); });
}

void declarations(const QString& folder)
{
    auto program = start(folder, QStringLiteral("WERANT 2015-DEKLARACJE"));
    // The button is found by its page and button names through ribbonButton.
    QTest::mouseClick(program->gl.ribbonButton(QStringLiteral("AdvPage2"), QStringLiteral("AdvToolBarButton9")),
                      Qt::LeftButton);
    save(QStringLiteral("declarations"));
}

// Every command of the ribbon's add-on page, in an edition that offers all pages.
void ribbon(const QString& folder)
{
    auto program = start(folder, QStringLiteral("Trovix ZR"));
    ui::Ribbon* ribbon = program->gl.AdvToolBarPager1();
    // Switches the page directly, without a click, before the ribbon alone is pictured.
    ribbon->setActivePage(ribbon->page(QStringLiteral("AdvPage4")));
    save(QStringLiteral("ribbon"), QRect(ribbon->mapToGlobal(QPoint()), ribbon->size()));

    // The portal button, on the demo server's page: the browser engine is loaded by this first page.
    QTest::mouseClick(program->gl.ribbonButton(QStringLiteral("AdvPage4"), QStringLiteral("AdvGlowButton29")),
                      Qt::LeftButton);
    QWidget* view = program->gl.browser()->findChild<QWidget*>(QStringLiteral("WebBrowser1"));
    // The spy is set up after the click; the page loads asynchronously, so loadFinished still
    // arrives while wait runs, for up to 60 s.
    QSignalSpy loaded(view, SIGNAL(loadFinished(bool)));
    if (!loaded.wait(60000))
        qFatal("the portal page did not load");
    QTest::qWait(500);
    save(QStringLiteral("browser"));
}

void vehicles(const QString& folder)
{
    auto program = start(folder, QStringLiteral("WERANT 2015 - TRANSPORT"));
    fleet::VehicleSheet* sheet = program->gl.vehicles();
    // Row 0 is selected so that AdvGlowButton42 acts on the first vehicle.
    sheet->DBGrid6()->selectRow(0);
    whileModal(
        [](QWidget& window) {
            auto* date = child<fleet::DateField>(window, "DATAREJ");
            date->showCalendar();
            // The calendar opens outside the window, so the picture is the union of both areas,
            // the calendar with the default margin of 24.
            save(QStringLiteral("vehicle"), around(window, 120).united(around(*date->calendar())));
            date->calendar()->hide();
            // This click on AdvGlowButton26 is what ends the modal call here.
            QTest::mouseClick(child<QPushButton>(window, "AdvGlowButton26"), Qt::LeftButton);
        },
        [&] { QTest::mouseClick(child<QPushButton>(*sheet, "AdvGlowButton42"), Qt::LeftButton); });

    // "Usuń " and the bar that takes it back, then the bar's "Cofnij".
    sheet->DBGrid6()->selectRow(0);
    QTest::mouseClick(child<QPushButton>(*sheet, "AdvGlowButton41"), Qt::LeftButton);
    QTest::qWait(300);
    // The picture covers only the vehicle sheet, in screen coordinates.
    save(QStringLiteral("undo"), QRect(sheet->mapToGlobal(QPoint()), sheet->size()));
    QTest::mouseClick(child<QPushButton>(*sheet, "VehicleUndoButton"), Qt::LeftButton);

    // The start took the day's backup, so the window lists it.
    whileModal(
        [](QWidget& window) {
            child<QWidget>(window, "BackupList")->setFocus();
            QTest::qWait(300);
            save(QStringLiteral("backups"), around(window, 120));
            window.close();
        },
        [&] {
            QTest::mouseClick(program->gl.ribbonButton(QStringLiteral("AdvPage5"), QStringLiteral("AdvGlowButton57")),
                              Qt::LeftButton);
        });

    // "Rejestr pojazdów": the vehicles in this computer's files, an address of the firm's server typed in.
    whileModal(
        [](QWidget& window) {
            auto* address = child<QLineEdit>(window, "RegisterUri");
            address->setFocus();
            // Typed key by key into the address field for the picture only; the window is closed
            // without Ok.
            QTest::keyClicks(address, QStringLiteral("postgresql://biuro@serwer.firma/rejestr?sslmode=verify-full"));
            QTest::qWait(300);
            save(QStringLiteral("register"), around(window, 120));
            window.close();
        },
        [&] {
            QTest::mouseClick(program->gl.ribbonButton(QStringLiteral("AdvPage5"), QStringLiteral("RegisterSetting")),
                              Qt::LeftButton);
        });

    QTest::mouseClick(program->gl.ribbonButton(QStringLiteral("AdvPage3"), QStringLiteral("AdvGlowButton44")),
                      Qt::LeftButton);
    QTest::qWait(300);
    save(QStringLiteral("policies"));

    // "Drukuj": the preview of the policies as they will print.
    whileModal(
        [](QWidget& window) {
            // A fixed 1000×720 gives the preview picture the same size on every run.
            window.resize(1000, 720);
            QTest::qWait(600);
            save(QStringLiteral("print-preview"), around(window));
            window.close();
        },
        [&] {
            QTest::mouseClick(program->gl.ribbonButton(QStringLiteral("AdvPage3"), QStringLiteral("PrintButton")),
                              Qt::LeftButton);
        });
}

// The downloaded documents, the user's manual and "O programie".
void helpAndDownloads(const QString& folder)
{
    // A few documents as a user would have fetched them.
    for (const char* file : {"Umowy/Umowa o roboty budowlane.pdf", "Umowy/Aneks do umowy.docx",
                             "Umowy/Protokół odbioru robót.pdf", "BHP/Instrukcja BHP na budowie.pdf"}) {
        // Each file goes under "Pobrane/" in the demo folder, with its subfolder made by mkpath.
        // Each file, the .docx too, holds only the line "%PDF-1.4".
        const QString path = QDir(folder).filePath(QStringLiteral("Pobrane/") + QString::fromUtf8(file));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile document(path);
        if (!document.open(QIODevice::WriteOnly) || document.write("%PDF-1.4\n") < 0)
            qFatal("cannot write %s", qPrintable(path));
    }
    auto program = start(folder, QStringLiteral("WERANT 2015 - DERAVOV DAVIZURODODO"));
    QTest::mouseClick(program->gl.ribbonButton(QStringLiteral("AdvPage1"), QStringLiteral("AdvToolBarButton15")),
                      Qt::LeftButton);
    auto* tree = child<QTreeView>(program->gl, "TreeView1");
    QTest::qWait(300);
    const QModelIndexList found = tree->model()->match(
        tree->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Umowy"), 1, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        qFatal("no folder Umowy");
    tree->scrollTo(found.front());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.front()).center());
    save(QStringLiteral("downloads"));

    // F1 twice: the manual at the page of the sheet shown, then a search in it.
    QTimer::singleShot(0, [] {
        waitFor("the help menu", [] { return QApplication::activePopupWidget() != nullptr; });
        QTest::qWait(300);
        QWidget* menu = QApplication::activePopupWidget();
        save(QStringLiteral("help-menu"), around(*menu, 160));
        QTest::keyClick(menu, Qt::Key_F1);
    });
    QTest::keyClick(&program->gl, Qt::Key_F1);
    help::HelpWindow& manual = program->features.manual();
    // The manual is not modal, so nothing blocks; typing waits for its activation.
    waitFor("the manual", [&manual] { return manual.isActiveWindow(); });
    QTest::keyClicks(manual.SearchField(), QStringLiteral("pobrane"));
    QTest::qWait(300);
    save(QStringLiteral("help"), around(manual));
    manual.close();

    whileModal(
        [](QWidget& window) {
            save(QStringLiteral("about"), around(window, 120));
            window.close();
        },
        [&] {
            QTest::mouseClick(program->gl.ribbonButton(QStringLiteral("AdvPage5"), QStringLiteral("AdvGlowButton59")),
                              Qt::LeftButton);
        });
}

// "Kolory" on "Ustawienia", where "Ciemny" re-colours the running program; then the main sheets of three
// editions in the dark scheme.
void darkScheme(const QString& folder)
{
    {
        // Each edition runs in its own block, so one program ends before the next starts.
        auto program = start(folder, QStringLiteral("WERANT 2015 - DERAVOV DAVIZURODODO"));
        ui::Ribbon* ribbon = program->gl.AdvToolBarPager1();
        ribbon->setActivePage(ribbon->page(QStringLiteral("AdvPage5")));
        whileModal(
            [](QWidget& window) {
                // Focus goes to "Ciemny" first so the picture shows it focused but not yet
                // checked; the click after the picture checks it, and ColoursOk accepts.
                child<QRadioButton>(window, "ColoursDark")->setFocus();
                save(QStringLiteral("colours"), around(window, 120));
                child<QRadioButton>(window, "ColoursDark")->click();
                QTest::mouseClick(child<QPushButton>(window, "ColoursOk"), Qt::LeftButton);
            },
            [&] {
                QTest::mouseClick(
                    program->gl.ribbonButton(QStringLiteral("AdvPage5"), QStringLiteral("AdvGlowButton60")),
                    Qt::LeftButton);
            });
        // Back on AdvPage1 for the catalogue in the new colours.
        ribbon->setActivePage(ribbon->page(QStringLiteral("AdvPage1")));
        save(QStringLiteral("dark-catalogue"));
    }
    {
        // This block and the next take no colour step of their own before their pictures.
        auto program = start(folder, QStringLiteral("WERANT 2015-DEKLARACJE"));
        QTest::mouseClick(program->gl.ribbonButton(QStringLiteral("AdvPage2"), QStringLiteral("AdvToolBarButton9")),
                          Qt::LeftButton);
        save(QStringLiteral("dark-declarations"));
    }
    {
        auto program = start(folder, QStringLiteral("WERANT 2015 - TRANSPORT"));
        save(QStringLiteral("dark-vehicles"));
        QTest::mouseClick(program->gl.ribbonButton(QStringLiteral("AdvPage3"), QStringLiteral("AdvGlowButton44")),
                          Qt::LeftButton);
        save(QStringLiteral("dark-policies"));
    }
    // Returns the running application to the light colours, as main set them at the start, for the
    // keyboard pictures that follow.
    ui::applyColourChoice(ui::ColourChoice::Light);
}

// The keyboard: the ribbon's key tips on the page tabs and on a page's buttons, then the status bar
// under a list narrowed by a search typed from the keys alone.
void keyboard(const QString& folder)
{
    auto program = start(folder, QStringLiteral("Trovix ZR"));
    ui::Ribbon* ribbon = program->gl.AdvToolBarPager1();
    // 12 px taller than the ribbon, so the picture also takes in a strip below it.
    const QRect ribbonArea(ribbon->mapToGlobal(QPoint()), ribbon->size() + QSize(0, 12));
    // F10 brings up the key tips on the page tabs.
    QTest::keyClick(&program->gl, Qt::Key_F10);
    save(QStringLiteral("keytips"), ribbonArea);
    // D goes to the focused widget, or to the main window when nothing has focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &program->gl, Qt::Key_D);
    save(QStringLiteral("keytips-page"), ribbonArea);
    whileModal(
        [](QWidget& window) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("umowa"));
            QTest::keyClick(&window, Qt::Key_Return);
        },
        [&] { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &program->gl, Qt::Key_S); });
    // Without a window manager nothing gives the main window back its activation when the search closes.
    program->gl.activateWindow();
    waitFor("the main window's activation", [&] { return program->gl.isActiveWindow(); });
    // Down in the list moves the current row before the status strip is pictured.
    QTest::keyClick(program->features.catalogue->DBGrid2(), Qt::Key_Down);
    const QWidget& window = program->gl;
    const ui::StatusStrip* status = program->gl.statusStrip();
    const QPoint corner = status->mapToGlobal(QPoint(0, 0));
    // Spans the window's full width, from 160 px above the strip down to its bottom. A strip at
    // y=900 with height 24 gives y=740 and height 184.
    save(QStringLiteral("statusbar"), QRect(QPoint(window.mapToGlobal(QPoint()).x(), corner.y() - 160),
                                            QSize(window.width(), status->height() + 160)));
}

}  // namespace

int main(int argc, char** argv)
{
    // Runs before the Application object is built.
    links::BrowserSheet::prepareApplication();
    Application application(argc, argv);
    application.setApplicationName(QStringLiteral("werant"));
    usePolish(application);
    // Light colours at the start, so the pictures do not follow the desktop the tool runs on.
    ui::applyColourChoice(ui::ColourChoice::Light);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        qFatal("usage: werant_screenshots <demo program folder> <pictures folder>");
    // Both folders are made absolute because setCurrent below changes the directory relative paths
    // would be read against.
    const QString folder = QDir(arguments[1]).absolutePath();
    output = QDir(arguments[2]).absolutePath();
    QDir().mkpath(output);
    QDir::setCurrent(folder);
    QuietShell shell;
    // The shell lives on main's stack; the instance is reset to nullptr before it goes out of
    // scope.
    platform::Shell::setInstance(&shell);
    // The scenarios run in this fixed order; keyboard, last, relies on darkScheme having put the
    // light colours back.
    documentCentre(folder);
    declarations(folder);
    vehicles(folder);
    helpAndDownloads(folder);
    ribbon(folder);
    darkScheme(folder);
    keyboard(folder);
    platform::Shell::setInstance(nullptr);
    return 0;
}
