/*
 * Builds the Polish set of the update wizard's texts. Each field of WizardTexts gets a fixed
 * literal, and the filled struct is returned by value, so every caller gets a copy of its own to
 * pass to the wizard.
 */
#include "wizard_texts.h"

namespace werant::update {

WizardTexts polishWizardTexts()
{
    WizardTexts texts;
    texts.welcome = QStringLiteral("Naciśnij START aby sprawdzić dostępność uaktualnień");
    texts.startButton = QStringLiteral("Start");
    texts.getUpdateButton = QStringLiteral("Pobierz");
    texts.exitButton = QStringLiteral("Wyjście");
    texts.nextButton = QStringLiteral("Dalej");
    texts.cancelButton = QStringLiteral("Anuluj");
    texts.restartButton = QStringLiteral("Zakończ");
    texts.restartInfo = QStringLiteral("Naciśnij zakończ");
    texts.updateComplete = QStringLiteral("Aktualizacja zakończona!");
    texts.newVersionFound = QStringLiteral("Znaleziono nową wersję");
    texts.currentVersion = QStringLiteral("Aktualna wersja");
    texts.newVersion = QStringLiteral("Nowa wersja");
    texts.newVersionAvail = QStringLiteral("Dostępna jest nowsza wersja");
    texts.noNewVersionAvail = QStringLiteral("Nie znaleziono nowszej wersji");
    texts.cannotConnect = QStringLiteral("Brak połączenia z serwerem");
    texts.noUpdateOnServer = QStringLiteral("brak aktualizacji na serwerze!");
    texts.noFilesFound = QStringLiteral("Nie odnaleziono plików na serwerze");
    texts.failedDownload = QStringLiteral("Nie udało sie pobrać aktualizacji");
    texts.whatsNew = QStringLiteral("Co nowego?");
    texts.license = QStringLiteral("Licencja");
    texts.acceptLicense = QStringLiteral("Akceptujê licencjê");
    texts.notAcceptLicense = QStringLiteral("Nie akceptujê licencji");
    texts.componentsAvail = QStringLiteral("Dostępne komponenty");
    texts.downloadingFiles = QStringLiteral("Pobieranie plików");
    texts.currentProgress = QStringLiteral("Postęp  pliku");
    texts.totalProgress = QStringLiteral("Łączny postęp");
    // The two popup captions name the menu actions that open the what's-new and licence texts in
    // the desktop's editor; both are the same text.
    texts.whatsNewPopup = QStringLiteral("View in Notepad");
    texts.licensePopup = QStringLiteral("View in Notepad");
    // The two adjacent literals join at compile time into a single string with no line break, and
    // the space ending the first keeps the words apart.
    texts.packageManager = QStringLiteral(
        "Program zainstalowano z pakietu systemowego: nowszą wersję zainstaluje "
        "systemowy menedżer pakietów razem z innymi aktualizacjami systemu.");
    return texts;
}

}  // namespace werant::update
