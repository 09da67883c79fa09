// The texts of the update wizard, one set per language; the program uses the Polish one
// (WebUpdateWizardPolish1), word for word.
#pragma once

#include <QString>

namespace werant::update {

struct WizardTexts {
    QString welcome;
    QString startButton;
    QString getUpdateButton;
    QString exitButton;
    QString nextButton;
    QString cancelButton;
    QString restartButton;
    QString restartInfo;
    QString updateComplete;
    QString newVersionFound;
    QString currentVersion;
    QString newVersion;
    QString newVersionAvail;
    QString noNewVersionAvail;
    QString cannotConnect;
    QString noUpdateOnServer;
    QString noFilesFound;
    QString failedDownload;
    QString whatsNew;
    QString license;
    QString acceptLicense;
    QString notAcceptLicense;
    QString componentsAvail;
    QString downloadingFiles;
    QString currentProgress;
    QString totalProgress;
    QString whatsNewPopup;
    QString licensePopup;
    // Below a newer version where the system's package manager installs the program.
    QString packageManager;
};

WizardTexts polishWizardTexts();

}  // namespace werant::update
