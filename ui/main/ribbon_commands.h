// The ribbon's commands: one table of its pages, groups and buttons, and the actions built from it.
// A command acts only on what `CommandTargets` hands it, never on the main window's insides.
#pragma once

#include "output/table_snapshot.h"

#include <QKeySequence>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QWidget;

namespace werant::data {
class Tfdb;
}
namespace werant::documents {
class CatalogueSheet;
class DeclarationsSheet;
class DownloadsSheet;
}  // namespace werant::documents
namespace werant::fleet {
class Backups;
class PolicySheet;
}  // namespace werant::fleet
namespace werant::help {
class AboutWindow;
}
namespace werant::links {
class AddOns;
class WebLinks;
}  // namespace werant::links
namespace werant::update {
class UpdateCheck;
}

namespace werant::ui {

class Ribbon;

// What the ribbon's commands act on.
struct CommandTargets {
    QWidget& window;  // the parent of the windows a command opens
    std::function<void(int)> showSheet;
    data::Tfdb& fdb;
    documents::CatalogueSheet& catalogue;
    documents::DeclarationsSheet& declarations;
    documents::DownloadsSheet& downloads;
    fleet::PolicySheet& policies;
    fleet::Backups& backups;
    links::WebLinks& webLinks;
    links::AddOns& addOns;
    update::UpdateCheck& updateCheck;
    std::function<void()> openManual;           // the user's manual at the page of the sheet shown
    std::function<help::AboutWindow&()> about;  // "O programie", made on first use
    // The list of the sheet shown, for printing and export; nothing when that sheet has none.
    std::function<std::optional<output::TableSnapshot>()> shownList;
};

// A ribbon command: one action, offered by a button of that object name on every page that lists it.
struct RibbonCommand {
    const char* name;     // object name of its buttons
    const char* caption;  // empty for a button that shows only its icon
    const char* keyTip;   // the letter that runs it while the key tips are shown, one of a kind on each page
    const char* icon;     // an icon of the program's resources, or the declaration kind it stands for
    QKeySequence shortcut;
    void (*handler)(const CommandTargets& targets);
};

// Every command of the ribbon, once each, in the order of the pages.
std::vector<const RibbonCommand*> ribbonCommands();

// The ribbon's pages, groups and buttons as the table has them, with one action per command.
class RibbonActions {
public:
    // Fills `ribbon`; the actions belong to `window`, where a command's shortcut works.
    RibbonActions(Ribbon& ribbon, QWidget& window);

    // What the commands act on; until it is given a command does nothing.
    void bind(CommandTargets targets);

    // The action of `command`.
    QAction* action(const RibbonCommand& command) const;

    // A shortcut works from anywhere in the window while one of its command's pages is on offer; called
    // again after pages were hidden.
    void offerShortcuts();

private:
    Ribbon& ribbon_;
    QWidget& window_;
    std::vector<std::pair<const RibbonCommand*, QAction*>> actions_;
    std::optional<CommandTargets> targets_;
};

}  // namespace werant::ui
