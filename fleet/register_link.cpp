/*
 * Links the program to a vehicle register on a server and reports which register is in use.
 * Linking first checks the address, then tries to connect: it prompts for a password when the
 * server asks for one, and offers Retry after any other error. The password prompt is passed in as
 * a function, and passwordDialog supplies the standard dialog.
 */
#include "register_link.h"

#include "common/error.h"
#include "data/fdb.h"
#include "platform/message_box.h"

#include <QInputDialog>
#include <QLineEdit>

namespace werant::fleet {

PasswordPrompt passwordDialog(QWidget* parent)
{
    return [parent](const QString& shownUri) {
        QInputDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("RegisterPassword"));
        dialog.setWindowTitle(QStringLiteral("Rejestr pojazdów"));
        dialog.setLabelText(QStringLiteral("Hasło do rejestru pojazdów na serwerze\n%1").arg(shownUri));
        dialog.setTextEchoMode(QLineEdit::Password);
        dialog.setAccessibleName(QStringLiteral("Hasło do rejestru pojazdów"));
        // The dialog's own line edit is found as a child so it can get its own object name and
        // accessible texts.
        if (auto* field = dialog.findChild<QLineEdit*>()) {
            field->setObjectName(QStringLiteral("RegisterPasswordText"));
            field->setAccessibleName(QStringLiteral("Hasło"));
            field->setAccessibleDescription(
                QStringLiteral("Hasło nie jest nigdzie zapisywane; Enter łączy z "
                               "serwerem, Esc rezygnuje"));
        }
        // Cancel and an empty entry both give an empty string, which linkRegister treats as giving
        // up.
        return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
    };
}

void linkRegister(QWidget* parent, data::Tfdb& fdb, const QString& uri, const PasswordPrompt& prompt)
{
    // A malformed address throws here, before any connection attempt or prompt.
    data::ServerConnection::checkUri(uri);
    QString password;
    // The first attempt goes without a password. PasswordNeeded leads to a prompt and another try
    // with what was typed. Any other error clears the password, so a retried attempt asks again if
    // the server still wants one.
    for (;;) {
        try {
            fdb.connectRegister(uri, password);
            return;
        } catch (const data::PasswordNeeded&) {
            password = prompt(data::ServerConnection::shownUri(uri));
            if (password.isEmpty())
                throw Error(QStringLiteral("Nie podano hasła do rejestru pojazdów; program nie pracuje bez rejestru."));
        } catch (const Error& error) {
            password.clear();
            // Any answer but Retry rethrows the connection error as it was; only Retry goes round
            // the loop again.
            if (platform::MessageBox::ask(
                    parent,
                    error.message() + QStringLiteral("\n\nProgram nie przechodzi na pliki tego komputera, "
                                                     "żeby rejestr się nie rozdwoił. Kliknij „Ponów”, gdy "
                                                     "serwer będzie dostępny."),
                    QMessageBox::Retry | QMessageBox::Cancel) != QMessageBox::Retry)
                throw;
        }
    }
}

QString linkState(const data::Tfdb& fdb)
{
    const data::ServerConnection* server = fdb.registerServer();
    if (server == nullptr)
        return QStringLiteral("Rejestr pojazdów: pliki tego komputera");
    // A register that is set but has no connection is reported as such, not as the local files.
    if (!server->connected())
        return QStringLiteral("Rejestr pojazdów: brak połączenia z serwerem");
    return server->encrypted() ? QStringLiteral("Rejestr pojazdów: serwer, połączenie szyfrowane")
                               : QStringLiteral("Rejestr pojazdów: serwer, połączenie nieszyfrowane");
}

}  // namespace werant::fleet
