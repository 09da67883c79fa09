// The main window `gl`: the ribbon as its title bar, the page area `PageControl1` with nine sheets
// addressed by number, and the start-up sequence that runs when it is first shown.
#pragma once

#include <QString>
#include <QWidget>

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
class Tdauta;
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

    // Makes sheet `n` (0 to 8) the visible sheet; the only navigation between sheets.
    void showSheet(int n);
    int currentSheet() const;

    // The start-up sequence; runs once, when the window is first shown.
    void FormShow();
    // Advances the record identifier counter after a record window saved its record.
    void dodajid();

    documents::CatalogueSheet* catalogue() const { return catalogue_; }
    documents::DeclarationsSheet* declarations() const { return declarations_; }
    documents::DownloadsSheet* downloads() const { return downloads_; }
    fleet::VehicleSheet* vehicles() const { return vehicles_; }
    links::BrowserSheet* browser() const { return browser_; }
    update::UpdateCheck* updateCheck() const { return updateCheck_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildRibbon();
    void wire(const QString& name, const std::function<void()>& handler);
    void closeButtonClick();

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
    links::BrowserSheet* browser_ = nullptr;
    links::WebLinks* webLinks_ = nullptr;
    links::AddOns* addOns_ = nullptr;
    update::UpdateCheck* updateCheck_ = nullptr;
};

}  // namespace werant::ui
