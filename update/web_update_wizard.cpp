/*
 * A modal dialog that takes the user through one run of WebUpdate, with each step on a page of one
 * stacked widget. The pages are welcome, check result, what's new, licence, file list, download
 * progress and completion. showPage switches the page and stores in onNext_ what the Next button
 * does there, so each step installs the next one. WebUpdate's signals drive the pages that wait on
 * the network, and every end of a run goes through finish or reject, which set outcome_. An
 * optional timer presses Next by itself on pages that allow it.
 */
#include "web_update_wizard.h"

#include "common/guard.h"
#include "common/shown_text.h"

#include "common/error.h"
#include "platform/message_box.h"
#include "platform/outside_text.h"
#include "platform/shell.h"
#include "web_update.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

namespace werant::update {

namespace {

QLabel* heading(const QString& objectName)
{
    // The font starts from the label's own default and is only made bold, so headings keep the
    // dialog's face and size.
    auto* label = new QLabel;
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QWidget* page(std::initializer_list<QWidget*> widgets)
{
    auto* result = new QWidget;
    auto* layout = new QVBoxLayout(result);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    // The stretch keeps the controls at the top of a page whatever its height.
    layout->addStretch();
    return result;
}

int perMille(qint64 received, qint64 total)
{
    // A total of zero or less shows a full bar; otherwise, for example, 250 of 1000 bytes gives
    // 250 on the bars' 0 to 1000 scale.
    return total <= 0 ? 1000 : static_cast<int>(received * 1000 / total);
}

}  // namespace

WebUpdateWizard::WebUpdateWizard(WebUpdate& update, QWidget* parent)
    : QDialog(parent),
      update_(update),
      pages_(new QStackedWidget),
      welcome_(new QLabel),
      result_(new QLabel),
      whatsNewTitle_(heading(QStringLiteral("WhatsNewTitle"))),
      licenseTitle_(heading(QStringLiteral("LicenseTitle"))),
      accept_(new QRadioButton),
      refuse_(new QRadioButton),
      componentsTitle_(heading(QStringLiteral("ComponentsTitle"))),
      components_(new QListWidget),
      downloadTitle_(heading(QStringLiteral("DownloadTitle"))),
      currentLabel_(new QLabel),
      current_(new QProgressBar),
      totalLabel_(new QLabel),
      total_(new QProgressBar),
      completeTitle_(heading(QStringLiteral("CompleteTitle"))),
      restartInfo_(new QLabel),
      nextButton_(new QPushButton),
      cancelButton_(new QPushButton),
      whatsNewPopup_(new QAction(this)),
      licensePopup_(new QAction(this)),
      autoRunTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("WebUpdateWizard1"));
    setModal(true);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    // The panels are made here because the widgets below refer to them; each gets its own action
    // for its context menu.
    whatsNewText_ = textPanel(QStringLiteral("WhatsNewText"), whatsNewPopup_);
    licenseText_ = textPanel(QStringLiteral("LicenseText"), licensePopup_);

    welcome_->setObjectName(QStringLiteral("WelcomeText"));
    result_->setObjectName(QStringLiteral("ResultText"));
    result_->setWordWrap(true);
    accept_->setObjectName(QStringLiteral("AcceptLicense"));
    refuse_->setObjectName(QStringLiteral("NotAcceptLicense"));
    components_->setObjectName(QStringLiteral("ComponentsList"));
    current_->setObjectName(QStringLiteral("CurrentProgress"));
    total_->setObjectName(QStringLiteral("TotalProgress"));
    currentLabel_->setBuddy(current_);
    totalLabel_->setBuddy(total_);
    // Both bars count in thousandths, to match perMille.
    for (QProgressBar* bar : {current_, total_})
        bar->setRange(0, 1000);
    restartInfo_->setObjectName(QStringLiteral("RestartInfo"));
    nextButton_->setObjectName(QStringLiteral("NextButton"));
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    nextButton_->setDefault(true);
    // What a screen reader tells beside each control's name, whatever the page's texts.
    whatsNewText_->setAccessibleDescription(
        QStringLiteral("Co zmienia nowa wersja; menu podręczne otwiera ten tekst w edytorze"));
    licenseText_->setAccessibleDescription(
        QStringLiteral("Warunki licencji nowej wersji; menu podręczne otwiera ten tekst w edytorze"));
    accept_->setAccessibleDescription(QStringLiteral("Zgoda na licencję: dopiero po niej aktualizacja się pobiera"));
    refuse_->setAccessibleDescription(
        QStringLiteral("Brak zgody na licencję: kreator zakończy się bez pobierania plików"));
    components_->setAccessibleDescription(QStringLiteral("Pliki nowej wersji z ich wielkością"));
    nextButton_->setAccessibleDescription(QStringLiteral("Następny krok kreatora (Enter)"));
    cancelButton_->setAccessibleDescription(
        QStringLiteral("Przerywa pobieranie; pliki programu zostają takie, jakie były (Esc)"));

