// The main window `gl`: the ribbon as its title bar, the page area `PageControl1` with ten sheets
// addressed by number (the policies sheet after the nine of the program), and the start-up sequence
// that runs when it is first shown.
#pragma once

#include "ui/main/placement.h"

#include <QKeySequence>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QTabWidget;
class QToolButton;

namespace werant::data {
class Tfdb;
}
namespace werant::documents {
class CatalogueSheet;
class DeclarationsSheet;
class DownloadsSheet;
class Retriever;
class Tinstr;
class Tszukdok;
}  // namespace werant::documents
namespace werant::fleet {
class Backups;
class Tdauta;
class PolicyBanner;
class PolicySheet;
class VehicleSheet;
}  // namespace werant::fleet
namespace werant::links {
class AddOns;
class BrowserSheet;
class WebLinks;
}  // namespace werant::links
namespace werant::platform {
class Connectivity;
}
namespace werant::update {
class UpdateCheck;
}

namespace werant::ui {

class Ribbon;

class Tgl : public QWidget {
    Q_OBJECT
public:
    // The sheets of the personnel files and the empty sheet; the other sheets' numbers belong to their
    // own classes (CatalogueSheet::sheetNumber and so on).
    static constexpr int employeesSheet = 1;
    static constexpr int contractorsSheet = 2;
    static constexpr int personnelFilesSheet = 3;
    static constexpr int emptySheet = 8;

    // A ribbon command: one action, offered by a button of that object name on every page that lists it.
    struct Command {
        const char* name;     // object name of its buttons
        const char* caption;  // empty for a button that shows only its icon
        const char* icon;     // an icon of the program's resources, or the declaration kind it stands for
        QKeySequence shortcut;
        void (*handler)(Tgl& gl);
    };
    // Every command of the ribbon, once each, in the order of the pages.
    static std::vector<const Command*> commands();

    // `programFolder` holds the databases and "Pobrane"; `buildTitle` is the edition this build serves.
    Tgl(QString programFolder, QString buildTitle, QWidget* parent = nullptr);
    ~Tgl() override;

    // Binds the windows created after the main window: fills the sheets and wires the ribbon.
    void setUp(data::Tfdb& fdb, documents::Tinstr& instr, documents::Tszukdok& szukdok, fleet::Tdauta& dauta);

    // The edition title, set by the first step of the start-up sequence.
    QString soft;

    Ribbon* AdvToolBarPager1() const { return ribbon_; }
    QTabWidget* PageControl1() const { return pages_; }
    // The ribbon button `name` on the ribbon page `page`.
    QToolButton* ribbonButton(const QString& page, const QString& name) const;
    // The action of `command`.
    QAction* action(const Command& command) const;

    // Makes sheet `n` (0 to 8) the visible sheet; the only navigation between sheets.
    void showSheet(int n);
    int currentSheet() const;

    // Shows the window as it was left at the last run (maximised the first time).
    void showAtStart();
    // Maximise, or restore to the size the window had before (three quarters of the screen at first).
    void toggleMaximized();

    // The start-up sequence; runs once, when the window is first shown.
    void FormShow();
    // Advances the record identifier counter after a record window saved its record.
    void dodajid();
    // "Kopie zapasowe": the window of the backup copies of the firm's data; a restored copy is shown
    // on the fleet's sheets at once.
    void openBackups();

    documents::CatalogueSheet* catalogue() const { return catalogue_; }
    documents::DeclarationsSheet* declarations() const { return declarations_; }
    documents::DownloadsSheet* downloads() const { return downloads_; }
    fleet::VehicleSheet* vehicles() const { return vehicles_; }
    fleet::PolicySheet* policies() const { return policies_; }
    links::BrowserSheet* browser() const { return browser_; }
    update::UpdateCheck* updateCheck() const { return updateCheck_; }
    fleet::Backups* backups() const { return backups_.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct GroupRow;
    struct PageRow;
    static const std::vector<PageRow>& ribbonPages();

    void buildRibbon();
    // A shortcut works from anywhere in the window while one of its command's pages is on offer.
    void offerShortcuts();
    void closeButtonClick();
    void rememberPlacement();

    std::vector<std::pair<const Command*, QAction*>> actions_;
    Placement placement_;
    Qt::Edges resizing_;  // the edges being dragged where the system cannot resize the window
    QPoint resizeStart_;
    QRect resizeFrom_;

    QString programFolder_;
    QString buildTitle_;
    bool shown_ = false;
    Ribbon* ribbon_;
    QTabWidget* pages_;
    data::Tfdb* fdb_ = nullptr;
    platform::Connectivity* WebConnect1_;
    documents::Retriever* retriever_ = nullptr;
    documents::CatalogueSheet* catalogue_ = nullptr;
    documents::DeclarationsSheet* declarations_ = nullptr;
    documents::DownloadsSheet* downloads_ = nullptr;
    fleet::VehicleSheet* vehicles_ = nullptr;
    fleet::PolicyBanner* vehicleBanner_ = nullptr;
    fleet::PolicySheet* policies_ = nullptr;
    links::BrowserSheet* browser_ = nullptr;
    links::WebLinks* webLinks_ = nullptr;
    links::AddOns* addOns_ = nullptr;
    update::UpdateCheck* updateCheck_ = nullptr;
    std::unique_ptr<fleet::Backups> backups_;
};

}  // namespace werant::ui
