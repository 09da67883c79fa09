#include "tgl.h"

#include "catalogue/catalogue_sheet.h"
#include "common/edition.h"
#include "common/guard.h"
#include "data/fdb.h"
#include "declarations/declarations_sheet.h"
#include "downloads/downloads_sheet.h"
#include "fleet/backups.h"
#include "fleet/backups_window.h"
#include "fleet/policy_sheet.h"
#include "fleet/vehicle_sheet.h"
#include "links/add_ons.h"
#include "links/browser_sheet.h"
#include "links/web_links.h"
#include "platform/connectivity.h"
#include "retrieval/downloader.h"
#include "retrieval/retriever.h"
#include "ribbon.h"
#include "update/update_check.h"
#include "update/web_update.h"
#include "widgets/busy_pointer.h"
#include "widgets/deferred_icon.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <QFile>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// Registered on demand: the icons live in a static library.
static void registerRibbonIcons()
{
    Q_INIT_RESOURCE(ribbon_icons);
}

namespace werant::ui {

struct Tgl::GroupRow {
    const char* caption;
    std::vector<const Command*> commands;
};

struct Tgl::PageRow {
    const char* name;
    const char* caption;
    bool tabVisible;
    std::vector<GroupRow> groups;
};

namespace {

constexpr int resizeGrip = 5;

struct SheetRow {
    int number;
    const char* name;
};

const SheetRow sheets[] = {
    {documents::CatalogueSheet::sheetNumber, "TabSheet1"},
    {Tgl::employeesSheet, "TabSheet2"},
    {Tgl::contractorsSheet, "TabSheet3"},
    {Tgl::personnelFilesSheet, "TabSheet4"},
    {documents::DeclarationsSheet::sheetNumber, "TabSheet5"},
    {links::WebLinks::browserSheet, "TabSheet6"},
    {documents::DownloadsSheet::sheetNumber, "TabSheet9"},
    {fleet::VehicleSheet::sheetNumber, "TabSheet8"},
    {Tgl::emptySheet, "TabSheet10"},
    {fleet::PolicySheet::sheetNumber, "TabSheet11"},
};

}  // namespace

// The ribbon of the form, page by page, each group's buttons from left to right. A command listed on
// several pages is one action behind several buttons.
const std::vector<Tgl::PageRow>& Tgl::ribbonPages()
{
    using documents::CatalogueSheet;
    static const Command documents{"AdvToolBarButton11", "Dokumenty", "documents", {}, [](Tgl& gl) {
                                       gl.showSheet(CatalogueSheet::sheetNumber);
                                   }};
    static const Command search{"AdvToolBarButton12", "Szukaj dokumentu", "search", QKeySequence(Qt::CTRL | Qt::Key_F),
                                [](Tgl& gl) {
                                    gl.catalogue_->AdvToolBarButton12Click();
                                }};
    static const Command myDocuments{"AdvToolBarButton15", "Moje dokumenty", "downloads", {}, [](Tgl& gl) {
                                         gl.downloads_->AdvToolBarButton14Click();
                                     }};
    static const Command cit{"AdvToolBarButton10", "", "CIT", {}, [](Tgl& gl) {
                                 gl.declarations_->AdvToolBarButton10Click();
                             }};
    static const Command pit{"AdvToolBarButton9", "", "PIT", {}, [](Tgl& gl) {
                                 gl.declarations_->AdvToolBarButton9Click();
                             }};
    static const Command upl{"AdvToolBarButton8", "", "UPL", {}, [](Tgl& gl) {
                                 gl.declarations_->AdvToolBarButton8Click();
                             }};
    static const Command upo{"AdvToolBarButton7", "", "UPO", {}, [](Tgl& gl) {
                                 gl.declarations_->AdvToolBarButton7Click();
                             }};
    static const Command vat{"AdvToolBarButton6", "", "VAT", {}, [](Tgl& gl) {
                                 gl.declarations_->AdvToolBarButton6Click();
                             }};
    static const Command other{"AdvToolBarButton5", "", "INNE", {}, [](Tgl& gl) {
                                   gl.declarations_->AdvToolBarButton5Click();
                               }};
    static const Command help{"AdvToolBarButton13", "Pomoc", "help", QKeySequence(Qt::Key_F1), [](Tgl& gl) {
                                  gl.declarations_->AdvToolBarButton13Click();
                              }};
    static const Command vehicles{"AdvGlowButton43", "Samochody", "vehicles", {}, [](Tgl& gl) {
                                      gl.showSheet(fleet::VehicleSheet::sheetNumber);
                                  }};
    static const Command policies{"AdvGlowButton44", "Polisy i winiety", "policies", {}, [](Tgl& gl) {
                                      gl.policies_->refresh();
                                      gl.showSheet(fleet::PolicySheet::sheetNumber);
                                  }};
    static const Command employees{"AdvGlowButton30", "Szefa", "employees", {}, [](Tgl& gl) {
                                       gl.showSheet(employeesSheet);
                                   }};
    static const Command contractors{"AdvGlowButton31", "Sekretarki", "contractors", {}, [](Tgl& gl) {
                                         gl.showSheet(contractorsSheet);
                                     }};
    static const Command personnelFiles{"AdvGlowButton32", "Akta osobowe", "personnel-files", {}, [](Tgl& gl) {
                                            gl.showSheet(personnelFilesSheet);
                                        }};
    static const Command translator{"AdvGlowButton26", "Tłumacz", "translator", {}, [](Tgl& gl) {
                                        gl.webLinks_->AdvGlowButton26Click();
                                    }};
    static const Command maps{"AdvGlowButton27", "Mapy", "maps", {}, [](Tgl& gl) {
                                  gl.webLinks_->AdvGlowButton27Click();
                              }};
    static const Command legalActs{"AdvGlowButton28", "Akty prawne", "legal-acts", {}, [](Tgl& gl) {
                                       gl.webLinks_->AdvGlowButton28Click();
                                   }};
    static const Command news{"AdvGlowButton38", "Wiadomości", "news", {}, [](Tgl& gl) {
                                  gl.webLinks_->AdvGlowButton38Click();
                              }};
    static const Command portal{"AdvGlowButton29", "E-Firma", "portal", {}, [](Tgl& gl) {
                                    gl.webLinks_->AdvGlowButton29Click();
                                }};
    static const Command notepad{"AdvGlowButton37", "Notatnik", "notepad", {}, [](Tgl& gl) {
                                     gl.addOns_->AdvGlowButton37Click();
                                 }};
    static const Command scheduler{"AdvGlowButton36", "Terminarz", "scheduler", {}, [](Tgl& gl) {
                                       gl.addOns_->AdvGlowButton36Click();
                                   }};
    static const Command calculator{"AdvGlowButton46", "Kalkulator", "calculator", {}, [](Tgl& gl) {
                                        gl.addOns_->AdvGlowButton39Click();
                                    }};
    static const Command invoices{"AdvGlowButton47", "Faktury ZR", "invoices", {}, [](Tgl& gl) {
                                      gl.addOns_->AdvGlowButton39Click();
                                  }};
    static const Command calculations{"AdvGlowButton48", "Kalkulacje ZR", "calculations", {}, [](Tgl& gl) {
                                          gl.addOns_->AdvGlowButton48Click();
                                      }};
    static const Command costEstimation{"AdvGlowButton39", "Kostra ZR", "cost-estimation", {}, [](Tgl& gl) {
                                            gl.addOns_->AdvGlowButton39Click();
                                        }};
    static const Command update{"AdvGlowButton45", "Sprawdź aktualizacje", "update", {}, [](Tgl& gl) {
                                    gl.updateCheck_->AdvGlowButton45Click();
                                }};
    static const Command backups{"AdvGlowButton57", "Kopie zapasowe", "backups", {}, [](Tgl& gl) {
                                     gl.openBackups();
                                 }};
    static const Command pricing{"AdvGlowButton48", "Wyceny", "pricing", {}, [](Tgl& gl) {
                                     gl.addOns_->AdvGlowButton48Click();
                                 }};
    static const Command estimates{"AdvGlowButton39", "Kosztorysy", "estimates", {}, [](Tgl& gl) {
                                       gl.addOns_->AdvGlowButton39Click();
                                   }};
    static const Command codes{"AdvGlowButton50", "Kody CPV,CPC", "procurement-codes", {}, [](Tgl& gl) {
                                   gl.webLinks_->AdvGlowButton50Click();
                               }};
    static const Command bidding{"AdvGlowButton54", "Licytacje elektroniczne", "bidding", {}, [](Tgl& gl) {
                                     gl.webLinks_->AdvGlowButton54Click();
                                 }};
    static const Command auctions{"AdvGlowButton53", "Aukcje elektroniczne", "auctions", {}, [](Tgl& gl) {
                                      gl.webLinks_->AdvGlowButton53Click();
                                  }};
    static const Command europeanTenders{
        "AdvGlowButton52", "Europejskie zamówienia publiczne", "european-tenders", {}, [](Tgl& gl) {
            gl.webLinks_->AdvGlowButton52Click();
        }};
    static const Command procurementNotices{
        "AdvGlowButton56", "Polskie zamówienia publiczne", "procurement-notices", {}, [](Tgl& gl) {
            gl.webLinks_->AdvGlowButton56Click();
        }};

    static const std::vector<const Command*> addOns{&translator, &maps,      &legalActs,  &news,    &portal,
                                                    &notepad,    &scheduler, &calculator, &invoices};
    static const std::vector<PageRow> pages = [] {
        std::vector<const Command*> page4 = addOns;
        page4.push_back(&calculations);
        page4.push_back(&costEstimation);
        return std::vector<PageRow>{
            {"AdvToolBarPager11", "Bazy danych", false, {{"Niezbędniki", {&employees, &contractors, &personnelFiles}}}},
            {"AdvPage1", "Dokumenty", true, {{"Dokumenty", {&documents, &search, &myDocuments}}}},
            {"AdvPage2",
             "e - deklaracje",
             true,
             {{"Dokumenty", {&cit, &pit, &upl, &upo, &vat, &other}}, {"Instrukcje", {&help}}}},
            {"AdvPage3", "Flota samochodowa", true, {{"", {&vehicles, &policies}}}},
            {"AdvPage4", "Dodatki", true, {{"Dodatki", page4}}},
            {"AdvPage5", "Ustawienia", true, {{"", {&update, &backups}}}},
            {"AdvPage6",
             "Wyceny i Kosztorysy",
             true,
             {{"Wyceny i Kosztorysy",
               {&pricing, &estimates, &codes, &bidding, &auctions, &europeanTenders, &procurementNotices}}}},
            {"AdvPage8", "Dodatki", true, {{"Dodatki", addOns}}},
            {"AdvPage10", "Ustawienia", true, {{"", {&update, &backups}}}},
        };
    }();
    return pages;
}

std::vector<const Tgl::Command*> Tgl::commands()
{
    std::vector<const Command*> all;
    for (const PageRow& page : ribbonPages()) {
        for (const GroupRow& group : page.groups) {
            for (const Command* command : group.commands) {
                if (std::find(all.begin(), all.end(), command) == all.end())
                    all.push_back(command);
            }
        }
    }
    return all;
}

Tgl::Tgl(QString programFolder, QString buildTitle, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      programFolder_(std::move(programFolder)),
      buildTitle_(std::move(buildTitle))
{
    registerRibbonIcons();
    setObjectName(QStringLiteral("gl"));
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ribbon_ = new Ribbon(this);
    ribbon_->setTitle(QStringLiteral("Trovix ZR"));
    layout->addWidget(ribbon_);
    buildRibbon();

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
    connect(ribbon_, &Ribbon::closeClicked, this, &Tgl::closeButtonClick);
    connect(ribbon_, &Ribbon::maximizeClicked, this, guarded([this] { toggleMaximized(); }));
    connect(qApp, &QCoreApplication::aboutToQuit, this, guarded([this] { rememberPlacement(); }));

    // Applied while the window is created: asks for the default dial-up connection when offline.
    WebConnect1_ = new platform::Connectivity(this);
    WebConnect1_->setActive(true);
    WebConnect1_->setConnect(true);
    WebConnect1_->setPrompt(true);
}

Tgl::~Tgl() = default;

void Tgl::buildRibbon()
{
    for (const PageRow& pageRow : ribbonPages()) {
        RibbonPage* page =
            ribbon_->addPage(QString::fromLatin1(pageRow.name), QString::fromUtf8(pageRow.caption), pageRow.tabVisible);
        for (const GroupRow& groupRow : pageRow.groups) {
            RibbonGroup* group = page->addGroup(QString::fromUtf8(groupRow.caption));
            for (const Command* command : groupRow.commands) {
                QAction* shared = action(*command);
                if (shared == nullptr) {
                    const QString caption = QString::fromUtf8(command->caption);
                    const QString icon = QString::fromLatin1(command->icon);
                    shared = new QAction(this);
                    shared->setObjectName(QString::fromLatin1(command->name));
                    shared->setText(caption);
                    // A button without caption shows the declaration kind it stands for.
                    shared->setIcon(caption.isEmpty()
                                        ? documents::DeclarationsSheet::kindIcon(icon)
                                        : widgets::deferredIcon(QStringLiteral(":/ribbon/%1.svg").arg(icon)));
                    shared->setToolTip(caption.isEmpty() ? icon : caption);
                    shared->setShortcut(command->shortcut);
                    connect(shared, &QAction::triggered, this, guarded([this, command] { command->handler(*this); }));
                    actions_.emplace_back(command, shared);
                }
                group->addButton(QString::fromLatin1(command->name), shared);
            }
        }
    }
    ribbon_->setActivePage(ribbon_->page(QStringLiteral("AdvPage1")));
    offerShortcuts();
}

QAction* Tgl::action(const Command& command) const
{
    for (const auto& [known, action] : actions_) {
        if (known == &command)
            return action;
    }
    return nullptr;
}

void Tgl::offerShortcuts()
{
    for (const auto& [command, shared] : actions_) {
        if (command->shortcut.isEmpty())
            continue;
        bool offered = false;
        for (const PageRow& pageRow : ribbonPages()) {
            for (const GroupRow& group : pageRow.groups) {
                if (std::find(group.commands.begin(), group.commands.end(), command) != group.commands.end())
                    offered = offered || ribbon_->isPageTabVisible(ribbon_->page(QString::fromLatin1(pageRow.name)));
            }
        }
        if (offered)
            addAction(shared);
        else
            removeAction(shared);
    }
}

QToolButton* Tgl::ribbonButton(const QString& page, const QString& name) const
{
    RibbonPage* ribbonPage = ribbon_->page(page);
    return ribbonPage != nullptr ? ribbonPage->findChild<QToolButton*>(name) : nullptr;
}

void Tgl::setUp(data::Tfdb& fdb, documents::Tinstr& instr, documents::Tszukdok& szukdok, fleet::Tdauta& dauta)
{
    fdb_ = &fdb;
    const auto show = [this](int n) {
        showSheet(n);
    };
    const auto place = [this](int n, QWidget* content) {
        pages_->widget(n)->layout()->addWidget(content);
    };

    retriever_ = new documents::Retriever(
        programFolder_, [this] { return ribbon_->title(); }, this, this);
    catalogue_ = new documents::CatalogueSheet(fdb, szukdok, *retriever_, show);
    place(documents::CatalogueSheet::sheetNumber, catalogue_);
    declarations_ = new documents::DeclarationsSheet(fdb, *retriever_, instr, show);
    place(documents::DeclarationsSheet::sheetNumber, declarations_);
    browser_ = new links::BrowserSheet;
    place(links::WebLinks::browserSheet, browser_);
    downloads_ = new documents::DownloadsSheet(programFolder_, show);
    place(documents::DownloadsSheet::sheetNumber, downloads_);
    vehicleBanner_ = new fleet::PolicyBanner;
    place(fleet::VehicleSheet::sheetNumber, vehicleBanner_);
    vehicles_ = new fleet::VehicleSheet(fdb, dauta);
    place(fleet::VehicleSheet::sheetNumber, vehicles_);
    policies_ = new fleet::PolicySheet(fdb);
    place(fleet::PolicySheet::sheetNumber, policies_);
    connect(policies_, &fleet::PolicySheet::remindersChanged, vehicleBanner_,
            guarded([this](const QStringList& reminders) { vehicleBanner_->showReminders(reminders); }));
    webLinks_ = new links::WebLinks(*browser_, show, this);
    addOns_ = new links::AddOns(programFolder_, this);
    // The update list follows `soft`, which always holds the build's title.
    updateCheck_ = new update::UpdateCheck(
        buildTitle_, programFolder_, catalogue_->ListBox2(), [] { QCoreApplication::quit(); }, this);
    // The firm's data is read through the connections that hold it open under their exclusive lock.
    backups_ = std::make_unique<fleet::Backups>(programFolder_,
                                                QList<const data::Connection*>{&fdb.aDConnection4, &fdb.adConnection2});
    // An update that replaces files keeps a copy of the firm's data first; without one it stops.
    updateCheck_->WebUpdate1().setBeforeReplacing([this] { backups_->take(); });
}

void Tgl::showSheet(int n)
{
    if (n >= 0 && n < pages_->count())
        pages_->setCurrentIndex(n);
}

int Tgl::currentSheet() const
{
    return pages_->currentIndex();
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
        offerShortcuts();
    }

    // Once start-up is over, however far it got, policies and vignettes that have expired or soon expire
    // are named on the fleet sheets; nothing stops the start for them.
    QTimer::singleShot(0, this, guarded([this] { policies_->refresh(); }));

    // Opening the databases and reading the catalogue takes a moment.
    const widgets::BusyPointer busy;
    // 3. A waiting declarations database. When it cannot take the old one's place, the user is told and
    // the program goes on with the old one, which is still in place.
    guard([this] { fdb_->swapPendingDeclarations(); });
    // 4. The splitter of the documents sheet.
    catalogue_->addSplitter();
    // 5. The document database.
    fdb_->connectDocuments(choices.documentDatabase);
    // 6. and 7. The "E-Firma" button of AdvPage4, and the document database of "Selvo ZR".
    QToolButton* eFirma = ribbonButton(QStringLiteral("AdvPage4"), QStringLiteral("AdvGlowButton29"));
    eFirma->setText(QStringLiteral("Potral budowlany"));
    if (!choices.documentDatabaseReplaced.isEmpty())
        fdb_->connectDocuments(choices.documentDatabaseReplaced);
    eFirma->setText(choices.eFirmaCaption);
    eFirma->setAccessibleName(choices.eFirmaCaption);
    // 8. to 10. The other databases, the start-up queries and the identifier counter.
    fdb_->connectOthers();
    // Once a day, a backup copy of the firm's data; a failure is told and start-up goes on.
    guard([this] { backups_->takeDaily(); });
    fdb_->openStartupQueries();
    fdb_->seedCounter();
    // 11. Text sizes.
    catalogue_->setTextSize(10);
    declarations_->setTextSize(10);
    // 12. and 13. Sheets change only under program control from now on.
    pages_->tabBar()->hide();
    showSheet(documents::CatalogueSheet::sheetNumber);
    if (choices.firstSheet != documents::CatalogueSheet::sheetNumber)
        showSheet(choices.firstSheet);
    // 14. The category tree, looked up in the current folder; a missing file leaves the tree empty.
    if (QFile::exists(choices.treeFile))
        catalogue_->loadCategoryTree(choices.treeFile);
}

void Tgl::showAtStart()
{
    placement_ = Placement::load();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (placement_.maximized) {
        // Without a window manager a frameless window is not maximised for us: cover the screen first.
        setGeometry(available);
        showMaximized();
    } else {
        setGeometry(placement_.normalOn(available));
        show();
    }
}

void Tgl::toggleMaximized()
{
    const QScreen* shown = screen();
    const QRect available = shown != nullptr ? shown->availableGeometry() : geometry();
    if (isMaximized()) {
        showNormal();
        setGeometry(placement_.normalOn(available));
    } else {
        // Covering the screen first maximises the window where no window manager does it.
        placement_.normal = geometry();
        setGeometry(available);
        showMaximized();
    }
}

void Tgl::rememberPlacement()
{
    placement_.maximized = isMaximized();
    if (!placement_.maximized)
        placement_.normal = geometry();
    placement_.save();
}

void Tgl::changeEvent(QEvent* event)
{
    // A restored window has a thin border to grab for resizing; a maximised one has none.
    if (event->type() == QEvent::WindowStateChange) {
        const int margin = isMaximized() || isFullScreen() ? 0 : resizeGrip;
        layout()->setContentsMargins(margin, margin, margin, margin);
    }
    QWidget::changeEvent(event);
}

void Tgl::mousePressEvent(QMouseEvent* event)
{
    const Qt::Edges edges = edgesAt(size(), event->position().toPoint(), resizeGrip);
    if (event->button() != Qt::LeftButton || !edges || isMaximized())
        return QWidget::mousePressEvent(event);
    // The system resizes the window where it can; otherwise the window follows the pointer itself.
    if (windowHandle() != nullptr && windowHandle()->startSystemResize(edges))
        return;
    resizing_ = edges;
    resizeStart_ = event->globalPosition().toPoint();
    resizeFrom_ = geometry();
}

void Tgl::mouseMoveEvent(QMouseEvent* event)
{
    if (resizing_) {
        setGeometry(resized(resizeFrom_, resizing_, event->globalPosition().toPoint() - resizeStart_,
                            minimumSizeHint().expandedTo(QSize(400, 300))));
        return;
    }
    const Qt::Edges edges = isMaximized() ? Qt::Edges() : edgesAt(size(), event->position().toPoint(), resizeGrip);
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        setCursor(Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        setCursor(Qt::SizeHorCursor);
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void Tgl::mouseReleaseEvent(QMouseEvent* event)
{
    resizing_ = {};
    QWidget::mouseReleaseEvent(event);
}

void Tgl::dodajid()
{
    fdb_->advanceCounter();
}

void Tgl::openBackups()
{
    fleet::BackupsWindow window(*backups_, *fdb_, this);
    connect(&window, &fleet::BackupsWindow::restored, this, guarded([this] { policies_->refresh(); }));
    window.exec();
}

void Tgl::closeButtonClick()
{
    // A running download goes first, leaving nothing behind. Then the event loop ends at once: quit()
    // would first ask every window to close, and a window that stays open (the progress window while
    // it cancels) would turn the request down and leave the program running.
    if (retriever_)
        retriever_->WebCopy1().cancel();
    if (fdb_)
        fdb_->adConnection2.close();
    QCoreApplication::exit(0);
}

}  // namespace werant::ui