    // showPage uses a Page value cast to int as the stack index, so these seven additions must
    // stay in the order Welcome, Result, WhatsNew, License, Components, Download, Last.
    pages_->addWidget(page({welcome_}));
    pages_->addWidget(page({result_}));
    pages_->addWidget(page({whatsNewTitle_, whatsNewText_}));
    pages_->addWidget(page({licenseTitle_, licenseText_, accept_, refuse_}));
    pages_->addWidget(page({componentsTitle_, components_}));
    pages_->addWidget(page({downloadTitle_, currentLabel_, current_, totalLabel_, total_}));
    pages_->addWidget(page({completeTitle_, restartInfo_}));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    buttons->addWidget(nextButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);
    // A fixed size constraint makes the dialog resize to each page's contents and stops the user
    // from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    autoRunTimer_->setSingleShot(true);
    // When the timer fires it clicks Next, so an automatic step takes the same path as the user's
    // click.
    connect(autoRunTimer_, &QTimer::timeout, nextButton_, &QPushButton::click);
    connect(nextButton_, &QPushButton::clicked, this, guarded([this] {
                autoRunTimer_->stop();
                // A copy: the step usually shows the next page, which replaces onNext_ while it runs.
                const std::function<void()> step = onNext_;
                if (step)
                    step();
            }));
    // Cancel goes through the overridden reject, which also stops any download.
    connect(cancelButton_, &QPushButton::clicked, this, &WebUpdateWizard::reject);
    // Refusing turns "Dalej" into "Wyjście": going on then closes the wizard.
    for (QRadioButton* choice : {accept_, refuse_}) {
        connect(choice, &QRadioButton::toggled, this, [this] {
            // Next is enabled only once a choice is made; both radio buttons share this handler.
            nextButton_->setEnabled(accept_->isChecked() || refuse_->isChecked());
            nextButton_->setText(refuse_->isChecked() ? texts_.exitButton : texts_.nextButton);
            nextButton_->setAccessibleName(nextButton_->text());
        });
    }
    connect(whatsNewPopup_, &QAction::triggered, this, guarded([this] { viewInEditor(whatsNewText_->toPlainText()); }));
    connect(licensePopup_, &QAction::triggered, this, guarded([this] { viewInEditor(licenseText_->toPlainText()); }));

    // With no key, WebUpdate's reason is shown and Exit ends the wizard; this page may advance by
    // itself.
    connect(&update_, &WebUpdate::cannotCheck, this, [this](const QString& reason) {
        outcome_ = Outcome::CannotCheck;
        platform::showOutsideText(result_, reason);
        showPage(
            Page::Result, texts_.exitButton, [this] { accept(); }, true);
    });
    connect(&update_, &WebUpdate::cannotConnect, this, [this] {
        outcome_ = Outcome::CannotConnect;
        // A failed connection shows the wizard's own two texts rather than the network's reason.
        platform::showOutsideText(result_, texts_.cannotConnect + u'\n' + texts_.noUpdateOnServer);
        showPage(
            Page::Result, texts_.exitButton, [this] { accept(); }, true);
    });
    connect(&update_, &WebUpdate::listRefused, this, [this] { fail(Outcome::ListRefused); });
    connect(&update_, &WebUpdate::listReceived, this, guarded([this] { listReceived(); }));
    connect(&update_, &WebUpdate::fileProgress, this,
            [this](qint64 received, qint64 size) { current_->setValue(perMille(received, size)); });
    connect(&update_, &WebUpdate::totalProgress, this,
            [this](qint64 received, qint64 size) { total_->setValue(perMille(received, size)); });
    connect(&update_, &WebUpdate::downloadFailed, this, [this] { fail(Outcome::Failed); });
    connect(&update_, &WebUpdate::downloadFinished, this, guarded([this] { downloaded(); }));

    // The texts are applied last, once every widget they name exists.
    setTexts(polishWizardTexts());
}

WebUpdateWizard::~WebUpdateWizard() = default;

QPlainTextEdit* WebUpdateWizard::textPanel(const QString& objectName, QAction* popup)
{
    auto* panel = new QPlainTextEdit;
    panel->setObjectName(objectName);
    panel->setReadOnly(true);
    panel->setContextMenuPolicy(Qt::ActionsContextMenu);
    panel->addAction(popup);
    return panel;
}

