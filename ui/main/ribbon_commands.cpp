/*
 * Describes the whole ribbon as a table of pages, groups and commands, and turns that table into
 * widgets and actions. ribbonPages builds the table once in function-local statics, so each
 * RibbonCommand keeps one address for the life of the program. RibbonActions uses that address as
 * the key that gives a command listed on several pages one shared QAction. Handlers reach the
 * window's sheets and services through CommandTargets, which arrive only with bind. Keyboard
 * shortcuts are attached to the window only while some shown page carries their command, which
 * offerShortcuts works out from the same table.
 */
#include "ribbon_commands.h"

#include "catalogue/catalogue_sheet.h"
#include "colours_window.h"
#include "common/guard.h"
#include "data/fdb.h"
#include "declarations/declarations_sheet.h"
#include "downloads/downloads_sheet.h"
#include "fleet/backups_window.h"
#include "fleet/policy_sheet.h"
#include "fleet/register_window.h"
#include "fleet/vehicle_sheet.h"
#include "help/about_window.h"
#include "links/add_ons.h"
#include "links/web_links.h"
#include "list_output.h"
#include "platform/message_box.h"
#include "register_setting.h"
#include "ribbon.h"
#include "tgl.h"
#include "update/update_check.h"
#include "widgets/deferred_icon.h"

#include <QAction>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace werant::ui {

