/*
 * A non-modal dialog showing one Downloader's transfer. While the downloader is busy, a 250 ms
 * timer reads received bytes, total and elapsed time from it; the started, finished, failed and
 * cancelled signals switch the labels and buttons. Finished and failed both end in showEnd, which
 * freezes the figures and offers the file or a close button; cancelled only hides the window. The
 * Cancel button and the dialog's reject both cancel the downloader. Text from outside the program,
 * such as file names and failure reasons, goes through showOutsideText.
 */
#include "download_window.h"

#include "platform/outside_text.h"
#include "platform/shell.h"
#include "retrieval/downloader.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace werant::documents {

namespace {

// The caption doubles as the accessible name; the description is what a screen reader adds.
QPushButton* button(const QString& objectName, const QString& caption, const QString& description, QWidget* parent)
{
    auto* result = new QPushButton(caption, parent);
    result->setObjectName(objectName);
    result->setAccessibleName(caption);
    result->setAccessibleDescription(description);
    return result;
}

}  // namespace

DownloadWindow::DownloadWindow(Downloader& downloader, QWidget* parent)
    : QDialog(parent),
      downloader_(downloader),
      status_(new QLabel(this)),
      notice_(new QLabel(this)),
      file_(new QLabel(this)),
      count_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      rate_(new QLabel(this)),
      elapsed_(new QLabel(this)),
      remaining_(new QLabel(this)),
      cancel_(button(QStringLiteral("cancelButton"), QStringLiteral("Anuluj"),
                     QStringLiteral("Przerywa pobieranie; niepełny plik nie zostaje"), this)),
      openFile_(button(QStringLiteral("openFileButton"), QStringLiteral("Otwórz plik"),
                       QStringLiteral("Otwiera pobrany dokument w programie, który go obsługuje"), this)),
      openFolder_(button(QStringLiteral("openFolderButton"), QStringLiteral("Otwórz folder"),
                         QStringLiteral("Otwiera folder z pobranym dokumentem"), this)),
      close_(
          button(QStringLiteral("closeButton"), QStringLiteral("Zamknij"), QStringLiteral("Zamyka okno (Esc)"), this)),
      ticker_(new QTimer(this))
{
    setObjectName(QStringLiteral("WebCopy1Progress"));
    setWindowTitle(QStringLiteral("Pobieranie"));
    // The rest of the program stays usable while a download runs.
    setModal(false);
    // A stray Enter never stops a download: "Anuluj" is pressed only on purpose. The other buttons take
    // Enter when they have the keys.
    cancel_->setAutoDefault(false);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    notice_->setObjectName(QStringLiteral("notice"));
    notice_->setWordWrap(true);
    notice_->setVisible(false);
    file_->setObjectName(QStringLiteral("file"));
    count_->setObjectName(QStringLiteral("count"));
    bar_->setObjectName(QStringLiteral("progress"));
    bar_->setAccessibleName(QStringLiteral("Postęp"));
    rate_->setObjectName(QStringLiteral("rate"));
    elapsed_->setObjectName(QStringLiteral("elapsed"));
    remaining_->setObjectName(QStringLiteral("remaining"));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(count_);
    fileRow->addWidget(file_, 1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Plik :"), fileRow);
    form->addRow(QStringLiteral("Postęp :"), bar_);
    form->addRow(QStringLiteral("Szybkość :"), rate_);
    form->addRow(QStringLiteral("Czas  :"), elapsed_);
    form->addRow(QStringLiteral("Czas do końca :"), remaining_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* each : {cancel_, openFile_, openFolder_, close_})
        buttons->addWidget(each);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(notice_);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    ticker_->setInterval(250);
    connect(ticker_, &QTimer::timeout, this, &DownloadWindow::refresh);
    connect(&downloader_, &Downloader::started, this, &DownloadWindow::onStarted);
    connect(&downloader_, &Downloader::finished, this, &DownloadWindow::onFinished);
    connect(&downloader_, &Downloader::failed, this, &DownloadWindow::onFailed);
    connect(&downloader_, &Downloader::cancelled, this, &DownloadWindow::onCancelled);
    // The window changes nothing here; it waits for the downloader's cancelled signal.
    connect(cancel_, &QPushButton::clicked, &downloader_, &Downloader::cancel);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
    // targetFile is read at click time, so the button opens whatever file the downloader holds
    // then.
    connect(openFile_, &QPushButton::clicked, this,
            [this] { platform::Shell::instance().open(QUrl::fromLocalFile(downloader_.targetFile())); });
    connect(openFolder_, &QPushButton::clicked, this, [this] {
        platform::Shell::instance().open(QUrl::fromLocalFile(QFileInfo(downloader_.targetFile()).path()));
    });
    // A window made while a download is already running shows it at once; if the downloader is
    // idle the timer stays off.
    onStarted();
}

// 59 gives "59 sek", 125 gives "2 min 5 sek"; minutes have no upper bound, so 3700 gives "61 min
// 40 sek".
QString DownloadWindow::formatDuration(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 sek").arg(seconds);
    return QStringLiteral("%1 min %2 sek").arg(seconds / 60).arg(seconds % 60);
}

// Binary steps with a Polish decimal comma: 1000 gives "1000 B/s", 1536 gives "1,5 kB/s".
QString DownloadWindow::formatRate(double bytesPerSecond)
{
    const QLocale locale(QLocale::Polish);
    if (bytesPerSecond < 1024)
        return QStringLiteral("%1 B/s").arg(qRound64(bytesPerSecond));
    if (bytesPerSecond < 1024 * 1024)
        return QStringLiteral("%1 kB/s").arg(locale.toString(bytesPerSecond / 1024, 'f', 1));
    return QStringLiteral("%1 MB/s").arg(locale.toString(bytesPerSecond / (1024 * 1024), 'f', 1));
}

// Escape reaches here, and so does closing the window, since QDialog turns a close into reject;
// the download is cancelled before the dialog goes.
void DownloadWindow::reject()
{
    downloader_.cancel();
    QDialog::reject();
}

void DownloadWindow::showRefused(const QString& requested)
{
    // Only file names are compared, not folders: asking again for the running "a.pdf" gives the
    // short notice, and any other name gives the longer one. The notice stays until onStarted
    // clears it.
    const QString running = QFileInfo(downloader_.targetFile()).fileName();
    platform::showOutsideText(
        notice_, requested == running
                     ? QStringLiteral("Plik „%1” jest już pobierany.").arg(running)
                     : QStringLiteral("Trwa pobieranie pliku „%1”. Plik „%2” nie został pobrany: kliknij go "
                                      "ponownie, gdy to pobieranie się zakończy.")
                           .arg(running, requested));
    notice_->setVisible(true);
}

void DownloadWindow::onStarted()
{
    status_->setText(QStringLiteral("Pobieranie"));
    notice_->clear();
    notice_->setVisible(false);
    platform::showOutsideText(file_, QFileInfo(downloader_.targetFile()).fileName());
    count_->setText(QStringLiteral("1 z 1"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    cancel_->setVisible(true);
    for (QPushButton* each : {openFile_, openFolder_, close_}) {
        each->setVisible(false);
        each->setDefault(false);
    }
    refresh();
    if (downloader_.busy())
        ticker_->start();
}

void DownloadWindow::refresh()
{
    // The rate is the average since the start: 5 MiB in 10 000 ms gives 524 288 B/s, shown as
    // "512,0 kB/s". With a 10 MiB total, the remaining 5 MiB then take 10 s.
    const qint64 received = downloader_.received(), total = downloader_.total();
    const qint64 elapsedMs = downloader_.elapsedMs();
    const double rate = elapsedMs > 0 ? received * 1000.0 / double(elapsedMs) : 0.0;
    // An unknown total (-1) or zero leaves the bar where it is, which also avoids dividing by
    // zero.
    if (total > 0)
        bar_->setValue(int(received * 100 / total));
    rate_->setText(formatRate(rate));
    elapsed_->setText(formatDuration(elapsedMs / 1000));
    // "—" stands in while the total is unknown or nothing has arrived yet.
    remaining_->setText(total >= 0 && rate > 0 ? formatDuration(qint64((total - received) / rate))
                                               : QStringLiteral("—"));
}

void DownloadWindow::onFinished()
{
    bar_->setRange(0, 100);
    // Full even when the total was never known and the bar never moved.
    bar_->setValue(100);
    showEnd(QStringLiteral("Zakończono"), true);
}

void DownloadWindow::onFailed(const QString& reason)
{
    showEnd(QStringLiteral("Pobieranie nie powiodło się: %1").arg(reason), false);
}

void DownloadWindow::onCancelled()
{
    ticker_->stop();
    // The dialog is only hidden, not deleted, so onStarted can reuse it.
    hide();
}

void DownloadWindow::showEnd(const QString& notice, bool success)
{
    ticker_->stop();
    // One last read so the frozen figures show the final byte counts.
    refresh();
    remaining_->setText(formatDuration(0));
    // The notice can carry a server's reason, hence plain text.
    platform::showOutsideText(status_, notice);
    cancel_->setVisible(false);
    openFile_->setVisible(success);
    openFolder_->setVisible(success);
    close_->setVisible(true);
    // The keys go on where the next step is: Enter opens the fetched file, or closes the window.
    openFile_->setDefault(success);
    close_->setDefault(!success);
    (success ? openFile_ : close_)->setFocus(Qt::OtherFocusReason);
}

}  // namespace werant::documents
