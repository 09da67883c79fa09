// Reaching the register on the firm's server at start: the password asked for when libpq's own sources
// have none (and kept only for this run), and a server that cannot be reached offered again with
// "Ponów". The program never goes on with the local files instead: that would fork the register.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace werant::data {
class Tfdb;
}

namespace werant::fleet {

// Asks for the password of the register at `shownUri`; empty when the user cancels.
using PasswordPrompt = std::function<QString(const QString& shownUri)>;
// The prompt of the program: a password box whose text goes nowhere but to the connection.
PasswordPrompt passwordDialog(QWidget* parent);

// Connects `fdb` to the register at `uri`. Throws when the user gives up (start-up then stops).
void linkRegister(QWidget* parent, data::Tfdb& fdb, const QString& uri, const PasswordPrompt& prompt);

// What the status bar says about the link: the server and whether it is encrypted.
QString linkState(const data::Tfdb& fdb);

}  // namespace werant::fleet
