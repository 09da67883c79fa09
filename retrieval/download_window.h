// The progress window of the downloader: file, progress, rate, elapsed and remaining time while a
// transfer runs; then "Zakończono" with buttons that open the file or its folder, or why it failed.
// It never blocks the main window.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace werant::documents {

class Downloader;

class DownloadWindow : public QDialog {
    Q_OBJECT
public:
    explicit DownloadWindow(Downloader& downloader, QWidget* parent = nullptr);

    // "5 sek", "2 min 5 sek"
    static QString formatDuration(qint64 seconds);
    // "512 B/s", "12,5 kB/s", "3,4 MB/s"
    static QString formatRate(double bytesPerSecond);

    QLabel* status() const { return status_; }
    // The line that says why a request was not carried out; hidden while there is nothing to say.
    QLabel* notice() const { return notice_; }

    // Says that `requested` was not fetched because the file of the running transfer still downloads.
    void showRefused(const QString& requested);

    // Closing the window while a transfer runs cancels it, so no transfer goes on unseen.
    void reject() override;

private:
    void onStarted();
    void refresh();
    void onFinished();
    void onFailed(const QString& reason);
    void onCancelled();
    void showEnd(const QString& notice, bool success);

    Downloader& downloader_;
    QLabel* status_;
    QLabel* notice_;
    QLabel* file_;
    QLabel* count_;
    QProgressBar* bar_;
    QLabel* rate_;
    QLabel* elapsed_;
    QLabel* remaining_;
    QPushButton* cancel_;
    QPushButton* openFile_;
    QPushButton* openFolder_;
    QPushButton* close_;
    QTimer* ticker_;
};

}  // namespace werant::documents