namespace {

// One group of a page: its caption and its commands from left to right.
struct GroupRow {
    const char* caption;
    std::vector<const RibbonCommand*> commands;
};

// One page of the ribbon as handed to Ribbon::addPage, with its groups in order.
struct PageRow {
    const char* name;
    const char* caption;
    const char* keyTip;  // one of a kind among the pages: any page may be on offer beside any other
    // False leaves the page built but its tab hidden, as for "Bazy danych".
    bool tabVisible;
    std::vector<GroupRow> groups;
};

// "Kopie zapasowe": the window of the backup copies of the firm's data; a restored copy is shown on the
// fleet's sheets at once. A register on the firm's server is not in the files these copies hold.
void openBackups(const CommandTargets& to)
{
    // With a register on a server, this message is all the command does, and the window of local
    // copies is not opened.
    if (to.fdb.registerServer() != nullptr)
        return platform::MessageBox::inform(
            &to.window, QStringLiteral("Rejestr pojazdów jest na serwerze firmy, więc jego kopie zapasowe wykonuje "
                                       "serwer, nie ten program: zajmuje się nimi administrator serwera. Kopię "
                                       "rejestru w pliku zapisuje też polecenie: werant --register ADRES "
                                       "--export-register PLIK"));
    fleet::BackupsWindow window(to.backups, to.fdb, &to.window);
    // The connection lives with the modal window, and `to` is captured by reference, which holds
    // because exec returns before openBackups does.
    QObject::connect(&window, &fleet::BackupsWindow::restored, &window, guarded([&to] { to.policies.refresh(); }));
    window.exec();
}

// "Rejestr pojazdów": where the firm's vehicles are kept, and moving them onto the firm's server.
void openRegister(const CommandTargets& to)
{
    // The window starts from the URI kept now and saves through RegisterSetting::save, so a change
    // lands in the same werant.ini as the window's placement.
    fleet::RegisterWindow window(
        to.fdb, RegisterSetting::load(), [](const QString& uri) { RegisterSetting::save(uri); }, &to.window);
    window.exec();
}

// The ribbon of the main window, page by page, each group's buttons from left to right. A command listed
// on several pages is one action behind several buttons.
const std::vector<PageRow>& ribbonPages()
{
    using documents::CatalogueSheet;
    // Each command is written as name, caption, key tip, icon, shortcut and handler; only search
    // (Ctrl+F) and print (Ctrl+P) carry a shortcut.
    static const RibbonCommand documents{
        "AdvToolBarButton11", "Dokumenty", "D", "documents", {}, [](const CommandTargets& to) {
            to.showSheet(CatalogueSheet::sheetNumber);
        }};
    static const RibbonCommand search{"AdvToolBarButton12",
                                      "Szukaj dokumentu",
                                      "S",
                                      "search",
                                      QKeySequence(Qt::CTRL | Qt::Key_F),
                                      [](const CommandTargets& to) {
                                          to.catalogue.AdvToolBarButton12Click();
                                      }};
    static const RibbonCommand myDocuments{
        "AdvToolBarButton15", "Moje dokumenty", "M", "downloads", {}, [](const CommandTargets& to) {
            to.downloads.AdvToolBarButton14Click();
        }};
    // The declaration commands have no caption: their icon field is the kind name, which
    // RibbonActions turns into the kind's icon and the tooltip.
    static const RibbonCommand cit{"AdvToolBarButton10", "", "C", "CIT", {}, [](const CommandTargets& to) {
                                       to.declarations.AdvToolBarButton10Click();
                                   }};
    static const RibbonCommand pit{"AdvToolBarButton9", "", "P", "PIT", {}, [](const CommandTargets& to) {
                                       to.declarations.AdvToolBarButton9Click();
                                   }};
    static const RibbonCommand upl{"AdvToolBarButton8", "", "L", "UPL", {}, [](const CommandTargets& to) {
                                       to.declarations.AdvToolBarButton8Click();
                                   }};
    static const RibbonCommand upo{"AdvToolBarButton7", "", "O", "UPO", {}, [](const CommandTargets& to) {
                                       to.declarations.AdvToolBarButton7Click();
                                   }};
    static const RibbonCommand vat{"AdvToolBarButton6", "", "V", "VAT", {}, [](const CommandTargets& to) {
                                       to.declarations.AdvToolBarButton6Click();
                                   }};
    static const RibbonCommand other{"AdvToolBarButton5", "", "I", "INNE", {}, [](const CommandTargets& to) {
                                         to.declarations.AdvToolBarButton5Click();
                                     }};
    // F1 opens the help menu, which offers these instructions beside the manual where the page is shown.
    static const RibbonCommand help{"AdvToolBarButton13", "Pomoc", "M", "help", {}, [](const CommandTargets& to) {
                                        to.declarations.AdvToolBarButton13Click();
                                    }};
    static const RibbonCommand vehicles{
        "AdvGlowButton43", "Samochody", "S", "vehicles", {}, [](const CommandTargets& to) {
            to.showSheet(fleet::VehicleSheet::sheetNumber);
        }};
    static const RibbonCommand policies{
        "AdvGlowButton44", "Polisy i winiety", "P", "policies", {}, [](const CommandTargets& to) {
            // The policy list is refreshed before its sheet is shown, so the sheet opens on
            // current data.
            to.policies.refresh();
            to.showSheet(fleet::PolicySheet::sheetNumber);
        }};
    static const RibbonCommand employees{
        "AdvGlowButton30", "Szefa", "S", "employees", {}, [](const CommandTargets& to) {
            to.showSheet(Tgl::employeesSheet);
        }};
    static const RibbonCommand contractors{
        "AdvGlowButton31", "Sekretarki", "K", "contractors", {}, [](const CommandTargets& to) {
            to.showSheet(Tgl::contractorsSheet);
        }};
    static const RibbonCommand personnelFiles{
        "AdvGlowButton32", "Akta osobowe", "A", "personnel-files", {}, [](const CommandTargets& to) {
            to.showSheet(Tgl::personnelFilesSheet);
        }};
    static const RibbonCommand translator{
        "AdvGlowButton26", "Tłumacz", "T", "translator", {}, [](const CommandTargets& to) {
            to.webLinks.AdvGlowButton26Click();
        }};
    static const RibbonCommand maps{"AdvGlowButton27", "Mapy", "M", "maps", {}, [](const CommandTargets& to) {
                                        to.webLinks.AdvGlowButton27Click();
                                    }};
    static const RibbonCommand legalActs{
        "AdvGlowButton28", "Akty prawne", "A", "legal-acts", {}, [](const CommandTargets& to) {
            to.webLinks.AdvGlowButton28Click();
        }};
    static const RibbonCommand news{"AdvGlowButton38", "Wiadomości", "W", "news", {}, [](const CommandTargets& to) {
                                        to.webLinks.AdvGlowButton38Click();
                                    }};
    static const RibbonCommand portal{"AdvGlowButton29", "E-Firma", "E", "portal", {}, [](const CommandTargets& to) {
                                          to.webLinks.AdvGlowButton29Click();
                                      }};
    static const RibbonCommand notepad{"AdvGlowButton37", "Notatnik", "N", "notepad", {}, [](const CommandTargets& to) {
                                           to.addOns.AdvGlowButton37Click();
                                       }};
    static const RibbonCommand scheduler{
        "AdvGlowButton36", "Terminarz", "R", "scheduler", {}, [](const CommandTargets& to) {
            to.addOns.AdvGlowButton36Click();
        }};
    static const RibbonCommand calculator{
        "AdvGlowButton46", "Kalkulator", "K", "calculator", {}, [](const CommandTargets& to) {
            to.addOns.AdvGlowButton39Click();
        }};
    static const RibbonCommand invoices{
        "AdvGlowButton47", "Faktury ZR", "F", "invoices", {}, [](const CommandTargets& to) {
            to.addOns.AdvGlowButton39Click();
        }};
    static const RibbonCommand calculations{
        "AdvGlowButton48", "Kalkulacje ZR", "L", "calculations", {}, [](const CommandTargets& to) {
            to.addOns.AdvGlowButton48Click();
        }};
    static const RibbonCommand costEstimation{
        "AdvGlowButton39", "Kostra ZR", "O", "cost-estimation", {}, [](const CommandTargets& to) {
            to.addOns.AdvGlowButton39Click();
        }};
    static const RibbonCommand update{
        "AdvGlowButton45", "Sprawdź aktualizacje", "A", "update", {}, [](const CommandTargets& to) {
            to.updateCheck.AdvGlowButton45Click();
        }};
    static const RibbonCommand vehicleRegister{
        "RegisterSetting", "Rejestr pojazdów", "R", "register", {}, [](const CommandTargets& to) {
            openRegister(to);
        }};
    static const RibbonCommand backups{
        "AdvGlowButton57", "Kopie zapasowe", "K", "backups", {}, [](const CommandTargets& to) {
            openBackups(to);
        }};
    static const RibbonCommand pricing{"AdvGlowButton48", "Wyceny", "W", "pricing", {}, [](const CommandTargets& to) {
                                           to.addOns.AdvGlowButton48Click();
                                       }};
    static const RibbonCommand estimates{
        "AdvGlowButton39", "Kosztorysy", "K", "estimates", {}, [](const CommandTargets& to) {
            to.addOns.AdvGlowButton39Click();
        }};
    static const RibbonCommand codes{
        "AdvGlowButton50", "Kody CPV,CPC", "C", "procurement-codes", {}, [](const CommandTargets& to) {
            to.webLinks.AdvGlowButton50Click();
        }};
    static const RibbonCommand bidding{
        "AdvGlowButton54", "Licytacje elektroniczne", "L", "bidding", {}, [](const CommandTargets& to) {
            to.webLinks.AdvGlowButton54Click();
        }};
    static const RibbonCommand auctions{
        "AdvGlowButton53", "Aukcje elektroniczne", "A", "auctions", {}, [](const CommandTargets& to) {
            to.webLinks.AdvGlowButton53Click();
        }};
    static const RibbonCommand europeanTenders{"AdvGlowButton52",
                                               "Europejskie zamówienia publiczne",
                                               "E",
                                               "european-tenders",
                                               {},
                                               [](const CommandTargets& to) {
                                                   to.webLinks.AdvGlowButton52Click();
                                               }};
    static const RibbonCommand procurementNotices{"AdvGlowButton56",
                                                  "Polskie zamówienia publiczne",
                                                  "P",
                                                  "procurement-notices",
                                                  {},
                                                  [](const CommandTargets& to) {
                                                      to.webLinks.AdvGlowButton56Click();
                                                  }};
    static const RibbonCommand manual{"AdvGlowButton58", "Podręcznik", "P", "manual", {}, [](const CommandTargets& to) {
                                          to.openManual();
                                      }};
    static const RibbonCommand about{"AdvGlowButton59", "O programie", "O", "about", {}, [](const CommandTargets& to) {
                                         to.about().exec();
                                     }};
    static const RibbonCommand colours{"AdvGlowButton60", "Kolory", "L", "colours", {}, [](const CommandTargets& to) {
                                           chooseColours(to.window);
                                       }};
    // The four list commands act on whatever list the shown sheet has, and shownList may give
    // none.
    static const RibbonCommand print{
        "PrintButton", "Drukuj", "U", "print", QKeySequence(Qt::CTRL | Qt::Key_P), [](const CommandTargets& to) {
            printList(to.window, to.shownList());
        }};
    static const RibbonCommand pdf{
        "PdfExportButton", "Eksportuj do PDF", "F", "export-pdf", {}, [](const CommandTargets& to) {
            exportPdf(to.window, to.shownList());
        }};
    static const RibbonCommand csv{
        "CsvExportButton", "Eksportuj do CSV", "X", "export-csv", {}, [](const CommandTargets& to) {
            exportCsv(to.window, to.shownList());
        }};
    static const RibbonCommand ods{
        "OdsExportButton", "Eksportuj do ODS", "O", "export-ods", {}, [](const CommandTargets& to) {
            exportOds(to.window, to.shownList());
        }};
    // The calendar takes its entries from the vehicles database itself, not from the shown list.
    static const RibbonCommand calendar{
        "CalendarExportButton", "Dodaj do kalendarza", "K", "calendar", {}, [](const CommandTargets& to) {
            exportCalendar(to.window, to.fdb);
        }};

    // The add-ons shared by both "Dodatki" pages; AdvPage4 adds calculations and cost estimation
    // after them.
    static const std::vector<const RibbonCommand*> addOns{&translator, &maps,      &legalActs,  &news,    &portal,
                                                          &notepad,    &scheduler, &calculator, &invoices};
    // Built by a lambda run once, on the first call, after every command above exists, so the
    // pointers it stores stay valid.
    static const std::vector<PageRow> pages = [] {
        std::vector<const RibbonCommand*> page4 = addOns;
        page4.push_back(&calculations);
        page4.push_back(&costEstimation);
        // Tab order follows this vector. The page key tips B, D, E, F, A, U, W, T and S are all
        // different, as the PageRow rule requires. The two "Ustawienia" pages and the three pages
        // with "Wydruk i eksport" list the same commands, which therefore share their actions.
        return std::vector<PageRow>{
            {"AdvToolBarPager11",
             "Bazy danych",
             "B",
             false,
             {{"Niezbędniki", {&employees, &contractors, &personnelFiles}}}},
            {"AdvPage1",
             "Dokumenty",
             "D",
             true,
             {{"Dokumenty", {&documents, &search, &myDocuments}}, {"Wydruk i eksport", {&print, &pdf, &csv}}}},
            {"AdvPage2",
             "e - deklaracje",
             "E",
             true,
             {{"Dokumenty", {&cit, &pit, &upl, &upo, &vat, &other}},
              {"Instrukcje", {&help}},
              {"Wydruk i eksport", {&print, &pdf, &csv}}}},
            {"AdvPage3",
             "Flota samochodowa",
             "F",
             true,
             {{"", {&vehicles, &policies}}, {"Wydruk i eksport", {&print, &pdf, &csv, &ods, &calendar}}}},
            {"AdvPage4", "Dodatki", "A", true, {{"Dodatki", page4}}},
            {"AdvPage5",
             "Ustawienia",
             "U",
             true,
             {{"", {&update, &backups, &vehicleRegister, &colours}}, {"Pomoc", {&manual, &about}}}},
            {"AdvPage6",
             "Wyceny i Kosztorysy",
             "W",
             true,
             {{"Wyceny i Kosztorysy",
               {&pricing, &estimates, &codes, &bidding, &auctions, &europeanTenders, &procurementNotices}}}},
            {"AdvPage8", "Dodatki", "T", true, {{"Dodatki", addOns}}},
            {"AdvPage10",
             "Ustawienia",
             "S",
             true,
             {{"", {&update, &backups, &vehicleRegister, &colours}}, {"Pomoc", {&manual, &about}}}},
        };
    }();
    return pages;
}

}  // namespace

