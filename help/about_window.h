// "O programie": the program's version and edition, where it keeps its data, settings and log, and the
// licences of the libraries and pictures it is built with. Esc closes it.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QFormLayout;
class QLabel;
class QTextBrowser;

namespace werant::help {

// What the window tells, gathered by the program as it runs.
struct AboutFacts {
    QString edition;
    QString version;
    QString programFolder;
    QStringList databases;  // full paths of the database files
    QString downloadsFolder;
    QString backupsFolder;
    QString settingsFile;
    QString logFile;
};

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    // Fills the window with `facts`; each path is shown as the system gives it, as plain text.
    void setFacts(const AboutFacts& facts);
    const AboutFacts& facts() const { return facts_; }

    // The text shown beside the caption `caption` ("Folder programu:" and so on); empty when there is none.
    QString shownValue(const QString& caption) const;

    // The licences, as the window shows them (markup written by the program).
    static QString licencesHtml();

private:
    void addRow(const QString& caption, const QString& name, const QString& value);

    AboutFacts facts_;
    QLabel* picture_;
    QFormLayout* form_;
    QTextBrowser* licences_;
};

}  // namespace werant::help
