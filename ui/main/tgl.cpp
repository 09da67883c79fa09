#include "tgl.h"

#include "common/edition.h"
#include "common/guard.h"
#include "data/fdb.h"
#include "documents/catalogue_sheet.h"
#include "documents/declarations_sheet.h"
#include "documents/downloads_sheet.h"
#include "documents/retriever.h"
#include "fleet/vehicle_sheet.h"
#include "links/add_ons.h"
#include "links/browser_sheet.h"
#include "links/web_links.h"
#include "platform/connectivity.h"
#include "ribbon.h"
#include "update/update_check.h"

#include <QApplication>
#include <QFile>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace werant::ui {

namespace {

struct ButtonRow {
    const char* name;
    const char* caption;
    QStyle::StandardPixmap icon;
};

struct GroupRow {
    const char* caption;
    std::vector<ButtonRow> buttons;
};

struct PageRow {
    const char* name;
    const char* caption;
    bool tabVisible;
    std::vector<GroupRow> groups;
};

// The ribbon of the form, page by page, each group's buttons from left to right. Buttons that share
// a name on different pages run the same handler.
const std::vector<PageRow>& ribbonPages()
{
    static const ButtonRow dodatkiCommon[] = {
        {"AdvGlowButton26", "Tłumacz", QStyle::SP_DriveNetIcon},
        {"AdvGlowButton27", "Mapy", QStyle::SP_DriveNetIcon},
        {"AdvGlowButton28", "Akty prawne", QStyle::SP_DriveNetIcon},
        {"AdvGlowButton38", "Wiadomości", QStyle::SP_DriveNetIcon},
        {"AdvGlowButton29", "E-Firma", QStyle::SP_DriveNetIcon},
        {"AdvGlowButton37", "Notatnik", QStyle::SP_FileIcon},
        {"AdvGlowButton36", "Terminarz", QStyle::SP_ComputerIcon},
        {"AdvGlowButton46", "Kalkulator", QStyle::SP_ComputerIcon},
        {"AdvGlowButton47", "Faktury ZR", QStyle::SP_ComputerIcon},
    };
    std::vector<ButtonRow> page4(std::begin(dodatkiCommon), std::end(dodatkiCommon));
    page4.push_back({"AdvGlowButton48", "Kalkulacje ZR", QStyle::SP_ComputerIcon});
    page4.push_back({"AdvGlowButton39", "Kostra ZR", QStyle::SP_ComputerIcon});
    const std::vector<ButtonRow> page8(std::begin(dodatkiCommon), std::end(dodatkiCommon));

    static const std::vector<PageRow> pages = {
        {"AdvToolBarPager11",
         "Bazy danych",
         false,
         {{"Niezbędniki",
           {{"AdvGlowButton30", "Szefa", QStyle::SP_DirIcon},
            {"AdvGlowButton31", "Sekretarki", QStyle::SP_DirIcon},
            {"AdvGlowButton32", "Akta osobowe", QStyle::SP_DirIcon}}}}},
        {"AdvPage1",
         "Dokumenty",
         true,
         {{"Dokumenty",
           {{"AdvToolBarButton11", "Dokumenty", QStyle::SP_FileDialogDetailedView},
            {"AdvToolBarButton12", "Szukaj dokumentu", QStyle::SP_FileDialogContentsView},
            {"AdvToolBarButton15", "Moje dokumenty", QStyle::SP_DirHomeIcon}}}}},
        {"AdvPage2",
         "e - deklaracje",
         true,
         {{"Dokumenty",
           {{"AdvToolBarButton10", "", QStyle::SP_CustomBase},
            {"AdvToolBarButton9", "", QStyle::SP_CustomBase},
            {"AdvToolBarButton8", "", QStyle::SP_CustomBase},
            {"AdvToolBarButton7", "", QStyle::SP_CustomBase},
            {"AdvToolBarButton6", "", QStyle::SP_CustomBase},
            {"AdvToolBarButton5", "", QStyle::SP_CustomBase}}},
          {"Instrukcje", {{"AdvToolBarButton13", "Pomoc", QStyle::SP_DialogHelpButton}}}}},
        {"AdvPage3", "Flota samochodowa", true, {{"", {{"AdvGlowButton43", "Samochody", QStyle::SP_DriveHDIcon}}}}},
        {"AdvPage4", "Dodatki", true, {{"Dodatki", page4}}},
        {"AdvPage5",
         "Ustawienia",
         true,
         {{"", {{"AdvGlowButton45", "Sprawdź aktualizacje", QStyle::SP_BrowserReload}}}}},
        {"AdvPage6",
         "Wyceny i Kosztorysy",
         true,
         {{"Wyceny i Kosztorysy",
           {{"AdvGlowButton48", "Wyceny", QStyle::SP_ComputerIcon},
            {"AdvGlowButton39", "Kosztorysy", QStyle::SP_ComputerIcon},
            {"AdvGlowButton50", "Kody CPV,CPC", QStyle::SP_DriveNetIcon},
            {"AdvGlowButton54", "Licytacje elektroniczne", QStyle::SP_DriveNetIcon},
            {"AdvGlowButton53", "Aukcje elektroniczne", QStyle::SP_DriveNetIcon},
            {"AdvGlowButton52", "Europejskie zamówienia publiczne", QStyle::SP_DriveNetIcon},
            {"AdvGlowButton56", "Polskie zamówienia publiczne", QStyle::SP_DriveNetIcon}}}}},
        {"AdvPage8", "Dodatki", true, {{"Dodatki", page8}}},
        {"AdvPage10",
         "Ustawienia",
         true,
         {{"", {{"AdvGlowButton45", "Sprawdź aktualizacje", QStyle::SP_BrowserReload}}}}},
    };
    return pages;
}

// The declaration kinds of the buttons AdvToolBarButton10 to AdvToolBarButton5.
const char* const declarationKinds[][2] = {
    {"AdvToolBarButton10", "CIT"}, {"AdvToolBarButton9", "PIT"}, {"AdvToolBarButton8", "UPL"},
    {"AdvToolBarButton7", "UPO"},  {"AdvToolBarButton6", "VAT"}, {"AdvToolBarButton5", "INNE"},
};

const char* const sheetNames[] = {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4", "TabSheet5",
                                  "TabSheet6", "TabSheet9", "TabSheet8", "TabSheet10"};

}  // namespace

