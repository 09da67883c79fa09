// The update check behind both "Sprawdź aktualizacje" buttons: picks the edition's update list, runs
// the wizard, hands over to the companion updater "Roderedezida.exe" and ends the program. Where the
// system's package manager owns the program's files, it only tells whether a newer version exists: it
// installs nothing, starts no companion and the program stays open.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QListWidget;

namespace werant::update {

class WebUpdate;
class WebUpdateWizard;

class UpdateCheck : public QObject {
    Q_OBJECT
public:
    // `statusList` (ListBox2) receives every status line; `quit` ends the program in its orderly way.
    UpdateCheck(QString soft, QString programFolder, QListWidget* statusList, std::function<void()> quit,
                QObject* parent = nullptr);
    ~UpdateCheck() override;
    Q_DISABLE_COPY_MOVE(UpdateCheck)

    // On (the default) in a program folder of its own; off where the package manager installs updates.
    void setInstallsUpdates(bool on);
    bool installsUpdates() const { return installsUpdates_; }

    void AdvGlowButton45Click();
    void Button1Click();
    void WebUpdate1Status(const QString& statusText, int statusCode, int errorCode);

    WebUpdate& WebUpdate1() const { return *webUpdate_; }
    WebUpdateWizard& WebUpdateWizard1();

    // The file through which the companion learns which program to wait for and start again.
    static QString restartFileName();

private:
    void writeRestartFile() const;

    QString soft_;
    QString programFolder_;
    QPointer<QListWidget> statusList_;
    std::function<void()> quit_;
    bool installsUpdates_ = true;
    std::unique_ptr<WebUpdate> webUpdate_;
    std::unique_ptr<WebUpdateWizard> wizard_;
};

}  // namespace werant::update
