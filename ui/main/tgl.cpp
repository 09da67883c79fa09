#include "tgl.h"

#include "catalogue/catalogue_sheet.h"
#include "common/edition.h"
#include "common/guard.h"
#include "data/fdb.h"
#include "declarations/declarations_sheet.h"
#include "downloads/downloads_sheet.h"
#include "features.h"
#include "fleet/backups.h"
#include "fleet/desktop_reminders.h"
#include "fleet/policy_sheet.h"
#include "fleet/register_link.h"
#include "fleet/vehicle_identifiers.h"
#include "fleet/vehicle_sheet.h"
#include "help/manual.h"
#include "key_tips.h"
#include "links/browser_sheet.h"
#include "links/web_links.h"
#include "list_output.h"
#include "platform/connectivity.h"
#include "retrieval/downloader.h"
#include "retrieval/retriever.h"
#include "ribbon.h"
#include "ribbon_commands.h"
#include "status_strip.h"
#include "widgets/busy_pointer.h"
#include "widgets/db_grid.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Registered on demand: the icons live in a static library.
static void registerRibbonIcons()
{
    Q_INIT_RESOURCE(ribbon_icons);
}

namespace werant::ui {

namespace {

struct SheetRow {
    int number;
    const char* name;
    const char* manualPage;  // the page of the user's manual about the sheet
};

const SheetRow sheets[] = {
    {documents::CatalogueSheet::sheetNumber, "TabSheet1", "dokumenty"},
    {Tgl::employeesSheet, "TabSheet2", "wprowadzenie"},
    {Tgl::contractorsSheet, "TabSheet3", "wprowadzenie"},
    {Tgl::personnelFilesSheet, "TabSheet4", "wprowadzenie"},
    {documents::DeclarationsSheet::sheetNumber, "TabSheet5", "deklaracje"},
    {links::WebLinks::browserSheet, "TabSheet6", "przegladarka"},
    {documents::DownloadsSheet::sheetNumber, "TabSheet9", "moje-dokumenty"},
    {fleet::VehicleSheet::sheetNumber, "TabSheet8", "samochody"},
    {Tgl::emptySheet, "TabSheet10", "wprowadzenie"},
    {fleet::PolicySheet::sheetNumber, "TabSheet11", "polisy"},
};

// Calls `pressed` in place of what the key `key` would do in the watched widget.
class KeyWatch : public QObject {
public:
    KeyWatch(int key, std::function<void()> pressed) : key_(key), pressed_(std::move(pressed)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != key_)
            return QObject::eventFilter(watched, event);
        pressed_();
        return true;
    }

private:
    int key_;
    std::function<void()> pressed_;
};

}  // namespace

