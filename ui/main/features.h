// Every feature of the program, made in one place in the order they need one another: the dialogs,
// then the sheets that the main window shows on its pages and the objects behind the ribbon's commands.
// Program makes it after the main window (the dialogs' parent) and the data module, and hands it to the
// main window, which places the sheets and binds its ribbon and start-up to them.
#pragma once

#include "catalogue/tszukdok.h"
#include "declarations/tinstr.h"
#include "fleet/tdauta.h"
#include "help/about_window.h"
#include "help/help_window.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace werant::data {
class Tfdb;
}
namespace werant::documents {
class CatalogueSheet;
class DeclarationsSheet;
class DownloadsSheet;
class Retriever;
}  // namespace werant::documents
namespace werant::fleet {
class Backups;
class DesktopReminders;
class PolicyBanner;
class PolicySheet;
class VehicleSheet;
}  // namespace werant::fleet
namespace werant::links {
class AddOns;
class BrowserSheet;
class WebLinks;
}  // namespace werant::links
namespace werant::update {
class UpdateCheck;
}

namespace werant::ui {

class Tgl;

class Features {
public:
    // `programFolder` holds the databases and "Pobrane"; `buildTitle` is the edition this build serves;
    // `logFile` is where warnings are written, told in "O programie".
    Features(Tgl& gl, data::Tfdb& fdb, const QString& programFolder, const QString& buildTitle,
             const QString& logFile = {});
    ~Features();
    Q_DISABLE_COPY_MOVE(Features)

    // The dialogs, windows of the main window. The personnel windows are reached from no ribbon page of
    // any edition; they only hold their places.
    QDialog dprac;
    QDialog dkontr;
    documents::Tinstr instr;
    documents::Tszukdok szukdok;
    QDialog akta;
    fleet::Tdauta dauta;
    QDialog spozn;
    QDialog l44;
    QDialog urlopy1;
    QDialog zatrud;
    // The user's manual, a window beside the main window, and "O programie": made when first asked
    // for, so the start does not pay for windows most sessions never open.
    help::HelpWindow& manual();
    help::AboutWindow& about();

    // The sheets; the main window's pages own them once it has placed them.
    documents::Retriever* retriever;  // the downloads of the document sheets, owned by the main window
    documents::CatalogueSheet* catalogue;
    documents::DeclarationsSheet* declarations;
    links::BrowserSheet* browser;
    documents::DownloadsSheet* downloads;
    fleet::PolicyBanner* vehicleBanner;  // above the vehicle list
    fleet::VehicleSheet* vehicles;
    fleet::PolicySheet* policies;
    fleet::DesktopReminders* desktopReminders;  // owned by the main window

    // Behind the ribbon's commands; the first three are owned by the main window.
    links::WebLinks* webLinks;
    links::AddOns* addOns;
    update::UpdateCheck* updateCheck;
    std::unique_ptr<fleet::Backups> backups;

private:
    Tgl& gl_;
    help::AboutFacts aboutFacts_;
    std::unique_ptr<help::HelpWindow> manual_;
    std::unique_ptr<help::AboutWindow> about_;
};

}  // namespace werant::ui
