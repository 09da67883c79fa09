// The window "Kopie zapasowe": the backup copies of the firm's data with the date and time of each and
// the number of vehicles it holds, and "Przywróć", which puts the chosen copy's data in place after a
// question.
#pragma once

#include "backups.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace werant::data {
class Tfdb;
}

namespace werant::fleet {

class BackupsWindow : public QDialog {
    Q_OBJECT
public:
    // `backups` reads and writes the databases `fdb` holds open.
    BackupsWindow(Backups& backups, data::Tfdb& fdb, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(BackupsWindow)

    // Lists the copies anew, newest first; a damaged copy is listed as such.
    void refresh();
    // "Przywróć": after a question, restores the chosen copy; the vehicles and policies queries are read
    // again, whatever the outcome. Throws werant::Error when the copy is damaged or cannot be restored.
    void PrzywrocClick();

    QTreeWidget* BackupList() const { return list_; }
    QPushButton* RestoreButton() const { return restore_; }

signals:
    // The data of a copy is in place: whatever shows the vehicles' data reads it again.
    void restored();

private:
    Backups& backups_;
    data::Tfdb& fdb_;
    QList<Backups::Copy> copies_;
    QTreeWidget* list_;
    QPushButton* restore_;
};

}  // namespace werant::fleet
