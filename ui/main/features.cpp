/*
 * Builds every feature object in the order they depend on one another. The dialogs are members,
 * built first, and the constructor gives the plain ones object names. Then it makes the retriever,
 * which the catalogue and declarations sheets both take, followed by the other sheets, the vehicle
 * and policy objects, the links, the update check and the backups. Each sheet gets `show`, which
 * calls `gl.showSheet`, so it can bring a page forward. The replacing step of the update check
 * calls `backups`, so it is hooked only after `backups` exists. The facts for "O programie" are
 * gathered at the end and kept until that window is first asked for.
 */
#include "features.h"

#include "catalogue/catalogue_sheet.h"
#include "common/database_files.h"
#include "common/edition.h"
#include "common/guard.h"
#include "data/fdb.h"
#include "declarations/declarations_sheet.h"
#include "downloads/downloads_sheet.h"
#include "fleet/backups.h"
#include "fleet/desktop_reminders.h"
#include "fleet/policy_sheet.h"
#include "fleet/vehicle_sheet.h"
#include "links/add_ons.h"
#include "links/browser_sheet.h"
#include "links/web_links.h"
#include "placement.h"
#include "retrieval/retriever.h"
#include "ribbon.h"
#include "tgl.h"
#include "update/update_check.h"
#include "update/web_update.h"

#include <QCoreApplication>

namespace werant::ui {

// The members are built in the order the header declares them, with `gl_` last. `dauta` gets `fdb`
// and a callback that calls `gl.dodajid()` each time it runs.
Features::Features(Tgl& gl, data::Tfdb& fdb, const QString& programFolder, const QString& buildTitle,
                   const QString& logFile)
    : dprac(&gl),
      dkontr(&gl),
      instr(&gl),
      szukdok(&gl),
      akta(&gl),
      dauta(
          fdb, [&gl] { gl.dodajid(); }, &gl),
      spozn(&gl),
      l44(&gl),
      urlopy1(&gl),
      zatrud(&gl),
      gl_(gl)
{
    // Only the plain dialogs get their member name as object name; `instr`, `szukdok` and `dauta`
    // are not in this list.
    const std::pair<QDialog*, const char*> personnel[] = {
        {&dprac, "dprac"}, {&dkontr, "dkontr"},   {&akta, "akta"},    {&spozn, "spozn"},
        {&l44, "l44"},     {&urlopy1, "urlopy1"}, {&zatrud, "zatrud"}};
    for (const auto& [window, name] : personnel)
        window->setObjectName(QString::fromLatin1(name));

    // Capturing `gl` by reference binds the object it refers to, not the parameter, so the lambda
    // stays usable after the constructor returns, for as long as that object lives.
    const auto show = [&gl](int n) {
        gl.showSheet(n);
    };
    // The retriever comes first because the catalogue and declarations sheets take it by
    // reference. Its title callback reads the pager's title at each call, not once here.
    retriever = new documents::Retriever(
        programFolder, [&gl] { return gl.AdvToolBarPager1()->title(); }, &gl, &gl);
    catalogue = new documents::CatalogueSheet(fdb, szukdok, *retriever, show);
    declarations = new documents::DeclarationsSheet(fdb, *retriever, instr, show);
    browser = new links::BrowserSheet;
    downloads = new documents::DownloadsSheet(programFolder, show);
    vehicleBanner = new fleet::PolicyBanner;
    vehicles = new fleet::VehicleSheet(fdb, dauta);
    policies = new fleet::PolicySheet(fdb);
    // `vehicleBanner` is the connection's context object, so the connection ends when the banner
    // is destroyed; the lambda holds a copy of the banner pointer.
    QObject::connect(
        policies, &fleet::PolicySheet::remindersChanged, vehicleBanner,
        guarded([banner = vehicleBanner](const QStringList& reminders) { banner->showReminders(reminders); }));
    // "Pokaż" on a desktop reminder: the window comes forward on the policy sheet, read afresh.
    desktopReminders =
        new fleet::DesktopReminders([&fdb](const QDate& today) { return fleet::readPolicies(fdb, today); },
                                    fleet::AnnouncedReminders(fleet::AnnouncedReminders::defaultFile()),
                                    [&gl, sheet = policies] {
                                        // The sheet is refreshed before it is shown, so the page
                                        // brought forward lists the policies as they are now.
                                        sheet->refresh();
                                        gl.showSheet(fleet::PolicySheet::sheetNumber);
                                        // Only the minimised bit is cleared, so a window that was
                                        // maximised before it was minimised comes back maximised.
                                        if (gl.isMinimized())
                                            gl.setWindowState(gl.windowState() & ~Qt::WindowMinimized);
                                        gl.show();
                                        gl.raise();
                                        gl.activateWindow();
                                    },
                                    &gl);

    webLinks = new links::WebLinks(*browser, show, &gl);
    addOns = new links::AddOns(programFolder, &gl);
    // The update list follows `soft`, which always holds the build's title.
    updateCheck = new update::UpdateCheck(
        buildTitle, programFolder, catalogue->ListBox2(), [] { QCoreApplication::quit(); }, &gl);
    // The firm's data is read through the connections that hold it open under their exclusive lock.
    backups = std::make_unique<fleet::Backups>(programFolder,
                                               QList<const data::Connection*>{&fdb.aDConnection4, &fdb.adConnection2});
    // An update that replaces files keeps a copy of the firm's data first; without one it stops.
    updateCheck->WebUpdate1().setBeforeReplacing([this] { backups->take(); });

    // The database list holds the edition's document database, then its replaced one when the
    // edition names one, then the counter, declarations and vehicle files. An edition with no
    // replaced database gives four paths; one with a replaced database gives five.
    const edition::Edition choices = edition::forTitle(buildTitle);
    QStringList databases = {fdb.pathOf(choices.documentDatabase)};
    if (!choices.documentDatabaseReplaced.isEmpty())
        databases.append(fdb.pathOf(choices.documentDatabaseReplaced));
    for (const QLatin1String name : {databaseFiles::counter, databaseFiles::declarations, databaseFiles::vehicles})
        databases.append(fdb.pathOf(name));
    // Kept here and handed over only when the about window is made.
    aboutFacts_ = {.edition = buildTitle,
                   .version = edition::buildVersion(),
                   .programFolder = fdb.programFolder(),
                   .databases = databases,
                   .downloadsFolder = fdb.pathOf(QStringLiteral("Pobrane")),
                   .backupsFolder = backups->folder(),
                   .settingsFile = Placement::file(),
                   .logFile = logFile};
}

// Defined here rather than in the header so that `std::unique_ptr<fleet::Backups>` is destroyed
// where `Backups` is a complete type; the header only declares it.
Features::~Features() = default;

help::HelpWindow& Features::manual()
{
    // Made on the first call with `gl_` as parent; later calls return the same window.
    if (!manual_)
        manual_ = std::make_unique<help::HelpWindow>(&gl_);
    return *manual_;
}

help::AboutWindow& Features::about()
{
    // The facts are set once, when the window is made.
    if (!about_) {
        about_ = std::make_unique<help::AboutWindow>(&gl_);
        about_->setFacts(aboutFacts_);
    }
    return *about_;
}

}  // namespace werant::ui
