// The program driven by the keyboard alone, through the real main window: key tips on the ribbon, the
// window's keys, the lists and the dialogs; every step a key press sent where the keyboard focus is.
#include "app/application.h"
#include "app/program.h"
#include "catalogue/catalogue_sheet.h"
#include "data/fdb.h"
#include "fleet/date_field.h"
#include "fleet/vehicle_sheet.h"
#include "links/browser_sheet.h"
#include "links/web_addresses.h"
#include "support/recorders.h"
#include "support/test_main.h"
#include "tools/demo/demo_folder.h"
#include "ui/main/key_tips.h"
#include "ui/main/ribbon.h"
#include "ui/main/status_strip.h"
#include "ui/main/tgl.h"
#include "widgets/db_grid.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

using namespace werant;

namespace {

QWidget* mainWindow = nullptr;

// Where the keys go: the focused control, else the active window. A desktop gives the main window back
// its activation when a window over it closes; the offscreen platform leaves the closed one active.
QWidget* keyTarget()
{
    const QWidget* active = QApplication::activeWindow();
    if ((active == nullptr || !active->isVisible()) && mainWindow != nullptr)
        QApplication::setActiveWindow(mainWindow);
    if (QWidget* focused = QApplication::focusWidget())
        return focused;
    return QApplication::activeWindow();
}

// Presses the keys of `sequence`, separated by blanks: "Alt" alone, key names as QKeySequence reads them
// ("Ctrl+F1", "Esc", "Return", "Shift+Tab"), or letters.
void press(const QString& sequence)
{
    for (const QString& name : sequence.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QWidget* target = keyTarget();
        QVERIFY2(target != nullptr, qPrintable(name));
        if (name == QLatin1String("Alt")) {
            QTest::keyClick(target, Qt::Key_Alt);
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

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<test::MessageRecorder> messages;
    std::unique_ptr<test::ShellRecorder> shell;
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
        demo::make(dir.path());
        QDir::setCurrent(dir.path());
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
        shell->opened.clear();
        shell->started.clear();
    }

    void cleanupTestCase()
    {
        mainWindow = nullptr;
        program.reset();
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
};

WERANT_TEST_MAIN(KeyboardTest, werant::Application)
#include "tst_keyboard.moc"
