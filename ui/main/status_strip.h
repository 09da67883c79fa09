// The status bar under the sheets: how many rows the shown sheet's list holds, and for the documents how
// the list is narrowed, with the action that shows every document again; with the fleet on the firm's
// server, on every sheet, whether the link to it is encrypted.
#pragma once

#include <QStatusBar>

class QLabel;
class QToolButton;

namespace werant::ui {

class StatusStrip : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusStrip(QWidget* parent = nullptr);

    // `count` as told; `filter` in words, empty when the list is not narrowed.
    void tell(const QString& count, const QString& filter);

    // The link to the register on the server in words; empty while the fleet is in the local files.
    void tellRegister(const QString& state);

    QLabel* count() const { return count_; }
    QLabel* registerState() const { return register_; }
    QLabel* filter() const { return filter_; }
    QToolButton* clearButton() const { return clear_; }

    // "Dokumenty: 248 z 100 000", the thousands grouped the Polish way.
    static QString documents(int shown, int all);
    static QString vehicles(int count);

signals:
    void clearClicked();

private:
    QLabel* count_;
    QLabel* filter_;
    QToolButton* clear_;
    QLabel* register_;
};

}  // namespace werant::ui