Tgl::Tgl(QString buildTitle, QWidget* parent) : FramelessWindow(parent), buildTitle_(std::move(buildTitle))
{
    registerRibbonIcons();
    setObjectName(QStringLiteral("gl"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ribbon_ = new Ribbon(this);
    ribbon_->setTitle(QStringLiteral("Trovix ZR"));
    layout->addWidget(ribbon_);
    commands_ = std::make_unique<RibbonActions>(*ribbon_, *this);
    keyTips_ = new KeyTips(*ribbon_, *this);
    addWindowKeys();

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    for (const SheetRow& row : sheets) {
        auto* sheet = new QWidget(pages_);
        sheet->setObjectName(QString::fromLatin1(row.name));
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        pages_->insertTab(row.number, sheet, QString::fromLatin1(row.name));
    }
    layout->addWidget(pages_, 1);
    setWindowTitle(ribbon_->title());
    setTitleBar(ribbon_->titleBar());
    connect(ribbon_, &Ribbon::closeClicked, this, &Tgl::closeButtonClick);
    connect(ribbon_, &Ribbon::maximizeClicked, this, guarded([this] { toggleMaximized(); }));
    connect(this, &FramelessWindow::maximizedChanged, ribbon_,
            guarded([this](bool maximized) { ribbon_->setWindowMaximized(maximized); }));

    auto* helpKey = new QAction(this);
    helpKey->setObjectName(QStringLiteral("HelpMenuKey"));
    helpKey->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(helpKey);
    connect(helpKey, &QAction::triggered, this, guarded([this] { showHelpMenu(); }));

    // Applied while the window is created: asks for the default dial-up connection when offline.
    WebConnect1_ = new platform::Connectivity(this);
    WebConnect1_->setActive(true);
    WebConnect1_->setConnect(true);
    WebConnect1_->setPrompt(true);
}

Tgl::~Tgl() = default;

void Tgl::setUp(data::Tfdb& fdb, Features& features)
{
    fdb_ = &fdb;
    features_ = &features;
    const auto place = [this](int n, QWidget* content) {
        pages_->widget(n)->layout()->addWidget(content);
    };
    place(documents::CatalogueSheet::sheetNumber, features.catalogue);
    place(documents::DeclarationsSheet::sheetNumber, features.declarations);
    place(links::WebLinks::browserSheet, features.browser);
    place(documents::DownloadsSheet::sheetNumber, features.downloads);
    place(fleet::VehicleSheet::sheetNumber, features.vehicleBanner);
    place(fleet::VehicleSheet::sheetNumber, features.vehicles);
    place(fleet::PolicySheet::sheetNumber, features.policies);
    // Made after the sheets, so Tab reaches it after their controls.
    status_ = new StatusStrip(this);
    layout()->addWidget(status_);
    connect(pages_, &QTabWidget::currentChanged, this, guarded([this] { updateStatus(); }));
    connect(fdb_, &data::Tfdb::registerLinkChanged, this, guarded([this] { updateStatus(); }));
    for (data::Query* query : {&fdb.addok, &fdb.adauta}) {
        connect(query, &data::Query::reset, this, guarded([this] { updateStatus(); }));
        connect(query, &data::Query::appended, this, guarded([this] { updateStatus(); }));
        connect(query, &data::Query::rowChanged, this, guarded([this] { updateStatus(); }));
    }
    connect(features.catalogue, &documents::CatalogueSheet::filterChanged, this, guarded([this] { updateStatus(); }));
    connect(status_, &StatusStrip::clearClicked, this, guarded([this] {
                features_->catalogue->clearFilter();
                features_->catalogue->DBGrid2()->setFocus(Qt::OtherFocusReason);
            }));
    commands_->bind({.window = *this,
                     .showSheet = [this](int n) { showSheet(n); },
                     .fdb = fdb,
                     .catalogue = *features.catalogue,
                     .declarations = *features.declarations,
                     .downloads = *features.downloads,
                     .policies = *features.policies,
                     .backups = *features.backups,
                     .webLinks = *features.webLinks,
                     .addOns = *features.addOns,
                     .updateCheck = *features.updateCheck,
                     .openManual = [this] { openManual(); },
                     .about = [&features]() -> help::AboutWindow& { return features.about(); },
                     .shownList =
                         [this] {
                             return listOnSheet(currentSheet(), *features_, soft.isEmpty() ? buildTitle_ : soft);
                         }});
}

QToolButton* Tgl::ribbonButton(const QString& page, const QString& name) const
{
    RibbonPage* ribbonPage = ribbon_->page(page);
    return ribbonPage != nullptr ? ribbonPage->findChild<QToolButton*>(name) : nullptr;
}

QAction* Tgl::action(const RibbonCommand& command) const
{
    return commands_->action(command);
}

void Tgl::showSheet(int n)
{
    if (n < 0 || n >= pages_->count())
        return;
    pages_->setCurrentIndex(n);
    focusSheet();
}

void Tgl::focusSheet()
{
    // The keys follow the user to the sheet shown, unless they are in it already: its first control
    // takes them, so the arrows work in its list at once.
    QWidget* sheet = pages_->currentWidget();
    const QWidget* focused = focusWidget();
    if (sheet == nullptr || (focused != nullptr && sheet->isAncestorOf(focused)))
        return;
    // The sheet's controls lie in the window's Tab order where they were placed, not next to the sheet.
    for (QWidget* next = sheet->nextInFocusChain(); next != sheet; next = next->nextInFocusChain()) {
        if (sheet->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) != 0 && next->focusProxy() == nullptr &&
            next->isEnabled() && next->isVisibleTo(sheet)) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

int Tgl::currentSheet() const
{
    return pages_->currentIndex();
}

documents::CatalogueSheet* Tgl::catalogue() const
{
    return features_->catalogue;
}

fleet::VehicleSheet* Tgl::vehicles() const
{
    return features_->vehicles;
}

fleet::PolicySheet* Tgl::policies() const
{
    return features_->policies;
}

links::BrowserSheet* Tgl::browser() const
{
    return features_->browser;
}

update::UpdateCheck* Tgl::updateCheck() const
{
    return features_->updateCheck;
}

void Tgl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    FormShow();
}

void Tgl::FormShow()
{
    // 1. The edition.
    soft = buildTitle_;
    const edition::Edition choices = edition::forTitle(soft);

    // 2. The ribbon rule.
    if (choices.ribbonRule) {
        ribbon_->setTitle(soft);
        setWindowTitle(soft);
        ribbon_->page(QStringLiteral("AdvPage1"))->setCaption(QStringLiteral("Baza dokumentów"));
        for (const QString& hidden : choices.ribbonRule->hiddenPages)
            ribbon_->setPageTabVisible(ribbon_->page(hidden), false);
        ribbon_->setActivePage(ribbon_->page(choices.ribbonRule->activePage));
        commands_->offerShortcuts();
    }

    // Once start-up is over, however far it got, policies and vignettes that have expired or soon expire
    // are named on the fleet sheets and on the desktop; nothing stops the start for them. Asked for when
    // start-up ends, not before: a window it shows (the register's password) runs events, and the
    // policies are read once the register is linked.
    const auto remind = qScopeGuard([this] {
        QTimer::singleShot(0, this, guarded([this] { features_->policies->refresh(); }));
        QTimer::singleShot(0, this, guarded([this] { features_->desktopReminders->start(); }));
    });

    // Opening the databases and reading the catalogue takes a moment.
    const widgets::BusyPointer busy;
    // 3. A waiting declarations database. When it cannot take the old one's place, the user is told and
    // the program goes on with the old one, which is still in place.
    guard([this] { fdb_->swapPendingDeclarations(); });
    // 4. The splitter of the documents sheet.
    features_->catalogue->addSplitter();
    // 5. The document database.
    fdb_->connectDocuments(choices.documentDatabase);
    // 6. and 7. The "E-Firma" button of AdvPage4, and the document database of "Selvo ZR".
    QToolButton* eFirma = ribbonButton(QStringLiteral("AdvPage4"), QStringLiteral("AdvGlowButton29"));
    eFirma->setText(QStringLiteral("Potral budowlany"));
    if (!choices.documentDatabaseReplaced.isEmpty())
        fdb_->connectDocuments(choices.documentDatabaseReplaced);
    eFirma->setText(choices.eFirmaCaption);
    eFirma->setAccessibleName(choices.eFirmaCaption);
    // 8. to 10. The other databases, the start-up queries and the identifier counter; the fleet's tables
    // and the counter on the firm's server when a register is set.
    if (!registerUri_.isEmpty())
        fleet::linkRegister(this, *fdb_, registerUri_, fleet::passwordDialog(this));
    fdb_->connectOthers();
    // Once a day, a backup copy of the firm's data; a failure is told and start-up goes on. A register on
    // the server is backed up by the server.
    if (fdb_->registerServer() == nullptr)
        guard([this] { features_->backups->takeDaily(); });
    fdb_->openStartupQueries();
    fdb_->seedCounter();
    // 11. Text sizes.
    features_->catalogue->setTextSize(10);
    features_->declarations->setTextSize(10);
    // 12. and 13. Sheets change only under program control from now on.
    pages_->tabBar()->hide();
    // The hidden tabs would still be a stop of the Tab key, where the keyboard focus would stay stuck.
    pages_->setFocusPolicy(Qt::NoFocus);
    pages_->tabBar()->setFocusPolicy(Qt::NoFocus);
    showSheet(documents::CatalogueSheet::sheetNumber);
    if (choices.firstSheet != documents::CatalogueSheet::sheetNumber)
        showSheet(choices.firstSheet);
    // 14. The category tree, looked up in the current folder; a missing file leaves the tree empty.
    if (QFile::exists(choices.treeFile))
        features_->catalogue->loadCategoryTree(choices.treeFile);
    // The sheet's controls are all on show now (the tree once it is read).
    focusSheet();
}

QString Tgl::manualPage(int n)
{
    for (const SheetRow& row : sheets) {
        if (row.number == n)
            return QString::fromLatin1(row.manualPage);
    }
    return help::Manual::pages().constFirst().name;
}

void Tgl::openManual()
{
    features_->manual().showPage(manualPage(currentSheet()));
}

void Tgl::showHelpMenu()
{
    if (features_ == nullptr)
        return;
    const auto commandAction = [this](const char* name) {
        return findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    };
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("HelpMenu"));
    menu.setAccessibleName(QStringLiteral("Pomoc"));
    const std::optional<help::ManualPage> page = help::Manual::page(manualPage(currentSheet()));
    QAction* manual =
        menu.addAction(QIcon(QStringLiteral(":/ribbon/manual.svg")),
                       QStringLiteral("&Podręcznik użytkownika: %1\tF1").arg(page ? page->title : QString()));
    manual->setObjectName(QStringLiteral("HelpMenuManual"));
    QAction* instructions = nullptr;
    if (ribbon_->isPageTabVisible(ribbon_->page(QStringLiteral("AdvPage2")))) {
        instructions = menu.addAction(QIcon(QStringLiteral(":/ribbon/help.svg")),
                                      QStringLiteral("&Instrukcje pomocnicze do e-deklaracji"));
        instructions->setObjectName(QStringLiteral("HelpMenuInstructions"));
    }
    menu.addSeparator();
    QAction* about = menu.addAction(QIcon(QStringLiteral(":/ribbon/about.svg")), QStringLiteral("&O programie"));
    about->setObjectName(QStringLiteral("HelpMenuAbout"));

    // F1 pressed again goes straight to the manual, as a second press of the help key does elsewhere.
    bool again = false;
    KeyWatch helpKey(Qt::Key_F1, [&menu, &again] {
        again = true;
        menu.close();
    });
    menu.installEventFilter(&helpKey);
    const QPoint corner = mapToGlobal(QPoint(width() - menu.sizeHint().width() - 8, ribbon_->titleBar()->height()));
    menu.setActiveAction(manual);
    QAction* chosen = menu.exec(corner, manual);
    if (again)
        chosen = manual;
    // The chosen command runs once the menu is gone.
    if (chosen == manual)
        openManual();
    else if (chosen != nullptr && chosen == instructions)
        commandAction("AdvToolBarButton13")->trigger();
    else if (chosen == about)
        commandAction("AdvGlowButton59")->trigger();
}

bool Tgl::bringToFront()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
    return isVisible() && !isMinimized();
}

