// The program's help window: the user's manual with its table of contents and a search field, shown
// beside the main window (not modal, so the user can follow it while working). Esc closes it.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;

namespace werant::help {

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the window at the manual's page `name` (the introduction when there is no such page) and
    // brings it to the front.
    void showPage(const QString& name);
    // The page on view.
    QString currentPage() const { return current_; }

    // Lists the pages that hold `phrase` in place of the table of contents (all of them again when the
    // phrase is empty), as typing in the search field does.
    void search(const QString& phrase);

    QLineEdit* SearchField() const { return searchField_; }
    QListWidget* Contents() const { return contents_; }
    QTextBrowser* PageView() const { return view_; }

protected:
    // Enter on "Zamknij" with the keys closes the window.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void display(const QString& name);
    // Opens the first page found and marks the first place that holds the searched words.
    void openFirstFound();

    QLineEdit* searchField_;
    QLabel* listCaption_;
    QListWidget* contents_;
    QTextBrowser* view_;
    QPushButton* close_;
    QString current_;
};

}  // namespace werant::help