void WebUpdateWizard::setTexts(const WizardTexts& texts)
{
    texts_ = texts;
    welcome_->setText(texts.welcome);
    whatsNewTitle_->setText(texts.whatsNew);
    whatsNewText_->setAccessibleName(texts.whatsNew);
    whatsNewPopup_->setText(texts.whatsNewPopup);
    licenseTitle_->setText(texts.license);
    licenseText_->setAccessibleName(texts.license);
    licensePopup_->setText(texts.licensePopup);
    accept_->setText(texts.acceptLicense);
    accept_->setAccessibleName(texts.acceptLicense);
    refuse_->setText(texts.notAcceptLicense);
    refuse_->setAccessibleName(texts.notAcceptLicense);
    componentsTitle_->setText(texts.componentsAvail);
    components_->setAccessibleName(texts.componentsAvail);
    downloadTitle_->setText(texts.downloadingFiles);
    currentLabel_->setText(texts.currentProgress);
    current_->setAccessibleName(texts.currentProgress);
    totalLabel_->setText(texts.totalProgress);
    total_->setAccessibleName(texts.totalProgress);
    completeTitle_->setText(texts.updateComplete);
    cancelButton_->setText(texts.cancelButton);
    cancelButton_->setAccessibleName(texts.cancelButton);
}

void WebUpdateWizard::execute()
{
    // Reset so that a repeated run does not report the previous outcome.
    outcome_ = Outcome::None;
    showPage(
        Page::Welcome, texts_.startButton, [this] { start(); }, false);
    if (autoStart_)
        QTimer::singleShot(0, this, [this] { start(); });
    // Blocks until finish, reject or accept ends the dialog.
    exec();
}

void WebUpdateWizard::showPage(Page page, const QString& caption, std::function<void()> onNext, bool autoAdvance)
{
    // Any pending automatic step belongs to the page being left.
    autoRunTimer_->stop();
    pages_->setCurrentIndex(static_cast<int>(page));
    onNext_ = std::move(onNext);
    nextButton_->setText(caption);
    nextButton_->setAccessibleName(caption);
    nextButton_->setEnabled(true);
    // The Download page shows only Cancel; every other page shows only Next.
    cancelButton_->setVisible(page == Page::Download);
    nextButton_->setVisible(page != Page::Download);
    // The keys may be left on a page without a control of its own or on the button just hidden: they go
    // to the button shown instead, where the user can see them.
    const QWidget* focused = focusWidget();
    if (focused == nullptr || focused->focusPolicy() == Qt::NoFocus || !focused->isVisible())
        (page == Page::Download ? cancelButton_ : nextButton_)->setFocus(Qt::OtherFocusReason);
    // A page advances by itself only when shown with autoAdvance and only while autoRun_ is on,
    // after autoRunDelayMs_.
    if (autoAdvance && autoRun_)
        autoRunTimer_->start(autoRunDelayMs_);
}

void WebUpdateWizard::start()
{
    // Both the auto-start timer and the Next button can call this; the page check and the disabled
    // button make a second call do nothing.
    if (pages_->currentIndex() != static_cast<int>(Page::Welcome) || !nextButton_->isEnabled())
        return;
    nextButton_->setEnabled(false);
    update_.fetchList();
}

void WebUpdateWizard::listReceived()
{
    const UpdateList& list = update_.list();
    // When the installed version is at least as new, the wizard ends on the result page.
    if (!update_.newerVersion()) {
        outcome_ = Outcome::NoNewVersion;
        platform::showOutsideText(result_, texts_.noNewVersionAvail);
        showPage(
            Page::Result, texts_.exitButton, [this] { accept(); }, true);
        return;
    }
    QString text = texts_.newVersionFound + QStringLiteral("\n\n") + texts_.currentVersion + QStringLiteral(": ") +
                   update_.installedVersion() + u'\n' + texts_.newVersion + QStringLiteral(": ") + list.version;
    if (list.released.isValid()) {
        const WebUpdateSettings& settings = update_.settings();
        // The release time is shown in the component's formats converted for Qt, with the defaults
        // dd/MM/yyyy hh:mm.
        text += QStringLiteral(" (") +
                list.released.toString(qtDateFormat(settings.dateFormat) + u' ' + qtTimeFormat(settings.timeFormat)) +
                u')';
    }
    // When this program does not install updates itself, the user learns of the new version with
    // the package manager text, and the page waits for the user.
    if (!installsUpdates_) {
        outcome_ = Outcome::NewVersionFound;
        platform::showOutsideText(result_, text + QStringLiteral("\n\n") + texts_.packageManager);
        showPage(
            Page::Result, texts_.exitButton, [this] { accept(); }, false);
        return;
    }
    platform::showOutsideText(result_, text);
    showPage(
        Page::Result, texts_.getUpdateButton, [this] { afterResult(); }, true);
}

