// The sheet "Polisy i winiety": every insurance policy and vignette of the vehicles database, or of the
// firm's register on a server, in one list, soonest expiry first, expired ones in red and those due soon
// in amber, and a banner naming those that have expired or expire within two weeks. It reads and never
// writes; another computer's change in the register shows by itself.
#pragma once

#include <QDate>
#include <QLabel>
#include <QWidget>

class QTableWidget;

namespace werant::data {
class Tfdb;
}

namespace werant::fleet {

// The reminder strip shown above the vehicle list and the policy list; hidden when there is nothing
// to remind of.
class PolicyBanner : public QLabel {
    Q_OBJECT
public:
    explicit PolicyBanner(QWidget* parent = nullptr);
    void showReminders(const QStringList& reminders);
};

class PolicySheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetNumber = 9;

    explicit PolicySheet(data::Tfdb& fdb, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(PolicySheet)

    // Reads the tables again as of `today` and tells the banners.
    void refresh(const QDate& today = QDate::currentDate());

    QTableWidget* PolicyGrid() const { return grid_; }
    PolicyBanner* banner() const { return banner_; }
    QLabel* skippedNote() const { return skipped_; }

signals:
    void remindersChanged(const QStringList& reminders);

protected:
    void changeEvent(QEvent* event) override;

private:
    // Expired rows and rows due soon in the colours of the scheme in use.
    void colourRows();

    data::Tfdb& fdb_;
    PolicyBanner* banner_;
    QLabel* skipped_;
    QTableWidget* grid_;
};

}  // namespace werant::fleet
