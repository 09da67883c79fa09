#include "edition.h"

#include "build_config.h"
#include "database_files.h"

#include <algorithm>
#include <optional>

namespace werant::edition {

namespace {

const QString page1 = QStringLiteral("AdvPage1"), page2 = QStringLiteral("AdvPage2"),
              page3 = QStringLiteral("AdvPage3"), page4 = QStringLiteral("AdvPage4"),
              page5 = QStringLiteral("AdvPage5"), page6 = QStringLiteral("AdvPage6"),
              page8 = QStringLiteral("AdvPage8"), page10 = QStringLiteral("AdvPage10");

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

// What one exact spelling of a title decides; a title without a row gets what a row leaves out.
struct TitleRow {
    const char* title;
    std::optional<RibbonRule> ribbonRule = {};
    int firstSheet = 0;
    const char* updateList = "selupt.txt";
    const char* documentBasePath = "/selvo/";  // by the ribbon's title
    QLatin1String documentDatabase = databaseFiles::catalogue;
    const char* treeFile = "tree.txt";
    const char* documentDatabaseReplaced = "";
    const char* eFirmaCaption = "Potral budowlany";
};

// Every title is compared whole, so each spelling the editions were ever given has a row of its own:
// the same edition under two spellings decides different things.
const TitleRow titles[] = {
    {.title = "WERANT 2015 - DERAVOV DAVIZURODODO",
     .ribbonRule = RibbonRule{{page2, page3, page4, page6, page8, page10}, page1},
     .updateList = "wreantcentrum.txt",
     .documentBasePath = "/trovix/"},
    // The tenders' edition with blanks around the hyphen: its ribbon, its own catalogue and tree, but
    // no update list of its own (that one is under the spelling without blanks, below).
    {.title = "WERANT 2015 - PRZETARGI",
     .ribbonRule = RibbonRule{{page2, page3, page4, page6, page8, page10}, page1},
     .documentBasePath = "/przetargi/",
     .documentDatabase = QLatin1String("przetargi.db"),
     .treeFile = "tree2.txt"},
    // Without blanks: only the tenders' update list; ribbon, catalogue and tree stay the plain ones.
    {.title = "WERANT 2015-PRZETARGI", .updateList = "wreantprzetargi.txt"},
    // The declarations' edition without blanks: its ribbon and update list, but no first sheet.
    {.title = "WERANT 2015-DEKLARACJE",
     .ribbonRule = RibbonRule{{page1, page3, page4, page6, page8, page10}, page2},
     .updateList = "wreantdeklaracje.txt"},
    // With blanks: only the first sheet; the whole ribbon shows.
    {.title = "WERANT 2015 - DEKLARACJE", .firstSheet = 4},
    {.title = "WERANT 2015 - TRANSPORT",
     .ribbonRule = RibbonRule{{page1, page2, page4, page6, page8, page10}, page3},
     .firstSheet = 7,
     .updateList = "wreanttransport.txt"},
    {.title = "WERANT 2015 - WYCENY I KOSZTORYSY",
     .ribbonRule = RibbonRule{{page1, page2, page3, page4, page5, page8}, page6},
     .firstSheet = 8},
    {.title = "WERANT 2015 - DODATKI",
     .ribbonRule = RibbonRule{{page1, page2, page3, page4, page5, page6}, page8},
     .firstSheet = 8},
    {.title = "WERANT 2015", .firstSheet = 8, .updateList = "wreant.txt"},
    // The ribbon's own title for editions without a ribbon rule; as an edition title, the update list.
    {.title = "Trovix ZR", .updateList = "troupt.txt", .documentBasePath = "/trovix/"},
    {.title = "Selvo ZR", .documentDatabaseReplaced = "rolnik.db", .eFirmaCaption = "E-firma ZR"},
};

const TitleRow& rowFor(const QString& title)
{
    static const TitleRow none{.title = ""};
    for (const TitleRow& row : titles) {
        if (title == QString::fromUtf8(row.title))
            return row;
    }
    return none;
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
    const TitleRow& row = rowFor(title);
    Edition edition;
    edition.ribbonRule = row.ribbonRule;
    edition.firstSheet = row.firstSheet;
    edition.documentDatabase = row.documentDatabase;
    edition.treeFile = QString::fromUtf8(row.treeFile);
    edition.documentDatabaseReplaced = QString::fromUtf8(row.documentDatabaseReplaced);
    edition.eFirmaCaption = QString::fromUtf8(row.eFirmaCaption);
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
    return QString::fromUtf8(rowFor(ribbonTitle).documentBasePath);
}

QString updateList(const QString& title)
{
    return QString::fromUtf8(rowFor(title).updateList);
}

}  // namespace werant::edition
