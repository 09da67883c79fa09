/*
 * Builds the dialog where the register address is edited and saved, and where the vehicles of a
 * chosen local database file are moved into the register on a server. The constructor lays out the
 * address field, a line showing the current link, and three buttons. "Zapisz" and the import
 * button reach RegisterSaveClick and RegisterImportClick through guarded; "Zamknij" only rejects.
 * Saving hands the trimmed address to the saveUri callback. Importing opens its own
 * ServerConnection, asks for a password only when the first connect reports that one is needed,
 * then prepares the register and copies the file into it.
 */
#include "register_window.h"

#include "common/guard.h"
#include "data/fdb.h"
#include "data/register_schema.h"
#include "data/register_transfer.h"
#include "data/server_connection.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/outside_text.h"
#include "register_link.h"
#include "widgets/busy_pointer.h"

#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace werant::fleet {

namespace {

// Makes a button owned by `parent` through Qt's object tree. The caption is repeated as its
// accessible name, and the object name lets the button be found by name.
QPushButton* button(const char* name, const QString& caption, const QString& description, QWidget* parent)
{
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(QLatin1String(name));
    made->setAccessibleName(caption);
    made->setAccessibleDescription(description);
    return made;
}

}  // namespace

RegisterWindow::RegisterWindow(data::Tfdb& fdb, QString kept, std::function<void(const QString&)> saveUri,
                               QWidget* parent)
    : QDialog(parent), fdb_(fdb), saveUri_(std::move(saveUri)), uri_(new QLineEdit(this)), state_(new QLabel(this))
{
    setObjectName(QStringLiteral("RegisterWindow"));
    setWindowTitle(QStringLiteral("Rejestr pojazdów"));
    uri_->setObjectName(QStringLiteral("RegisterUri"));
    uri_->setAccessibleName(QStringLiteral("Adres rejestru"));
    uri_->setPlaceholderText(QStringLiteral("postgresql://biuro@serwer/rejestr — puste: pliki tego komputera"));
    // The kept address fills the field, so saving without typing writes back the same address.
    uri_->setText(kept);
    state_->setObjectName(QStringLiteral("RegisterState"));
    // The state line is read from the fdb_ the program runs with, not from the field, so it shows
    // the link in use even after a new address is typed.
    platform::showOutsideText(state_, linkState(fdb));
    auto* note = new QLabel(QStringLiteral("Hasła nie wpisuje się w adresie: program pyta o nie przy starcie albo "
                                           "bierze je z pliku ~/.pgpass lub zmiennej PGPASSWORD. Nowy adres działa "
                                           "od następnego uruchomienia programu."),
                            this);
    note->setWordWrap(true);

    QPushButton* saveButton = button("RegisterSave", QStringLiteral("Zapisz"),
                                     QStringLiteral("Zapisuje adres; działa od następnego uruchomienia (Enter)"), this);
    QPushButton* importButton = button(
        "RegisterImport", QStringLiteral("Przenieś pojazdy z plików…"),
        QStringLiteral("Przenosi pojazdy z wybranego pliku bazy do rejestru na serwerze; plik zostaje, jaki był"),
        this);
    QPushButton* closeButton = button("RegisterClose", QStringLiteral("Zamknij"),
                                      QStringLiteral("Zamyka okno bez zapisywania adresu (Esc)"), this);
    // Enter saves the address typed (on another button, Enter presses that one); Esc closes the window
    // and keeps the address saved before.
    saveButton->setDefault(true);
    // Both handlers can throw: saveUri_ may refuse the address, and checkUri, connect or the
    // import may fail. For that reason they are wrapped in guarded rather than connected directly.
    connect(saveButton, &QPushButton::clicked, this, guarded([this] { RegisterSaveClick(); }));
    connect(importButton, &QPushButton::clicked, this, guarded([this] { RegisterImportClick(); }));
    // Close only rejects, so nothing is saved; Esc reaches the same reject through QDialog.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    auto* uriLabel = new QLabel(QStringLiteral("Adres rejestru"), this);
    uriLabel->setBuddy(uri_);
    form->addRow(uriLabel, uri_);
    form->addRow(QStringLiteral("Teraz"), state_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveButton);
    buttons->addWidget(importButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(buttons);
    // Only the width is fixed; the height is the layout's own size hint.
    resize(640, sizeHint().height());
}

void RegisterWindow::RegisterSaveClick()
{
    // The address is trimmed, so a field holding only spaces counts as empty, and the message
    // below reads an empty address as the local files.
    saveUri_(uri_->text().trimmed());
    // This message is shown only after saveUri_ has returned; when saveUri_ throws, the user is
    // not told the address was saved.
    platform::MessageBox::inform(this, uri_->text().trimmed().isEmpty()
                                           ? QStringLiteral("Od następnego uruchomienia pojazdy będą w plikach "
                                                            "tego komputera.")
                                           : QStringLiteral("Od następnego uruchomienia pojazdy będą w rejestrze na "
                                                            "serwerze."));
}

void RegisterWindow::RegisterImportClick()
{
    const QString uri = uri_->text().trimmed();
    // An import needs a server address, because an empty field names nowhere to move the vehicles.
    if (uri.isEmpty()) {
        platform::MessageBox::inform(this, QStringLiteral("Wpisz adres rejestru na serwerze."));
        return;
    }
    // Called for its check alone, before the file dialog, so a refused address is reported before
    // any file is picked.
    data::ServerConnection::checkUri(uri);
    const QString file = platform::FileDialog::openFileName(this, QStringLiteral("Plik pojazdów do przeniesienia"),
                                                            fdb_.pathOf(QStringLiteral("auta.db")),
                                                            QStringLiteral("Bazy pojazdów (*.db)"));
    // A cancelled file dialog gives an empty name, which ends the import.
    if (file.isEmpty())
        return;
    data::ServerConnection server(uri);
    try {
        // The first try has no password, so libpq can use its own sources. Only PasswordNeeded
        // leads to the prompt; any other error leaves the method.
        server.connect();
    } catch (const data::PasswordNeeded&) {
        const QString password = passwordDialog(this)(data::ServerConnection::shownUri(uri));
        // An empty answer counts as cancel and ends the import quietly. Otherwise the second
        // connect is tried once, with no further prompt.
        if (password.isEmpty())
            return;
        server.connect(password);
    }
    // The busy pointer lasts until the method returns or throws, covering both initRegister and
    // the import.
    const widgets::BusyPointer busy;
    // The register is prepared on this same connection before the file is read into it.
    data::initRegister(server);
    // The file path is passed with native separators, and the report's text fills the message.
    const data::TransferReport report = data::importRegister(server, QDir::toNativeSeparators(file));
    platform::MessageBox::inform(this, QStringLiteral("Przeniesiono do rejestru na serwerze: %1. Pliki zostały, "
                                                      "jakie były.")
                                           .arg(report.text()));
}

}  // namespace werant::fleet
