#include "edition.h"

#include "build_config.h"

#include <algorithm>

namespace werant::edition {

namespace {

struct RuleRow {
    const char* title;
    RibbonRule rule;
};

const QString page1 = QStringLiteral("AdvPage1"), page2 = QStringLiteral("AdvPage2"),
              page3 = QStringLiteral("AdvPage3"), page4 = QStringLiteral("AdvPage4"),
              page5 = QStringLiteral("AdvPage5"), page6 = QStringLiteral("AdvPage6"),
              page8 = QStringLiteral("AdvPage8"), page10 = QStringLiteral("AdvPage10");

// Tested in this order; at most one applies.
const RuleRow ribbonRules[] = {
    {"WERANT 2015 - DERAVOV DAVIZURODODO", {{page2, page3, page4, page6, page8, page10}, page1}},
    {"WERANT 2015 - PRZETARGI", {{page2, page3, page4, page6, page8, page10}, page1}},
    {"WERANT 2015-DEKLARACJE", {{page1, page3, page4, page6, page8, page10}, page2}},
    {"WERANT 2015 - TRANSPORT", {{page1, page2, page4, page6, page8, page10}, page3}},
    {"WERANT 2015 - WYCENY I KOSZTORYSY", {{page1, page2, page3, page4, page5, page8}, page6}},
    {"WERANT 2015 - DODATKI", {{page1, page2, page3, page4, page5, page6}, page8}},
};

// The pages the form shows and what each offers; a ribbon rule hides some of them.
struct PageRow {
    const QString& page;
    QList<Feature> features;
};

const PageRow shownPages[] = {
    {page1, {Feature::Catalogue}},
    {page2, {Feature::Declarations}},
    {page3, {Feature::Vehicles}},
    {page4, {Feature::WebPages, Feature::AddOnPrograms}},
    {page5, {Feature::UpdateCheck}},
    {page6, {Feature::WebPages, Feature::AddOnPrograms}},
    {page8, {Feature::WebPages, Feature::AddOnPrograms}},
    {page10, {Feature::UpdateCheck}},
};

struct FirstSheetRow {
    const char* title;
    int sheet;
};

const FirstSheetRow firstSheets[] = {
    {"WERANT 2015 - TRANSPORT", 7},
    {"WERANT 2015 - WYCENY I KOSZTORYSY", 8},
    {"WERANT 2015 - DODATKI", 8},
    {"WERANT 2015 - DEKLARACJE", 4},
    {"WERANT 2015", 8},
};

struct UpdateRow {
    const char* title;
    const char* file;
};

const UpdateRow updateLists[] = {
    {"Trovix ZR", "troupt.txt"},
    {"Selvo ZR", "selupt.txt"},
    {"WERANT 2015 - DERAVOV DAVIZURODODO", "wreantcentrum.txt"},
    {"WERANT 2015-PRZETARGI", "wreantprzetargi.txt"},
    {"WERANT 2015-DEKLARACJE", "wreantdeklaracje.txt"},
    {"WERANT 2015", "wreant.txt"},
    {"WERANT 2015 - TRANSPORT", "wreanttransport.txt"},
};

bool is(const QString& title, const char* literal)
{
    return title == QString::fromUtf8(literal);
}

}  // namespace

QString buildTitle()
{
    return QString::fromUtf8(WERANT_BUILD_EDITION);
}

QString buildVersion()
{
    return QString::fromUtf8(WERANT_BUILD_VERSION);
}

Edition forTitle(const QString& title)
{
    Edition edition;
    for (const RuleRow& row : ribbonRules) {
        if (is(title, row.title)) {
            edition.ribbonRule = row.rule;
            break;
        }
    }
    for (const FirstSheetRow& row : firstSheets) {
        if (is(title, row.title))
            edition.firstSheet = row.sheet;
    }
    const bool tenders = is(title, "WERANT 2015 - PRZETARGI");
    edition.documentDatabase = tenders ? QStringLiteral("przetargi.db") : QStringLiteral("trovix.db");
    edition.treeFile = tenders ? QStringLiteral("tree2.txt") : QStringLiteral("tree.txt");
    const bool selvo = is(title, "Selvo ZR");
    edition.documentDatabaseReplaced = selvo ? QStringLiteral("rolnik.db") : QString();
    edition.eFirmaCaption = selvo ? QStringLiteral("E-firma ZR") : QStringLiteral("Potral budowlany");
    return edition;
}

QList<Feature> features(const QString& title)
{
    const Edition edition = forTitle(title);
    const QStringList hidden = edition.ribbonRule ? edition.ribbonRule->hiddenPages : QStringList();
    QList<Feature> offered;
    for (const PageRow& row : shownPages) {
        if (hidden.contains(row.page))
            continue;
        for (const Feature feature : row.features) {
            if (!offered.contains(feature))
                offered.append(feature);
        }
    }
    std::sort(offered.begin(), offered.end());
    return offered;
}

QString documentBasePath(const QString& ribbonTitle)
{
    if (is(ribbonTitle, "Trovix ZR") || is(ribbonTitle, "WERANT 2015 - DERAVOV DAVIZURODODO"))
        return QStringLiteral("/trovix/");
    if (is(ribbonTitle, "WERANT 2015 - PRZETARGI"))
        return QStringLiteral("/przetargi/");
    return QStringLiteral("/selvo/");
}

QString updateList(const QString& title)
{
    for (const UpdateRow& row : updateLists) {
        if (is(title, row.title))
            return QString::fromUtf8(row.file);
    }
    return QStringLiteral("selupt.txt");
}

}  // namespace werant::edition
