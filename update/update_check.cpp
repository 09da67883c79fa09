#include "update_check.h"

#include "common/edition.h"
#include "common/settings.h"
#include "common/shown_text.h"
#include "platform/shell.h"
#include "signing.h"
#include "web_update.h"
#include "web_update_wizard.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QListWidget>
#include <QSaveFile>

namespace werant::update {

namespace {

const QString companion = QStringLiteral("Roderedezida.exe");

QUrl listAddress(const QString& file)
{
    return QUrl(settings::value(settings::Key::UpdateServer) + QStringLiteral("/update/") + file);
}

}  // namespace

UpdateCheck::UpdateCheck(QString soft, QString programFolder, QListWidget* statusList, std::function<void()> quit,
                         QObject* parent)
    : QObject(parent),
      soft_(std::move(soft)),
      programFolder_(std::move(programFolder)),
      statusList_(statusList),
      quit_(std::move(quit)),
      webUpdate_(std::make_unique<WebUpdate>(programFolder_, edition::buildVersion(), signing::builtInPublicKey()))
{
    webUpdate_->settings().url = listAddress(QStringLiteral("selupt.txt"));
    connect(webUpdate_.get(), &WebUpdate::status, this, &UpdateCheck::WebUpdate1Status);
}

UpdateCheck::~UpdateCheck() = default;

QString UpdateCheck::restartFileName()
{
    return QStringLiteral("Roderedezida.restart");
}

void UpdateCheck::setInstallsUpdates(bool on)
{
    installsUpdates_ = on;
    if (wizard_)
        wizard_->setInstallsUpdates(on);
}

// Made at the first check: most runs never check.
WebUpdateWizard& UpdateCheck::WebUpdateWizard1()
{
    if (!wizard_) {
        wizard_ = std::make_unique<WebUpdateWizard>(*webUpdate_);
        wizard_->setWindowTitle(QStringLiteral("Roderedezida"));
        wizard_->setAutoStart(true);
        wizard_->setAutoRun(true);
        wizard_->setInstallsUpdates(installsUpdates_);
    }
    return *wizard_;
}

void UpdateCheck::AdvGlowButton45Click()
{
    Button1Click();
}

void UpdateCheck::Button1Click()
{
    webUpdate_->settings().url = listAddress(edition::updateList(soft_));
    if (!installsUpdates_)
        return WebUpdateWizard1().execute();
    QDir::setCurrent(programFolder_);
    WebUpdateWizard1().execute();
    writeRestartFile();
    // The full path: a bare name would be looked up on the search path, not in the program folder.
    platform::Shell::instance().start(QDir(programFolder_).absoluteFilePath(companion), {});
    if (quit_)
        quit_();
}

void UpdateCheck::WebUpdate1Status(const QString& statusText, int, int)
{
    if (statusList_)
        statusList_->addItem(shownText(statusText));
}

void UpdateCheck::writeRestartFile() const
{
    // The companion waits for this process to end before it starts the program again. Like the
    // companion's own start, a failure here is not the user's concern: the program ends all the same.
    QSaveFile file(QDir(programFolder_).filePath(restartFileName()));
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "cannot write" << file.fileName() << file.errorString();
        return;
    }
    file.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
               QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n');
    if (!file.commit())
        qDebug() << "cannot write" << file.fileName() << file.errorString();
}

}  // namespace werant::update
