// The editions the program knows and what each decides: ribbon, first sheet, document database,
// category tree file, "E-Firma" caption, document base path, update list and what it offers. Every
// lookup compares the whole title exactly: case, blanks and hyphens count.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace werant::edition {

struct RibbonRule {
    QStringList hiddenPages;  // object names of the ribbon pages whose tabs are hidden
    QString activePage;       // object name of the page made active
};

struct Edition {
    std::optional<RibbonRule> ribbonRule;
    int firstSheet = 0;
    QString documentDatabase;          // connected at start-up step 5
    QString documentDatabaseReplaced;  // connected instead at step 7; empty when there is none
    QString treeFile;
    QString eFirmaCaption;  // caption of the "E-Firma" button on the page AdvPage4
};

// What an edition offers the user, by the ribbon pages it shows. `werant --help` and the package's
// texts (menu entry, AppStream data, package description, manual) describe the build's edition by these.
enum class Feature {
    Catalogue,      // "Dokumenty": the document catalogue, fetching and the downloaded documents
    Declarations,   // "e - deklaracje"
    Vehicles,       // "Flota samochodowa"
    WebPages,       // "Dodatki", "Wyceny i Kosztorysy": web services in the browser sheet
    AddOnPrograms,  // the same pages: the add-on programs
    UpdateCheck,    // "Ustawienia": "Sprawdź aktualizacje"
};

// The title this build serves (the CMake cache variable WERANT_EDITION).
QString buildTitle();
// The program's own version, compared with the one an update list offers.
QString buildVersion();

Edition forTitle(const QString& title);
// The features of the pages the edition's ribbon shows, in the order of the enum.
QList<Feature> features(const QString& title);
// The document server's folder for the document list, chosen by the ribbon's title.
QString documentBasePath(const QString& ribbonTitle);
// The update list file for the edition title; "selupt.txt" for a title with no row.
QString updateList(const QString& title);

}  // namespace werant::edition
