// The "Rejestr pojazdów" window of the "Ustawienia" page: where the firm's vehicles are kept (the files
// of the program folder, or the register on a PostgreSQL server given by its address), and moving the
// vehicles of a program folder's files into an empty register on the server.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;

namespace werant::data {
class Tfdb;
}

namespace werant::fleet {

class RegisterWindow : public QDialog {
    Q_OBJECT
public:
    // `saveUri` keeps the address for the next start (throws for one it refuses); `kept` is the one kept now.
    RegisterWindow(data::Tfdb& fdb, QString kept, std::function<void(const QString&)> saveUri,
                   QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(RegisterWindow)

    void RegisterSaveClick();    // "Zapisz"
    void RegisterImportClick();  // "Przenieś pojazdy z plików…"

private:
    data::Tfdb& fdb_;
    std::function<void(const QString&)> saveUri_;
    QLineEdit* uri_;
    QLabel* state_;
};

}  // namespace werant::fleet