// Every distinct command, in the order it first appears page by page and group by group; a command
// found on several pages is listed once, matched by address. Print, for example, is first met on
// AdvPage1 and so comes right after myDocuments.
std::vector<const RibbonCommand*> ribbonCommands()
{
    std::vector<const RibbonCommand*> all;
    for (const PageRow& page : ribbonPages()) {
        for (const GroupRow& group : page.groups) {
            for (const RibbonCommand* command : group.commands) {
                if (std::find(all.begin(), all.end(), command) == all.end())
                    all.push_back(command);
            }
        }
    }
    return all;
}
RibbonActions::RibbonActions(Ribbon& ribbon, QWidget& window) : ribbon_(ribbon), window_(window)
{
    // Pages, groups and buttons are added in table order, which fixes their order on screen.
    for (const PageRow& pageRow : ribbonPages()) {
        RibbonPage* page = ribbon_.addPage(QString::fromLatin1(pageRow.name), QString::fromUtf8(pageRow.caption),
                                           QString::fromLatin1(pageRow.keyTip), pageRow.tabVisible);
        // Group captions may be empty, as on the fleet and settings pages.
        for (const GroupRow& groupRow : pageRow.groups) {
            RibbonGroup* group = page->addGroup(QString::fromUtf8(groupRow.caption));
            for (const RibbonCommand* command : groupRow.commands) {
                // A command already seen on an earlier page reuses its action, so its state and
                // shortcut are the same across all its buttons.
                QAction* shared = action(*command);
                if (shared == nullptr) {
                    const QString caption = QString::fromUtf8(command->caption);
                    // For a captioned command the icon field names an SVG under :/ribbon/, for
                    // example :/ribbon/search.svg; for one without a caption it names the
                    // declaration kind.
                    const QString icon = QString::fromLatin1(command->icon);
                    // Each action is parented to the window, which owns it.
                    shared = new QAction(&window_);
                    shared->setObjectName(QString::fromLatin1(command->name));
                    shared->setText(caption);
                    // A button without caption shows the declaration kind it stands for.
                    shared->setIcon(caption.isEmpty()
                                        ? documents::DeclarationsSheet::kindIcon(icon)
                                        : widgets::deferredIcon(QStringLiteral(":/ribbon/%1.svg").arg(icon)));
                    // For a declaration button the tooltip is its kind name, for example "CIT".
                    shared->setToolTip(caption.isEmpty() ? icon : caption);
                    // An empty QKeySequence leaves the action without a shortcut.
                    shared->setShortcut(command->shortcut);
                    // targets_ is read at each trigger, so a trigger before bind does nothing and
                    // one after a new bind uses the new targets.
                    QObject::connect(shared, &QAction::triggered, &window_, guarded([this, command] {
                                         if (targets_)
                                             command->handler(*targets_);
                                     }));
                    // Recorded so that later pages find this action and offerShortcuts can walk
                    // every command that has one.
                    actions_.emplace_back(command, shared);
                }
                const QString keyTip = QString::fromLatin1(command->keyTip);
                QToolButton* button = group->addButton(QString::fromLatin1(command->name), shared, keyTip);
                // The description names the keys of this page, so the buttons of a shared action
                // differ; search on AdvPage1 reads "Klawisze: Alt, D, S".
                button->setAccessibleDescription(
                    QStringLiteral("Klawisze: Alt, %1, %2").arg(QString::fromLatin1(pageRow.keyTip), keyTip));
            }
        }
    }
    // AdvPage1, "Dokumenty", is the page shown first, even though the hidden "Bazy danych" page
    // comes before it in the table.
    ribbon_.setActivePage(ribbon_.page(QStringLiteral("AdvPage1")));
    // Run after every page and its tab visibility are in place, since offerShortcuts reads them.
    offerShortcuts();
}