Tgl::Tgl(QString programFolder, QString buildTitle, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      programFolder_(std::move(programFolder)),
      buildTitle_(std::move(buildTitle))
{
    setObjectName(QStringLiteral("gl"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ribbon_ = new Ribbon(this);
    ribbon_->setTitle(QStringLiteral("Trovix ZR"));
    layout->addWidget(ribbon_);
    buildRibbon();

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    for (const char* name : sheetNames) {
        auto* sheet = new QWidget(pages_);
        sheet->setObjectName(QString::fromLatin1(name));
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        pages_->addTab(sheet, QString::fromLatin1(name));
    }
    layout->addWidget(pages_, 1);
    setWindowTitle(ribbon_->title());
    connect(ribbon_, &Ribbon::closeClicked, this, &Tgl::closeButtonClick);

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
            for (const ButtonRow& button : groupRow.buttons) {
                const QIcon icon = button.icon == QStyle::SP_CustomBase ? QIcon() : style()->standardIcon(button.icon);
                group->addButton(QString::fromLatin1(button.name), QString::fromUtf8(button.caption), icon);
            }
        }
    }
    for (const auto& [name, kind] : declarationKinds) {
        QToolButton* button = ribbonButton(QStringLiteral("AdvPage2"), QString::fromLatin1(name));
        button->setIcon(documents::DeclarationsSheet::kindIcon(QString::fromLatin1(kind)));
        button->setAccessibleName(QString::fromLatin1(kind));
        button->setToolTip(QString::fromLatin1(kind));
    }
    ribbon_->setActivePage(ribbon_->page(QStringLiteral("AdvPage1")));
}

QToolButton* Tgl::ribbonButton(const QString& page, const QString& name) const
{
    RibbonPage* ribbonPage = ribbon_->page(page);
    return ribbonPage != nullptr ? ribbonPage->findChild<QToolButton*>(name) : nullptr;
}

void Tgl::wire(const QString& name, const std::function<void()>& handler)
{
    for (RibbonPage* page : ribbon_->pages()) {
        for (QToolButton* button : page->findChildren<QToolButton*>(name))
            connect(button, &QToolButton::clicked, this, handler);
    }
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
    place(0, catalogue_);
    declarations_ = new documents::DeclarationsSheet(fdb, *retriever_, instr, show);
    place(documents::DeclarationsSheet::sheetNumber, declarations_);
    browser_ = new links::BrowserSheet;
    place(links::WebLinks::browserSheet, browser_);
    downloads_ = new documents::DownloadsSheet(programFolder_, show);
    place(documents::DownloadsSheet::sheetNumber, downloads_);
    vehicles_ = new fleet::VehicleSheet(fdb, dauta);
    place(7, vehicles_);
    webLinks_ = new links::WebLinks(*browser_, show, this);
    addOns_ = new links::AddOns(programFolder_, this);
    // The update list follows `soft`, which always holds the build's title.
    updateCheck_ = new update::UpdateCheck(
        buildTitle_, programFolder_, catalogue_->ListBox2(), [] { QCoreApplication::quit(); }, this);

    wire(QStringLiteral("AdvToolBarButton11"), [this] { showSheet(0); });
    wire(QStringLiteral("AdvToolBarButton12"), [this] { catalogue_->AdvToolBarButton12Click(); });
    wire(QStringLiteral("AdvToolBarButton15"), [this] { downloads_->AdvToolBarButton14Click(); });
    wire(QStringLiteral("AdvToolBarButton10"), [this] { declarations_->AdvToolBarButton10Click(); });
    wire(QStringLiteral("AdvToolBarButton9"), [this] { declarations_->AdvToolBarButton9Click(); });
    wire(QStringLiteral("AdvToolBarButton8"), [this] { declarations_->AdvToolBarButton8Click(); });
    wire(QStringLiteral("AdvToolBarButton7"), [this] { declarations_->AdvToolBarButton7Click(); });
    wire(QStringLiteral("AdvToolBarButton6"), [this] { declarations_->AdvToolBarButton6Click(); });
    wire(QStringLiteral("AdvToolBarButton5"), [this] { declarations_->AdvToolBarButton5Click(); });
    wire(QStringLiteral("AdvToolBarButton13"), [this] { declarations_->AdvToolBarButton13Click(); });
    wire(QStringLiteral("AdvGlowButton43"), [this] { showSheet(7); });
    wire(QStringLiteral("AdvGlowButton30"), [this] { showSheet(1); });
    wire(QStringLiteral("AdvGlowButton31"), [this] { showSheet(2); });
    wire(QStringLiteral("AdvGlowButton32"), [this] { showSheet(3); });
    wire(QStringLiteral("AdvGlowButton26"), [this] { webLinks_->AdvGlowButton26Click(); });
    wire(QStringLiteral("AdvGlowButton27"), [this] { webLinks_->AdvGlowButton27Click(); });
    wire(QStringLiteral("AdvGlowButton28"), [this] { webLinks_->AdvGlowButton28Click(); });
    wire(QStringLiteral("AdvGlowButton38"), [this] { webLinks_->AdvGlowButton38Click(); });
    wire(QStringLiteral("AdvGlowButton29"), [this] { webLinks_->AdvGlowButton29Click(); });
    wire(QStringLiteral("AdvGlowButton50"), [this] { webLinks_->AdvGlowButton50Click(); });
    wire(QStringLiteral("AdvGlowButton54"), [this] { webLinks_->AdvGlowButton54Click(); });
    wire(QStringLiteral("AdvGlowButton53"), [this] { webLinks_->AdvGlowButton53Click(); });
    wire(QStringLiteral("AdvGlowButton52"), [this] { webLinks_->AdvGlowButton52Click(); });
    wire(QStringLiteral("AdvGlowButton56"), [this] { webLinks_->AdvGlowButton56Click(); });
    wire(QStringLiteral("AdvGlowButton36"), [this] { addOns_->AdvGlowButton36Click(); });
    wire(QStringLiteral("AdvGlowButton37"), [this] { addOns_->AdvGlowButton37Click(); });
    for (const char* name : {"AdvGlowButton39", "AdvGlowButton46", "AdvGlowButton47"})
        wire(QString::fromLatin1(name), [this] { addOns_->AdvGlowButton39Click(); });
    wire(QStringLiteral("AdvGlowButton48"), [this] { addOns_->AdvGlowButton48Click(); });
    wire(QStringLiteral("AdvGlowButton45"), [this] { updateCheck_->AdvGlowButton45Click(); });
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
    }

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
    fdb_->openStartupQueries();
    fdb_->seedCounter();
    // 11. Text sizes.
    catalogue_->setTextSize(10);
    declarations_->setTextSize(10);
    // 12. and 13. Sheets change only under program control from now on.
    pages_->tabBar()->hide();
    showSheet(0);
    if (choices.firstSheet != 0)
        showSheet(choices.firstSheet);
    // 14. The category tree, looked up in the current folder; a missing file leaves the tree empty.
    if (QFile::exists(choices.treeFile))
        catalogue_->loadCategoryTree(choices.treeFile);
}

void Tgl::dodajid()
{
    fdb_->advanceCounter();
}

void Tgl::closeButtonClick()
{
    fdb_->adConnection2.close();
    QCoreApplication::quit();
}

}  // namespace werant::ui