void Tgl::addWindowKeys()
{
    const auto add = [this](const char* name, const QString& text, const QList<QKeySequence>& keys, auto handler) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        // The sheets' own page area would take Ctrl+Tab for its hidden tabs.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, guarded(handler));
        addAction(action);
    };
    add("FoldRibbon", QStringLiteral("Zwiń wstążkę"), {QKeySequence(Qt::CTRL | Qt::Key_F1)},
        [this] { ribbon_->setFolded(!ribbon_->isFolded()); });
    add("NextRibbonPage", QStringLiteral("Następna strona wstążki"),
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        [this] { ribbon_->stepActivePage(1); });
    add("PreviousRibbonPage", QStringLiteral("Poprzednia strona wstążki"),
        // Shift+Tab comes as Backtab.
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        [this] { ribbon_->stepActivePage(-1); });
    add("Quit", QStringLiteral("Zakończ"), {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_W)},
        [this] { closeButtonClick(); });
}

void Tgl::updateStatus()
{
    if (fdb_ == nullptr)
        return;
    status_->tellRegister(fdb_->registerServer() != nullptr ? fleet::linkState(*fdb_) : QString());
    switch (currentSheet()) {
    case documents::CatalogueSheet::sheetNumber:
        status_->tell(StatusStrip::documents(fdb_->addok.loadedCount(), fdb_->addok.storedCount()),
                      features_->catalogue->filterInWords());
        break;
    case fleet::VehicleSheet::sheetNumber:
        status_->tell(StatusStrip::vehicles(fdb_->adauta.loadedCount()), {});
        break;
    default:
        status_->tell({}, {});
        break;
    }
}

void Tgl::dodajid()
{
    fleet::advanceCounter(*fdb_);
}

void Tgl::closeButtonClick()
{
    // A running download goes first, leaving nothing behind. Then the event loop ends at once: quit()
    // would first ask every window to close, and a window that stays open (the progress window while
    // it cancels) would turn the request down and leave the program running.
    if (features_)
        features_->retriever->WebCopy1().cancel();
    if (fdb_)
        fdb_->adConnection2.close();
    QCoreApplication::exit(0);
}

}  // namespace werant::ui
