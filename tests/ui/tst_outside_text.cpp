// Text the program did not write (a server's answer, a database value, an error text of SQLite) on
// screen: shown literally, never read as markup, so an "<img src=…>" in it loads nothing, and cut to
// a bounded length, so a huge value neither stalls nor crashes the painter.
#include "catalogue/category_tree_file.h"
#include "catalogue/category_tree_model.h"
#include "common/shown_text.h"
#include "data/connection.h"
#include "data/data_source.h"
#include "data/fdb.h"
#include "data/query.h"
#include "data/query_model.h"
#include "fleet/policy_sheet.h"
#include "platform/message_box.h"
#include "reliability/fault_tools.h"
#include "retrieval/download_window.h"
#include "retrieval/downloader.h"
#include "support/http_server.h"
#include "support/sqlite_fixture.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace werant;

namespace {

const QString area = QStringLiteral("Tekst z zewnątrz");

// A FIFO that an "<img src=…>" points at: were the text read as markup, Qt would open it to load the
// picture. A watcher opens the writing end without blocking, which succeeds only while a reader has it
// open, notes that, and closes it at once so the reader sees an empty file instead of waiting.
class PictureProbe {
public:
    explicit PictureProbe(const QString& path) : path_(QFile::encodeName(path).toStdString())
    {
        if (::mkfifo(path_.c_str(), 0600) != 0)
            qFatal("mkfifo failed");
        watcher_ = std::thread([this] {
            while (!stop_) {
                const int written = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                if (written >= 0) {
                    opened_ = true;
                    ::close(written);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~PictureProbe()
    {
        stop_ = true;
        watcher_.join();
    }
    Q_DISABLE_COPY_MOVE(PictureProbe)

    bool opened() const { return opened_; }

private:
    std::string path_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> opened_{false};
    std::thread watcher_;
};

// What a label shows, as a screen reader reads it when the label has no name of its own: the label's
// text, or the text of its document when Qt takes the text for markup.
QString readAloud(QLabel* label)
{
    const QString name = label->accessibleName();
    label->setAccessibleName(QString());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
    const QString read = accessible ? accessible->text(QAccessible::Name) : QString();
    label->setAccessibleName(name);
    return read;
}

// The catalogue's list as the program shows it: a table dokumenty with one name, made by `insert`, read
// by addok into a view.
struct CatalogueList {
    CatalogueList(const QString& path, const QString& insert)
    {
        test::execSql(path, {QStringLiteral("create table dokumenty (nazwa text)"), insert});
        connection.setDatabase(path);
        connection.connect();
        addok.open();
        view.setModel(&model);
        view.resize(600, 200);
        view.show();
    }

    data::Connection connection{QStringLiteral("adConnection1")};
    data::Query addok{QStringLiteral("addok"), connection, QStringLiteral("select * from dokumenty"),
                      data::Query::Mode::Direct};
    data::DataSource source{QStringLiteral("Datadok"), &addok};
    data::QueryModel model{source, {{QStringLiteral("nazwa"), QStringLiteral("Nazwa")}}};
    QTableView view;
};

// Lays the label out and paints it, as the screen would; markup would load its pictures here.
void paint(QWidget* widget)
{
    widget->adjustSize();
    (void)widget->grab();
    (void)widget->sizeHint();
}

}  // namespace

class OutsideTextTest : public QObject {
    Q_OBJECT

    test::ResultLog log;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<PictureProbe> probe;
    QString picture;

    // The texts each place is given: markup that would load the probe, and markup that would be bold.
    QStringList hostileTexts() const
    {
        return {QStringLiteral("<img src=\"%1\">").arg(picture), QStringLiteral("<b>x</b>")};
    }

    // Starts the record of a case for the reliability report; the test's folder is written "<folder>".
    void begin(const QString& fault)
    {
        log.begin(area, fault);
        log.mask(dir->path());
    }

    // The labels below `top` whose text contains `text`, painted.
    QList<QLabel*> labelsShowing(QWidget* top, const QString& text)
    {
        QList<QLabel*> found;
        for (QLabel* label : top->findChildren<QLabel*>()) {
            if (label->text().contains(text)) {
                paint(label);
                found.append(label);
            }
        }
        return found;
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        picture = dir->filePath(QStringLiteral("picture.png"));
        probe = std::make_unique<PictureProbe>(picture);
        platform::MessageBox::setHandler({});
    }
    void cleanup()
    {
        log.end();
        probe.reset();
        dir.reset();
    }

    void aMessageBoxShowsTheTextLiterally_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("picture") << 0;
        QTest::newRow("bold") << 1;
    }
    void aMessageBoxShowsTheTextLiterally()
    {
        QFETCH(int, which);
        const QString text = QStringLiteral("Nieprawidłowa nazwa dokumentu „%1”").arg(hostileTexts().at(which));
        begin(QStringLiteral("nazwa dokumentu ze znacznikami w okienku komunikatu"));
        QString read;
        QTimer::singleShot(0, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                const QList<QLabel*> labels = labelsShowing(box, text);
                if (!labels.isEmpty())
                    read = readAloud(labels.front());
            }
            if (modal != nullptr)
                modal->close();
        });
        platform::MessageBox::error(nullptr, text);
        log.observed(read);
        QCOMPARE(read, text);
        QVERIFY(!probe->opened());
    }

    // A document server's reason phrase reaches the progress window's status line.
    void theProgressWindowShowsAServersReasonLiterally_data() { aMessageBoxShowsTheTextLiterally_data(); }
    void theProgressWindowShowsAServersReasonLiterally()
    {
        QFETCH(int, which);
        const QString reason = hostileTexts().at(which);
        begin(QStringLiteral("serwer dokumentów odpowiada „404 <znaczniki>”"));
        test::HttpServer http;
        test::HttpServer::Response answer;
        answer.behaviour = test::HttpServer::Behaviour::Raw;
        answer.body = "HTTP/1.1 404 " + reason.toUtf8() + "\r\nContent-Length: 0\r\n\r\n";
        http.serve(QStringLiteral("/doc.bin"), answer);

        documents::Downloader downloader;
        documents::DownloadWindow window(downloader);
        window.show();
        downloader.start({QUrl(http.url().toString() + QStringLiteral("/doc.bin")),
                          dir->filePath(QStringLiteral("Pobrane")), QStringLiteral("doc.bin"), QString()});
        QVERIFY(QTest::qWaitFor([&] { return !downloader.busy(); }, 15000));
        const QList<QLabel*> labels = labelsShowing(&window, reason);
        QCOMPARE(labels.size(), 1);
        log.observed(readAloud(labels.front()));
        QVERIFY2(readAloud(labels.front()).endsWith(reason), qPrintable(readAloud(labels.front())));
        QVERIFY(!probe->opened());
    }

    // An error text of SQLite that repeats a name from the file: the policies sheet's note of a table
    // it could not read, and the policy number in the banner.
    void thePolicySheetShowsDatabaseTextsLiterally_data() { aMessageBoxShowsTheTextLiterally_data(); }
    void thePolicySheetShowsDatabaseTextsLiterally()
    {
        QFETCH(int, which);
        const QString text = hostileTexts().at(which);
        begin(QStringLiteral("znaczniki w nazwie tabeli i numerze polisy w auta.db"));
        QString quoted = text;
        quoted.replace(u'\'', QLatin1String("''"));
        QString named = text;
        named.replace(u'"', QLatin1String("\"\""));
        test::execSql(dir->filePath(QStringLiteral("auta.db")),
                      {QStringLiteral("create table auta (id integer, NRREJ text)"),
                       QStringLiteral("create table oc (id integer, WAZNADO date, UBEZPIECZYCIEL text, NRPOLISY "
                                      "text, WART numeric)"),
                       QStringLiteral("insert into oc values (1, '%1', 'TUB', '%2', 1)")
                           .arg(QDate::currentDate().toString(Qt::ISODate), quoted),
                       QStringLiteral("create table ac (WAZNA date, UBEZP text, NR text, WART numeric)"),
                       QStringLiteral("create table \"%1\" (a)").arg(named),
                       QStringLiteral("create view nw as select * from \"%1\"").arg(named),
                       QStringLiteral("drop table \"%1\"").arg(named),
                       QStringLiteral("create table wineta (WAZNA date, UBEZP text, NRPOLISY text, WARTOSC numeric)")});
        data::Tfdb fdb(dir->path());
        fdb.connectOthers();
        fleet::PolicySheet sheet(fdb);
        sheet.resize(1000, 400);
        sheet.show();
        sheet.refresh(QDate::currentDate());

        const QList<QLabel*> labels = labelsShowing(&sheet, text);
        QCOMPARE(labels.size(), 2);
        log.observed(readAloud(labels.back()));
        for (QLabel* label : labels)
            QVERIFY2(readAloud(label).contains(text), qPrintable(readAloud(label)));
        QVERIFY(!probe->opened());
    }

    // A catalogue cell draws the value as it is, and its tooltip shows it literally too.
    void aCatalogueCellAndItsTooltipShowTheValueLiterally_data() { aMessageBoxShowsTheTextLiterally_data(); }
    void aCatalogueCellAndItsTooltipShowTheValueLiterally()
    {
        QFETCH(int, which);
        const QString text = hostileTexts().at(which);
        begin(QStringLiteral("znaczniki w nazwie dokumentu: komórka listy i podpowiedź"));
        QString quoted = text;
        quoted.replace(u'\'', QLatin1String("''"));
        CatalogueList list(dir->filePath(QStringLiteral("trovix.db")),
                           QStringLiteral("insert into dokumenty values ('%1')").arg(quoted));
        const data::QueryModel& model = list.model;
        const QTableView& view = list.view;
        (void)list.view.grab();
        QCOMPARE(model.index(0, 0).data().toString(), text);

        const QPoint cell = view.visualRect(model.index(0, 0)).center();
        QToolTip::showText(view.viewport()->mapToGlobal(cell), model.index(0, 0).data(Qt::ToolTipRole).toString(),
                           view.viewport());
        QLabel* tip = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QTipLabel") && widget->isVisible())
                tip = qobject_cast<QLabel*>(widget);
        }
        QVERIFY(tip != nullptr);
        paint(tip);
        log.observed(readAloud(tip));
        QCOMPARE(readAloud(tip), text);
        QToolTip::hideText();
        QVERIFY(!probe->opened());
    }