void WebUpdateWizard::afterResult()
{
    const QString whatsNew = update_.list().whatsNew;
    // An empty what's new text skips its page entirely.
    if (whatsNew.isEmpty())
        return afterWhatsNew();
    whatsNewText_->setPlainText(whatsNew);
    showPage(
        Page::WhatsNew, texts_.nextButton, [this] { afterWhatsNew(); }, true);
}

void WebUpdateWizard::afterWhatsNew()
{
    const QString license = update_.list().license;
    // With no licence text the licence page is skipped and no consent is asked.
    if (license.isEmpty())
        return afterLicense();
    licenseText_->setPlainText(license);
    // Neither choice is made for the user: the wizard waits here for one.
    for (QRadioButton* choice : {accept_, refuse_}) {
        // A checked auto-exclusive button cannot be unchecked by setChecked(false), so exclusivity
        // is turned off around the reset.
        choice->setAutoExclusive(false);
        choice->setChecked(false);
        choice->setAutoExclusive(true);
    }
    showPage(
        Page::License, texts_.nextButton,
        [this] {
            if (accept_->isChecked())
                afterLicense();
            else
                finish(Outcome::LicenseRefused);
        },
        false);
    // Disabled after showPage, which enables Next; the radio buttons' handler enables it again
    // once a choice is made.
    nextButton_->setEnabled(false);
}

void WebUpdateWizard::afterLicense()
{
    const QList<UpdateFile>& files = update_.list().files;
    // An empty file list has nothing to download: the user is told and the wizard ends.
    if (files.isEmpty()) {
        platform::MessageBox::inform(this, texts_.noFilesFound);
        return finish(Outcome::NoFiles);
    }
    components_->clear();
    for (const UpdateFile& file : files)
        components_->addItem(
            QStringLiteral("%1 (%2)").arg(shownText(file.target), QLocale().formattedDataSize(file.size)));
    showPage(
        Page::Components, texts_.nextButton,
        [this] {
            current_->setValue(0);
            total_->setValue(0);
            // With an empty caption and step, the hidden Next button does nothing; the run
            // continues through WebUpdate's signals.
            showPage(Page::Download, {}, {}, false);
            update_.download();
        },
        true);
}

void WebUpdateWizard::downloaded()
{
    try {
        // Reached only after every file arrived with its listed size and hash.
        update_.install();
    } catch (const Installer::NotReady& failure) {
        // Nothing was downloaded in vain or replaced: the user is told why the update stopped.
        platform::MessageBox::error(this, failure.message());
        return finish(Outcome::Failed);
    } catch (const Error&) {
        // The installer has put every file back and the reason is in the status list and the log.
        return fail(Outcome::Failed);
    }
    outcome_ = Outcome::Installed;
    restartInfo_->setText(texts_.restartInfo);
    showPage(
        Page::Last, texts_.restartButton, [this] { accept(); }, true);
}

void WebUpdateWizard::fail(Outcome outcome)
{
    // reject's call to cancel makes WebUpdate emit downloadFailed, which arrives here with
    // outcome_ already Cancelled, so no error box is shown and the outcome stays Cancelled.
    if (outcome_ == Outcome::Cancelled)
        return finish(outcome_);
    platform::MessageBox::error(this, texts_.failedDownload);
    finish(outcome);
}

void WebUpdateWizard::finish(Outcome outcome)
{
    outcome_ = outcome;
    autoRunTimer_->stop();
    // Every finish, including failures and a refused licence, closes the dialog as Accepted; only
    // outcome_ tells them apart.
    done(QDialog::Accepted);
}

void WebUpdateWizard::reject()
{
    outcome_ = Outcome::Cancelled;
    autoRunTimer_->stop();
    // Stops any running transfer; when none runs, cancel does nothing.
    update_.cancel();
    QDialog::reject();
}

void WebUpdateWizard::viewInEditor(const QString& text)
{
    // Anyone may put a file or a link at a fixed name in the shared temporary folder: the folder and the
    // file are made new, with names of their own, and only this user may enter the folder.
    if (!editorFolder_) {
        auto folder =
            std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("Roderedezida-XXXXXX")));
        if (!folder->isValid())
            throw Error(QStringLiteral("Nie można utworzyć folderu tymczasowego w %1: %2")
                            .arg(QDir::toNativeSeparators(QDir::tempPath()), folder->errorString()));
        editorFolder_ = std::move(folder);
    }
    QTemporaryFile file(editorFolder_->filePath(QStringLiteral("tekst-XXXXXX.txt")));
    // The file must outlive this scope so that the editor can still read it after this method
    // returns.
    file.setAutoRemove(false);
    if (!file.open() || file.write(text.toUtf8()) < 0 || !file.flush())
        throw Error(QStringLiteral("Nie można zapisać pliku %1: %2")
                        .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    file.close();
    platform::Shell::instance().open(QUrl::fromLocalFile(file.fileName()));
}

}  // namespace werant::update
