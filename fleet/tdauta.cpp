/*
 * Shows and saves one vehicle row of fdb_.adauta in a tabbed dialog whose pages, groups and fields
 * all come from vehicleFields(). The widgets are built the first time the window is shown. Each
 * field gets a Binding that holds its editor and the text loaded into it. showRecord checks the
 * table's columns, builds the window, loads the row and runs the dialog. "Ok" validates changed
 * dates, writes back only the fields whose text changed, then saves; a row conflict goes to
 * offerReload and a lost server to retryOnServer. refused_ records that a failed save left changes
 * held in the query, so that "Anuluj" reverts them.
 */
#include "tdauta.h"

#include "common/database_files.h"
#include "common/error.h"
#include "common/guard.h"
#include "data/fdb.h"
#include "fleet/date_field.h"
#include "platform/message_box.h"
#include "widgets/busy_pointer.h"
#include "widgets/mnemonics.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace werant::fleet {

namespace {

// Returns the form of one group on a page, making its group box on the first request. The key
// joins the page's object name with the group name, so two pages can each have a group of the same
// name. The page's layout must be the QVBoxLayout that build() gives it.
QFormLayout* groupLayout(QWidget* page, const QString& group, QHash<QString, QFormLayout*>& groups)
{
    const QString key = page->objectName() + QLatin1Char('/') + group;
    if (QFormLayout* layout = groups.value(key))
        return layout;
    auto* box = new QGroupBox(group, page);
    box->setObjectName(group);
    auto* layout = new QFormLayout(box);
    static_cast<QVBoxLayout*>(page->layout())->addWidget(box);
    groups.insert(key, layout);
    return layout;
}

// What a screen reader tells of a field beside its name: where it lies and how it takes its value.
QString fieldDescription(const VehicleField& field)
{
    // A field with no group is alone on its page, so only the page is named.
    const QString place = field.group.isEmpty() ? QStringLiteral("Strona „%1”").arg(field.page)
                                                : QStringLiteral("%1, strona „%2”").arg(field.group, field.page);
    switch (field.kind) {
    case VehicleField::Kind::Date:
        return place + QStringLiteral(
                           "; data jako dzień.miesiąc.rok, np. 15.02.2024, albo puste pole; Alt+strzałka "
                           "w dół otwiera kalendarz");
    case VehicleField::Kind::Memo:
        return place + QStringLiteral("; Enter zaczyna nowy wiersz, Tab przechodzi dalej");
    // A one-line field adds nothing to where it lies.
    case VehicleField::Kind::Line:
        break;
    }
    return place;
}

}  // namespace