    // A huge value is shown as its bounded beginning with an ellipsis; what is stored and edited stays whole.
    void aHugeValueIsShownCutAndKeptWhole()
    {
        begin(QStringLiteral("nazwa dokumentu o 20 milionach znaków"));
        const qsizetype huge = 20'000'000;
        CatalogueList list(dir->filePath(QStringLiteral("trovix.db")),
                           QStringLiteral("insert into dokumenty values (hex(zeroblob(%1)) || 'Z')").arg(huge / 2));
        const data::QueryModel& model = list.model;
        QTableView& view = list.view;
        QElapsedTimer painting;
        painting.start();
        (void)view.grab();
        view.resizeColumnsToContents();
        (void)view.grab();
        qInfo() << "painted in" << painting.elapsed() << "ms";
        log.observed(QStringLiteral("lista narysowana w %1 ms; komórka pokazuje %2 znaków i wielokropek")
                         .arg(painting.elapsed())
                         .arg(shownTextLimit));

        const QString shown = model.index(0, 0).data().toString();
        QCOMPARE(shown.size(), shownTextLimit + 1);
        QCOMPARE(shown.back(), QChar(0x2026));
        QVERIFY(model.index(0, 0).data(Qt::ToolTipRole).toString().size() < 2 * shownTextLimit);
        QCOMPARE(model.index(0, 0).data(Qt::EditRole).toString().size(), huge + 1);
        QCOMPARE(list.addok.field(QStringLiteral("nazwa")).toString().size(), huge + 1);

        // The category tree shows a long node cut too, and filters by the whole text.
        documents::CategoryTreeModel treeModel;
        treeModel.setTree(documents::CategoryTreeFile::parse(QByteArray(huge, 'k')));
        QCOMPARE(treeModel.index(0, 0).data().toString().size(), shownTextLimit + 1);
        QCOMPARE(treeModel.index(0, 0).data(documents::CategoryTreeModel::TextRole).toString().size(), huge);
    }

    void aCutNeverSplitsACharacter()
    {
        QString text(shownTextLimit - 1, u'a');
        text += QString::fromUcs4(U"\U0001F600\U0001F600");
        const QString shown = shownText(text);
        QCOMPARE(shown, QString(shownTextLimit - 1, u'a') + QChar(0x2026));
        QCOMPARE(shownText(QStringLiteral("krótki")), QStringLiteral("krótki"));
    }
};

WERANT_TEST_MAIN(OutsideTextTest, QApplication)
#include "tst_outside_text.moc"
