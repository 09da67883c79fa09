// The main window `gl`: the ribbon as its title bar, the page area `PageControl1` with ten sheets
// addressed by number (the policies sheet after the nine of the program), and the start-up sequence
// that runs when it is first shown. The window's frame is FramelessWindow's, the ribbon's commands are
// RibbonActions', and the sheets are made with the other features (Features).
#pragma once

#include "ui/main/frameless_window.h"

#include <QString>

#include <memory>

class QAction;
class QTabWidget;
class QToolButton;

namespace werant::data {
class Tfdb;
}
namespace werant::documents {
class CatalogueSheet;
}
namespace werant::fleet {
class PolicySheet;
class VehicleSheet;
}  // namespace werant::fleet
namespace werant::links {
class BrowserSheet;
}
namespace werant::platform {
class Connectivity;
}
namespace werant::update {
class UpdateCheck;
}

namespace werant::ui {

class Features;
class KeyTips;
class Ribbon;
class RibbonActions;
struct RibbonCommand;
class StatusStrip;

class Tgl : public FramelessWindow {
    Q_OBJECT
public:
    // The sheets of the personnel files and the empty sheet; the other sheets' numbers belong to their
    // own classes (CatalogueSheet::sheetNumber and so on).
    static constexpr int employeesSheet = 1;
    static constexpr int contractorsSheet = 2;
    static constexpr int personnelFilesSheet = 3;
    static constexpr int emptySheet = 8;

    // `buildTitle` is the edition this build serves.
    explicit Tgl(QString buildTitle, QWidget* parent = nullptr);
    ~Tgl() override;

    // Places the sheets of `features` on their pages and binds the ribbon's commands to them.
    void setUp(data::Tfdb& fdb, Features& features);
    // The register on a server that start-up connects to instead of auta.db and selvo.db; empty for those.
    void setRegister(const QString& uri) { registerUri_ = uri; }

    // The edition title, set by the first step of the start-up sequence.
    QString soft;

    Ribbon* AdvToolBarPager1() const { return ribbon_; }
    KeyTips* keyTips() const { return keyTips_; }
    // Made by setUp.
    StatusStrip* statusStrip() const { return status_; }
    QTabWidget* PageControl1() const { return pages_; }
    // The ribbon button `name` on the ribbon page `page`.
    QToolButton* ribbonButton(const QString& page, const QString& name) const;
    // The action of `command`.
    QAction* action(const RibbonCommand& command) const;

    // Makes sheet `n` (0 to 9) the visible sheet, with the keys in it; the only navigation between sheets.
    void showSheet(int n);
    int currentSheet() const;

    // The manual's page about sheet `n`: each sheet has one; the placeholders and the empty sheet have the
    // introduction.
    static QString manualPage(int n);
    // Opens the user's manual at the page of the sheet shown.
    void openManual();
    // F1: the help menu at the top right of the window, its first entry the manual at the page of the
    // sheet shown (F1 again or Enter opens it), then the declarations' instructions where the edition
    // offers them, and "O programie".
    void showHelpMenu();

    // Shows the window on top of the others, restored if it was minimised, with the window it holds
    // open (a dialog) above it; whether the window is now shown.
    bool bringToFront();

    // The start-up sequence; runs once, when the window is first shown.
    void FormShow();
    // Advances the record identifier counter after a record window saved its record.
    void dodajid();

    documents::CatalogueSheet* catalogue() const;
    fleet::VehicleSheet* vehicles() const;
    fleet::PolicySheet* policies() const;
    links::BrowserSheet* browser() const;
    update::UpdateCheck* updateCheck() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Gives the keys to the first control of the sheet shown, unless they are in it already.
    void focusSheet();
    void closeButtonClick();
    // Ctrl+F1 folds the ribbon; Ctrl+Tab, Ctrl+PgDn and their reverses go from page tab to page tab;
    // Ctrl+Q and Ctrl+W end the program as the close button does.
    void addWindowKeys();
    // Tells the counts of the sheet shown in the status bar.
    void updateStatus();

    QString buildTitle_;
    bool shown_ = false;
    Ribbon* ribbon_;
    std::unique_ptr<RibbonActions> commands_;
    KeyTips* keyTips_;
    QTabWidget* pages_;
    StatusStrip* status_ = nullptr;
    platform::Connectivity* WebConnect1_;
    data::Tfdb* fdb_ = nullptr;
    Features* features_ = nullptr;
    QString registerUri_;
};

}  // namespace werant::ui
