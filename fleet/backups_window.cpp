/*
 * Shows the backup copies in a list and restores the chosen one. refresh reads the copies from
 * Backups and checks each to show its number of vehicles. It keeps copies_ in the same order as
 * the rows, so a row's index picks its copy. PrzywrocClick asks first, then closes the vehicle and
 * policy queries of Tfdb and lets Backups replace both databases. Whether the restore succeeds or
 * fails, it then reopens the queries, lists the copies anew and emits restored.
 */
#include "backups_window.h"

#include "common/database_files.h"
#include "common/error.h"
#include "common/guard.h"
#include "data/fdb.h"
#include "platform/message_box.h"
#include "widgets/busy_pointer.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>

namespace werant::fleet {

namespace {

QString shownTime(const Backups::Copy& copy)
{
    // Shown to the second, like the folder names, so two copies taken within one minute still
    // differ on screen.
    return copy.taken.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

}  // namespace

BackupsWindow::BackupsWindow(Backups& backups, data::Tfdb& fdb, QWidget* parent)
    : QDialog(parent), backups_(backups), fdb_(fdb), list_(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("BackupsWindow"));
    setWindowTitle(QStringLiteral("Kopie zapasowe"));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("Kopie baz samochodów (%1) i licznika (%2) z folderu %3")
                                .arg(databaseFiles::vehicles, databaseFiles::counter, backups_.folder()),
                            this);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    layout->addWidget(note);
    list_->setObjectName(QStringLiteral("BackupList"));
    list_->setAccessibleName(QStringLiteral("Kopie zapasowe"));
    list_->setAccessibleDescription(
        QStringLiteral("Kopie od najnowszej; Enter przywraca wybraną kopię po "
                       "potwierdzeniu"));
    list_->setHeaderLabels({QStringLiteral("Data i godzina"), QStringLiteral("Liczba samochodów")});
    list_->setRootIsDecorated(false);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(list_, 1);

    auto* buttons = new QDialogButtonBox(this);
    restore_ = buttons->addButton(QStringLiteral("Przywróć"), QDialogButtonBox::ActionRole);
    restore_->setObjectName(QStringLiteral("RestoreButton"));
    restore_->setAccessibleName(restore_->text());
    restore_->setAccessibleDescription(
        QStringLiteral("Przywraca dane z wybranej kopii; obecne dane zostają "
                       "najpierw zapisane jako nowa kopia"));
    QPushButton* close = buttons->addButton(QStringLiteral("Zamknij"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setAccessibleName(close->text());
    close->setAccessibleDescription(QStringLiteral("Zamyka okno (Esc)"));
    layout->addWidget(buttons);
    connect(restore_, &QPushButton::clicked, this, guarded([this] { PrzywrocClick(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(480, 360);
    refresh();
}

void BackupsWindow::refresh()
{
    // copies_ is replaced along with the rows, so a row's index and its copy's index stay the
    // same.
    list_->clear();
    copies_ = backups_.copies();
    for (const Backups::Copy& copy : copies_) {
        QString vehicles;
        try {
            // Opens and integrity-checks each copy's databases, so listing costs a check of every
            // copy; a copy that fails is listed as damaged instead of stopping the list.
            vehicles = QString::number(Backups::check(copy));
        } catch (const Error&) {
            vehicles = QStringLiteral("kopia uszkodzona");
        }
        list_->addTopLevelItem(new QTreeWidgetItem({shownTime(copy), vehicles}));
    }
    // Selects the newest copy so Przywróć acts on it without a click; with no copies the button is
    // disabled below.
    if (!copies_.isEmpty())
        list_->setCurrentItem(list_->topLevelItem(0));
    restore_->setEnabled(!copies_.isEmpty());
}

void BackupsWindow::PrzywrocClick()
{
    // With no current item indexOfTopLevelItem gives -1; the upper bound guards against a row out
    // of step with copies_.
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    if (row < 0 || row >= copies_.size())
        return platform::MessageBox::inform(this, QStringLiteral("Wybierz kopię zapasową do przywrócenia."));
    // Copied out, because refresh inside reopen replaces copies_ and the final message still needs
    // this copy's time.
    const Backups::Copy copy = copies_.at(row);
    if (platform::MessageBox::ask(this, QStringLiteral("Czy przywrócić dane z kopii zapasowej z %1?\n\nObecne bazy "
                                                       "samochodów i licznika zostaną najpierw zapisane jako nowa "
                                                       "kopia, a niezapisane zmiany w samochodach przepadną.")
                                            .arg(shownTime(copy))) != QMessageBox::Yes)
        return;
    {
        const widgets::BusyPointer busy;
        // SQLite replaces a database only while nothing reads it: the queries over both files are closed
        // first and read again afterwards, from the restored data or from the data that stayed.
        const std::array queries{&fdb_.adauta, &fdb_.adac, &fdb_.adoc, &fdb_.adnw, &fdb_.adwin, &fdb_.adid};
        for (data::Query* query : queries)
            query->close();
        // Runs after restore whether it succeeded or threw. The queries read whatever data is now
        // in place, refresh lists the folder anew, and restored lets other views read their data
        // again.
        const auto reopen = [&] {
            for (data::Query* query : queries)
                query->open();
            refresh();
            emit restored();
        };
        try {
            backups_.restore(copy);
        } catch (const Error&) {
            reopen();
            // Rethrown only after the queries are open again, so the caller reports the error and
            // the success message is skipped.
            throw;
        }
        reopen();
    }
    platform::MessageBox::inform(this, QStringLiteral("Przywrócono dane z kopii zapasowej z %1.").arg(shownTime(copy)));
}

}  // namespace werant::fleet
