// The vehicle window "Samochody": every recorded detail of the vehicle being added or edited in `adauta`.
#pragma once

#include "fleet/vehicle_fields.h"

#include <QDialog>

#include <functional>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace werant {
class Error;
}

namespace werant::data {
class RowConflict;
class Tfdb;
}  // namespace werant::data

namespace werant::fleet {

class DateField;

class Tdauta : public QDialog {
    Q_OBJECT
public:
    // `dodajid` advances the record identifier counter after every save.
    Tdauta(data::Tfdb& fdb, std::function<void()> dodajid, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(Tdauta)

    // Throws when `auta` lacks a column the window edits, so no row is started that could not be shown.
    void checkColumns() const;
    // Loads the row of `adauta` being inserted or edited into the fields and shows the window modally.
    int showRecord();

    void AdvGlowButton25Click();  // "Ok"
    void AdvGlowButton26Click();  // "Anuluj"

    // Escape and the system's close both mean "Anuluj": the row must not stay half added.
    void reject() override;
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Binding {
        const VehicleField* field;
        QLineEdit* line = nullptr;
        DateField* date = nullptr;
        QPlainTextEdit* memo = nullptr;
        QString loaded;  // the text shown when the window opened, to write back only what was changed
    };

    void build();
    QWidget* makeEditor(Binding& binding);
    // What a field writes back, as text: a date field's day as yyyy-MM-dd.
    QString currentText(const Binding& binding) const;
    void loadFields();
    // Throws, with the field in focus, for a changed date field that holds no whole day.
    void checkDates();
    void writeFields();
    // A vehicle changed or deleted on another computer since the window opened: says so and, when the
    // user wants, loads the vehicle as the server holds it; otherwise everything typed stays.
    void offerReload(const data::RowConflict& conflict);
    // The register's server was lost during a save (rethrows any other error): offers "Ponów" until the
    // save goes through (true) or the user gives up, the window open with everything typed (false).
    bool retryOnServer(const Error& error);
    // The text the field of `column` showed when the window opened.
    QString loadedText(const char* column) const;
    // The first field of the page shown, where typing starts.
    QWidget* firstField() const;

    data::Tfdb& fdb_;
    std::function<void()> dodajid_;
    QTabWidget* pages_ = nullptr;
    QLineEdit* typ_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::vector<Binding> bindings_;
    // Set while a save the file refused leaves the row's changes held in the query.
    bool refused_ = false;
};

}  // namespace werant::fleet