// Only a title bar is asked for: CustomizeWindowHint drops the default window buttons.
Tdauta::Tdauta(data::Tfdb& fdb, std::function<void()> dodajid, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      fdb_(fdb),
      dodajid_(std::move(dodajid))
{
    setObjectName(QStringLiteral("dauta"));
    setWindowTitle(QStringLiteral("Samochody"));
    setModal(true);
}

void Tdauta::setVisible(bool visible)
{
    // build() runs before the base class shows the window, so the widgets exist by the first show
    // event. After the first time it returns at once.
    if (visible)
        build();
    QDialog::setVisible(visible);
}

// The fields are made when the window is first opened: many fields, each date with its calendar, that a
// user who never opens the window never pays for.
void Tdauta::build()
{
    // pages_ is set only here, so it marks a built window. build() is reached from both setVisible
    // and showRecord.
    if (pages_ != nullptr)
        return;
    pages_ = new QTabWidget(this);
    typ_ = new QLineEdit(this);
    ok_ = new QPushButton(QStringLiteral("&Ok"), this);
    cancel_ = new QPushButton(QStringLiteral("&Anuluj"), this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    pages_->setAccessibleName(QStringLiteral("Strony"));

    QHash<QString, QWidget*> pageByName;
    QHash<QString, QFormLayout*> groups;
    QHash<QWidget*, QList<QLabel*>> labelsOfPage;
    // One place is reserved per field, so emplace_back does not reallocate while the window is
    // built.
    bindings_.reserve(size_t(vehicleFields().size()));
    for (const VehicleField& field : vehicleFields()) {
        // Pages are made in the order their first field appears in vehicleFields(), so the tabs
        // follow that list.
        QWidget* page = pageByName.value(field.page);
        if (page == nullptr) {
            page = new QWidget(pages_);
            page->setObjectName(field.page);
            new QVBoxLayout(page);
            pages_->setTabToolTip(pages_->addTab(page, field.page),
                                  QStringLiteral("Strona „%1” danych pojazdu; następna: Ctrl+Tab").arg(field.page));
            pageByName.insert(field.page, page);
        }
        // `field` points into the static list of vehicleFields(), which lives until the program
        // ends, so the Binding can keep the pointer.
        Binding& binding = bindings_.emplace_back(Binding{&field, nullptr, nullptr, nullptr, {}});
        QWidget* editor = makeEditor(binding);
        // A field with no group, the notes, fills its page directly, with no label; its accessible
        // name still comes from makeEditor.
        if (field.group.isEmpty()) {
            page->layout()->addWidget(editor);
            continue;
        }
        QFormLayout* form = groupLayout(page, field.group, groups);
        auto* label = new QLabel(field.label, page);
        label->setBuddy(editor);
        form->addRow(label, editor);
        labelsOfPage[page].append(label);
        // The Typ box is laid out only if a MARKA field exists, and it goes right after Marka in
        // the same group. typ_ has no Binding, so loadFields and writeFields never touch it.
        if (field.column == QLatin1String("MARKA")) {
            // "Typ" belongs to no column: what is typed stays in the box from one opening to the next.
            typ_->setObjectName(QStringLiteral("TYP"));
            typ_->setAccessibleName(QStringLiteral("Typ"));
            typ_->setAccessibleDescription(
                QStringLiteral("Pole pomocnicze, niezapisywane w rejestrze: wpisany "
                               "tekst zostaje w nim także przy następnym otwarciu okna"));
            auto* typLabel = new QLabel(QStringLiteral("Typ"), page);
            typLabel->setBuddy(typ_);
            form->addRow(typLabel, typ_);
            labelsOfPage[page].append(typLabel);
        }
    }
    // A stretch after every group keeps the groups at the top of each page.
    for (QWidget* page : pageByName)
        static_cast<QVBoxLayout*>(page->layout())->addStretch();
    // Alt and a letter open each page and reach each field of the page shown; O and A stay with "Ok" and
    // "Anuluj", and the pages' letters are kept from every field.
    QStringList pageCaptions;
    for (int page = 0; page < pages_->count(); ++page)
        pageCaptions.append(pages_->tabText(page));
    // Each page's marked letter, the character after '&', is added to taken, so that letter is
    // kept out of every field label.
    const QStringList pageMarked = widgets::withMnemonics(pageCaptions, QStringLiteral("oa"));
    QString taken = QStringLiteral("oa");
    for (int page = 0; page < pages_->count(); ++page) {
        const QString& caption = pageMarked.at(page);
        pages_->setTabText(page, caption);
        const qsizetype mark = caption.indexOf(QLatin1Char('&'));
        // This skips a caption with no '&' and one whose '&' is the last character.
        if (mark >= 0 && mark + 1 < caption.size())
            taken.append(caption.at(mark + 1).toLower());
    }
    // Each page's labels are marked on their own against the same taken set, so one letter may
    // mark fields on different pages.
    for (const QList<QLabel*>& labels : std::as_const(labelsOfPage)) {
        QStringList captions;
        for (const QLabel* label : labels)
            captions.append(label->text());
        const QStringList marked = widgets::withMnemonics(captions, taken);
        for (qsizetype at = 0; at < labels.size(); ++at)
            labels.at(at)->setText(marked.at(at));
    }

    ok_->setObjectName(QStringLiteral("AdvGlowButton25"));
    ok_->setAccessibleName(QStringLiteral("Ok"));
    ok_->setAccessibleDescription(QStringLiteral("Zapisuje pojazd i zamyka okno (Enter)"));
    // Enter saves from any field but the notes, where it starts a new line.
    ok_->setDefault(true);
    cancel_->setObjectName(QStringLiteral("AdvGlowButton26"));
    cancel_->setAccessibleName(QStringLiteral("Anuluj"));
    cancel_->setAccessibleDescription(QStringLiteral("Zamyka okno bez zapisywania zmian (Esc)"));
    // A throw from the handlers, such as checkDates' error or a save error rethrown by
    // retryOnServer, is left to guarded.
    connect(ok_, &QPushButton::clicked, this, guarded([this] { AdvGlowButton25Click(); }));
    connect(cancel_, &QPushButton::clicked, this, guarded([this] { AdvGlowButton26Click(); }));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);
}

// Creates the one editor the field's kind calls for and stores it in the matching Binding pointer.
// The other two pointers stay null, which is how currentText, loadFields and firstField tell the
// kinds apart. The editor's object name is the column name.
QWidget* Tdauta::makeEditor(Binding& binding)
{
    QWidget* editor = nullptr;
    switch (binding.field->kind) {
    case VehicleField::Kind::Line:
        editor = binding.line = new QLineEdit(this);
        break;
    case VehicleField::Kind::Date:
        editor = binding.date = new DateField(this);
        break;
    case VehicleField::Kind::Memo:
        editor = binding.memo = new QPlainTextEdit(this);
        // Tab leaves the notes as it leaves every other field: the keys are never caught in them.
        binding.memo->setTabChangesFocus(true);
        break;
    }
    editor->setObjectName(binding.field->column);
    editor->setAccessibleName(binding.field->label);
    editor->setAccessibleDescription(fieldDescription(*binding.field));
    return editor;
}

void Tdauta::checkColumns() const
{
    const data::Query& query = fdb_.adauta;
    // A closed query has no columns to check, so nothing is thrown.
    if (!query.isOpen())
        return;
    // missing follows the order of vehicleFields(), so two missing columns are reported as, for
    // example, "KOLOR, UWAGI".
    const QStringList missing = missingVehicleColumns(query.columns());
    if (!missing.isEmpty())
        throw Error(QStringLiteral("Tabela auta w pliku %1 nie ma kolumn: %2")
                        .arg(fdb_.pathOf(databaseFiles::vehicles), missing.join(QStringLiteral(", "))));
}

QString Tdauta::currentText(const Binding& binding) const
{
    if (binding.line != nullptr)
        return binding.line->text();
    if (binding.memo != nullptr)
        return binding.memo->toPlainText();
    // Text that names no day is kept as typed, so it never passes for the day stored before.
    const QString text = binding.date->text().trimmed();
    const QDate date = typedDate(text);
    return date.isValid() ? dateValue(date).toString() : text;
}

void Tdauta::loadFields()
{
    const data::Query& query = fdb_.adauta;
    for (Binding& binding : bindings_) {
        const QString& column = binding.field->column;
        const QVariant value = query.field(column);
        if (binding.line != nullptr) {
            const int length = declaredTextLength(query.declaredType(query.columnIndex(column)));
            // The editor is reused for every row, so the limit is set again on each load. With no
            // declared length the limit is 32767, the QLineEdit default.
            binding.line->setMaxLength(length > 0 ? length : 32767);
            binding.line->setText(displayText(value));
            // The cursor goes to the start, so a long value shows its beginning.
            binding.line->setCursorPosition(0);
        } else if (binding.memo != nullptr) {
            binding.memo->setPlainText(displayText(value));
        } else {
            binding.date->setText(shownDate(value));
        }
        // loaded is read back through currentText rather than taken from the value, so an
        // untouched field compares equal and is not written.
        binding.loaded = currentText(binding);
    }
}

void Tdauta::checkDates()
{
    for (const Binding& binding : bindings_) {
        // The save stops only for a date field whose text changed and that does not hold a day. A
        // bad value that was stored before and left untouched passes. The first such field wins.
        if (binding.date == nullptr || binding.date->holdsDate() || currentText(binding) == binding.loaded)
            continue;
        // The page is found by object name, which build() set to the page caption before mnemonics
        // were added to the tab text.
        pages_->setCurrentWidget(pages_->findChild<QWidget*>(binding.field->page));
        binding.date->setFocus(Qt::OtherFocusReason);
        binding.date->selectAll();
        throw Error(QStringLiteral("%1: „%2” nie jest datą; wpisz ją jako dzień.miesiąc.rok, np. 15.02.2024, "
                                   "albo zostaw pole puste")
                        .arg(binding.field->label, binding.date->text()));
    }
}

void Tdauta::writeFields()
{
    // Only what was changed is set, so an unchanged row is not written at all.
    data::Query& query = fdb_.adauta;
    for (const Binding& binding : bindings_) {
        const QString text = currentText(binding);
        if (text != binding.loaded)
            query.setField(binding.field->column, storedText(text));
    }
}

int Tdauta::showRecord()
{
    // checkColumns throws before build or load, so no window opens on a table that lacks a column.
    checkColumns();
    build();
    // Each opening starts with no held refusal.
    refused_ = false;
    loadFields();
    return exec();
}

void Tdauta::AdvGlowButton25Click()
{
    data::Query& query = fdb_.adauta;
    // After a refused save the row's changes were posted and are held: take the row up again.
    checkDates();
    if (query.state() == data::Query::State::Browse)
        query.edit();
    writeFields();
    // refused_ is set before the save and cleared only once the save succeeds, so any throw from
    // save leaves it set for "Anuluj" to revert.
    refused_ = true;
    try {
        const widgets::BusyPointer busy;
        query.save();
    } catch (const data::RowConflict& conflict) {
        offerReload(conflict);
        return;
    } catch (const Error& error) {
        // The server was lost: the window stays open with everything typed, and the save can be tried again.
        if (!retryOnServer(error))
            return;
    }
    refused_ = false;
    // dodajid_ runs only after a save that went through, on the first try or on a retry.
    dodajid_();
    QDialog::accept();
}

bool Tdauta::retryOnServer(const Error& error)
{
    // The bare throw rethrows the error that the caller's catch is handling, so this method must
    // be called from inside a catch. The error is rethrown when there is no register server, or
    // when the server still reports that it is connected.
    data::ServerConnection* server = fdb_.registerServer();
    if (server == nullptr || server->connected())
        throw;
    // The loop runs while the user answers Retry; any other answer returns false and keeps the
    // typed text.
    while (platform::MessageBox::ask(this,
                                     error.message() + QStringLiteral("\n\nNic z tego, co wpisano, nie "
                                                                      "zginęło. Kliknij „Ponów”, gdy serwer "
                                                                      "będzie znów dostępny."),
                                     QMessageBox::Retry | QMessageBox::Cancel) == QMessageBox::Retry) {
        try {
            const widgets::BusyPointer busy;
            // The link is restored before the save is tried again; a failure of either step lands
            // in the handlers below.
            fdb_.reconnectRegister();
            fdb_.adauta.save();
            return true;
        } catch (const data::RowConflict& conflict) {
            offerReload(conflict);
            return false;
        } catch (const Error& again) {
            // A retry that fails while the server is connected did not fail from a lost link, so
            // the error goes to the caller.
            if (fdb_.registerServer()->connected())
                throw;
            // Otherwise the reason is shown and the Retry question is asked again.
            platform::MessageBox::error(this, again.message());
        }
    }
    return false;
}

void Tdauta::offerReload(const data::RowConflict& conflict)
{
    // A conflict that names neither a computer nor a time is read as a deletion. One that names
    // them is a change, and the text gains the computer and the local time in parentheses.
    const bool deleted = conflict.computer().isEmpty() && !conflict.when().isValid();
    const QString what = (deleted ? QStringLiteral("Pojazd %1 usunięto w międzyczasie na innym komputerze")
                                  : QStringLiteral("Pojazd %1 zmieniono w międzyczasie na innym komputerze"))
                             .arg(loadedText("NRREJ"));
    QString text = what;
    if (!conflict.computer().isEmpty())
        text +=
            QStringLiteral(" (%1, %2)")
                .arg(conflict.computer(), conflict.when().toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    text += QStringLiteral(
        ".\n\nWczytać pojazd zapisany na serwerze? Wpisane zmiany zostaną wtedy odrzucone; "
        "„Nie” zostawia je w oknie.");
    if (platform::MessageBox::ask(this, text) != QMessageBox::Yes)
        return;
    // Reloading drops the typed changes: refused_ is cleared, the edit is cancelled and the query
    // reverted, and then the row is looked for again.
    data::Query& query = fdb_.adauta;
    // The id is taken before the cancel and the revert, and the row is then searched for by that
    // id rather than assumed to stay current.
    const QVariant id = query.field(QStringLiteral("id"));
    refused_ = false;
    query.cancel();
    query.revert();
    const int idColumn = query.columnIndex(QStringLiteral("id"));
    for (int row = 0; row < query.recordCount(); ++row) {
        if (query.value(row, idColumn) == id) {
            query.setCurrentRow(row);
            // The reloaded row is put back into edit, so the next "Ok" saves over the server's
            // version.
            query.edit();
            loadFields();
            return;
        }
    }
    // When no row carries the id, the vehicle is gone. QDialog::reject is called directly,
    // skipping the override, because the query is already cancelled and reverted; the message is
    // then repeated over the parent.
    QDialog::reject();
    platform::MessageBox::inform(parentWidget(), what);
}

QString Tdauta::loadedText(const char* column) const
{
    // Returns empty when no field edits `column`, and also before the window is built, while
    // bindings_ is still empty.
    for (const Binding& binding : bindings_) {
        if (binding.field->column == QLatin1String(column))
            return binding.loaded;
    }
    return {};
}

void Tdauta::AdvGlowButton26Click()
{
    data::Query& query = fdb_.adauta;
    // The edit is cancelled in both cases; a revert follows only a refused save.
    query.cancel();
    // refused_ is copied and cleared before the dialog closes, and the copy decides the revert.
    const bool reread = refused_;
    refused_ = false;
    QDialog::reject();
    if (reread) {
        // A refused save left changes held that would fail every later save: show what the file holds.
        query.revert();
    }
}

void Tdauta::reject()
{
    AdvGlowButton26Click();
}

void Tdauta::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window is centred on the available area of its screen each time it is shown. This
    // happens after the base show event.
    if (QScreen* shown = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(shown->availableGeometry().center());
        move(frame.topLeft());
    }
    // Focus goes to the first field of the tab shown, which after an earlier opening may not be
    // the first page.
    if (QWidget* field = firstField())
        field->setFocus(Qt::ActiveWindowFocusReason);
}

QWidget* Tdauta::firstField() const
{
    for (const Binding& binding : bindings_) {
        // makeEditor sets exactly one of the three pointers.
        QWidget* editor = binding.line != nullptr   ? static_cast<QWidget*>(binding.line)
                          : binding.date != nullptr ? static_cast<QWidget*>(binding.date)
                                                    : static_cast<QWidget*>(binding.memo);
        // The current widget is a page, so the first editor inside it, in vehicleFields() order,
        // wins. typ_ has no Binding and is never chosen.
        if (pages_->currentWidget()->isAncestorOf(editor))
            return editor;
    }
    return nullptr;
}

}  // namespace werant::fleet
