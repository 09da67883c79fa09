// The update wizard (WebUpdateWizard1): a fixed-size modal window that drives the update component
// page by page (welcome, result, what's new, licence, components, download, last page). With auto-start
// and auto-run it needs no click except on the licence page.
#pragma once

#include "wizard_texts.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTemporaryDir;
class QTimer;

namespace werant::update {

class WebUpdate;

class WebUpdateWizard : public QDialog {
    Q_OBJECT
public:
    enum class Outcome {
        None,
        CannotCheck,
        CannotConnect,
        NoNewVersion,
        NewVersionFound,
        ListRefused,
        LicenseRefused,
        NoFiles,
        Failed,
        Cancelled,
        Installed
    };

    explicit WebUpdateWizard(WebUpdate& update, QWidget* parent = nullptr);
    ~WebUpdateWizard() override;
    Q_DISABLE_COPY_MOVE(WebUpdateWizard)

    void setTexts(const WizardTexts& texts);
    void setAutoStart(bool on) { autoStart_ = on; }
    void setAutoRun(bool on) { autoRun_ = on; }
    // Off: a newer version is only announced, as one that comes through the system's package manager,
    // and the wizard closes when the user has read it.
    void setInstallsUpdates(bool on) { installsUpdates_ = on; }
    // How long each page stays up before auto-run moves on, so the user can read it.
    void setAutoRunDelay(int milliseconds) { autoRunDelayMs_ = milliseconds; }

    // Shows the wizard modally from its first page; returns when it closes.
    void execute();
    Outcome outcome() const { return outcome_; }

    void reject() override;

private:
    enum class Page { Welcome, Result, WhatsNew, License, Components, Download, Last };

    void showPage(Page page, const QString& caption, std::function<void()> onNext, bool autoAdvance);
    void start();
    void listReceived();
    void afterResult();
    void afterWhatsNew();
    void afterLicense();
    void downloaded();
    void finish(Outcome outcome);
    void fail(Outcome outcome);
    // Opens `text` in the desktop's text editor, from a file of its own in editorFolder_.
    void viewInEditor(const QString& text);
    QPlainTextEdit* textPanel(const QString& objectName, QAction* popup);

    WebUpdate& update_;
    WizardTexts texts_;
    bool autoStart_ = true;
    bool autoRun_ = true;
    bool installsUpdates_ = true;
    int autoRunDelayMs_ = 1500;
    Outcome outcome_ = Outcome::None;
    std::function<void()> onNext_;

    QStackedWidget* pages_;
    QLabel* welcome_;
    QLabel* result_;
    QLabel* whatsNewTitle_;
    QPlainTextEdit* whatsNewText_;
    QLabel* licenseTitle_;
    QPlainTextEdit* licenseText_;
    QRadioButton* accept_;
    QRadioButton* refuse_;
    QLabel* componentsTitle_;
    QListWidget* components_;
    QLabel* downloadTitle_;
    QLabel* currentLabel_;
    QProgressBar* current_;
    QLabel* totalLabel_;
    QProgressBar* total_;
    QLabel* completeTitle_;
    QLabel* restartInfo_;
    QPushButton* nextButton_;
    QPushButton* cancelButton_;
    QAction* whatsNewPopup_;
    QAction* licensePopup_;
    QTimer* autoRunTimer_;
    // A folder of the wizard's own in the temporary folder, made at the first "View in Notepad": the
    // texts handed to the editor stay there until the wizard goes, so the editor has time to read them.
    std::unique_ptr<QTemporaryDir> editorFolder_;
};

}  // namespace werant::update