void RibbonActions::bind(CommandTargets targets)
{
    // emplace replaces any targets bound before.
    targets_.emplace(std::move(targets));
}

QAction* RibbonActions::action(const RibbonCommand& command) const
{
    // A linear search by address over the actions made so far, giving nullptr for a command not
    // yet seen.
    for (const auto& [known, action] : actions_) {
        if (known == &command)
            return action;
    }
    return nullptr;
}

// Tab visibility is read at call time, so the result holds only as of the call.
void RibbonActions::offerShortcuts()
{
    for (const auto& [command, shared] : actions_) {
        // Actions without a shortcut are never added to the window.
        if (command->shortcut.isEmpty())
            continue;
        bool offered = false;
        for (const PageRow& pageRow : ribbonPages()) {
            for (const GroupRow& group : pageRow.groups) {
                // A command is offered when any page holding it has its tab shown; search, found
                // only on AdvPage1, is offered while that tab is visible.
                if (std::find(group.commands.begin(), group.commands.end(), command) != group.commands.end())
                    offered = offered || ribbon_.isPageTabVisible(ribbon_.page(QString::fromLatin1(pageRow.name)));
            }
        }
        // Removing the action when no shown page carries it keeps its shortcut from firing for a
        // command the user cannot see.
        if (offered)
            window_.addAction(shared);
        else
            window_.removeAction(shared);
    }
}

}  // namespace werant::ui
