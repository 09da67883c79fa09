// Writes below a root folder: the one rule for relative paths from outside, applied alike by every
// reader of such paths (the update list, the installer, the catalogue's rows), and the check and the
// making of folders below the root with links, files and FIFOs planted on the way.
#include "common/error.h"
#include "platform/confined_folder.h"
#include "reliability/fault_tools.h"
#include "retrieval/retrieval_target.h"
#include "support/planted_fifo.h"
#include "support/test_main.h"
#include "update/installer.h"
#include "update/signing.h"
#include "update/update_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace werant;
using platform::ConfinedFolder;

namespace {

// The expected result of a path the rule refuses.
const QString refused = QStringLiteral("<odrzucona>");

QString outcome(const std::optional<QString>& path)
{
    return path.value_or(refused);
}

// What is below `path`, by name and kind, read without opening anything (a FIFO would keep a reader
// waiting).
QStringList entries(const QString& path)
{
    QStringList result;
    QDirIterator it(path, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString name = QDir(path).relativeFilePath(entry.filePath());
        if (entry.isSymLink())
            result.append(name + QStringLiteral(" -> ") + entry.symLinkTarget());
        else if (entry.isDir())
            result.append(name + u'/' + entries(entry.filePath()).join(QStringLiteral(", ")));
        else
            result.append(name);
    }
    result.sort();
    return result;
}

}  // namespace

class ConfinedFolderTest : public QObject {
    Q_OBJECT

    const update::signing::KeyPair keys = update::signing::generateKeyPair();

    // What the update list makes of a file placed at `target`: its target, or `refused`. The target is
    // written as JSON escapes, unit by unit, so that the list carries exactly this text.
    QString listed(const QString& target) const
    {
        QByteArray escaped;
        for (const QChar c : target)
            escaped += QByteArrayLiteral("\\u") + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
        const QByteArray list =
            "{\"list\": \"selupt.txt\", \"version\": \"2.0\", \"files\": [{\"name\": \"plik\", "
            "\"target\": \"" +
            escaped + "\", \"size\": 0, \"sha256\": \"" + QByteArray(64, '0') + "\"}]}";
        try {
            return update::UpdateList::parse(update::signing::sign(list, keys.secretKey), keys.publicKey,
                                             QStringLiteral("selupt.txt"), QStringLiteral("dd/mm/yyyy"),
                                             QStringLiteral("hh:nn"))
                .files.value(0)
                .target;
        } catch (const Error&) {
            return refused;
        }
    }

    // Where the installer puts a file placed at `target`, relative to the program folder, or `refused`;
    // a refused file leaves the program folder as it was.
    static QString installed(const QString& target)
    {
        QTemporaryDir program;
        update::Installer installer(program.path());
        installer.prepareStaging();
        test::writeFile(installer.stagedPath(0), "nowy");
        const update::UpdateFile file{QStringLiteral("plik"), target, 4,
                                      update::signing::sha256File(installer.stagedPath(0))};
        try {
            installer.install({file}, QStringLiteral("1.0"));
        } catch (const Error&) {
            if (!test::folderState(program.path()).isEmpty())
                return QStringLiteral("<odrzucona, a w folderze programu coś zostało>");
            return refused;
        }
        const QMap<QString, QByteArray> state = test::folderState(program.path());
        for (auto entry = state.cbegin(); entry != state.cend(); ++entry) {
            if (entry.value() == "nowy")
                return entry.key();
        }
        return QStringLiteral("<nie zainstalowano>");
    }

    // Where a catalogue row's copy goes, relative to the downloads folder, or `refused`.
    static QString retrieved(const QString& patch, const QString& nazwa)
    {
        const QString downloads = QStringLiteral("/p/Pobrane");
        try {
            const auto target = documents::RetrievalTarget::form(downloads, QStringLiteral("http://127.0.0.1"),
                                                                 QStringLiteral("/trovix/"), patch, nazwa);
            return target.localCopy.mid(downloads.size() + 1);
        } catch (const Error&) {
            return refused;
        }
    }

    static QString checked(const QString& relative)
    {
        QTemporaryDir root;
        try {
            ConfinedFolder::check(root.path(), relative);
            return relative;
        } catch (const Error&) {
            return refused;
        }
    }

private slots:
    // One table of paths from outside, and every place that takes such a path: each one accepts and
    // refuses the same paths. `asFile` is the path as a file's place (an update list's target), `asFolder`
    // as the catalogue's folder field, where empty and "." steps are dropped.
    void everyCallerKeepsTheSameRule_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("asFile");
        QTest::addColumn<QString>("asFolder");
        QTest::newRow("a name") << "werant"
                                << "werant"
                                << "werant";
        QTest::newRow("a folder and a name") << "dodatki/kalkulator"
                                             << "dodatki/kalkulator"
                                             << "dodatki/kalkulator";
        QTest::newRow("backslashes") << "Kadry\\Umowy"
                                     << "Kadry/Umowy"
                                     << "Kadry/Umowy";
        QTest::newRow("dots inside names") << "v1..2/..a"
                                           << "v1..2/..a"
                                           << "v1..2/..a";
        QTest::newRow("polish letters and blanks") << "Świadectwa pracy/wzór ą.doc"
                                                   << "Świadectwa pracy/wzór ą.doc"
                                                   << "Świadectwa pracy/wzór ą.doc";
        QTest::newRow("empty") << "" << refused << "";
        QTest::newRow("closing separator") << "Kadry\\" << refused << "Kadry";
        QTest::newRow("doubled separator") << "Kadry//Umowy" << refused << "Kadry/Umowy";
        QTest::newRow("current-folder step") << "./Kadry" << refused << "Kadry";
        QTest::newRow("only the current folder") << "." << refused << "";
        QTest::newRow("parent step") << ".." << refused << refused;
        QTest::newRow("parent step inside") << "Kadry/../../a" << refused << refused;
        QTest::newRow("parent step behind a backslash") << "..\\a" << refused << refused;
        QTest::newRow("absolute") << "/etc/a" << refused << refused;
        QTest::newRow("absolute with a backslash") << "\\etc\\a" << refused << refused;
        QTest::newRow("network share") << "\\\\serwer\\udział\\a" << refused << refused;
        QTest::newRow("drive letter") << "C:\\Windows\\a" << refused << refused;
        QTest::newRow("drive-relative") << "C:a" << refused << refused;
        QTest::newRow("stream name") << "Kadry/a:strumień" << refused << refused;
        QTest::newRow("NUL") << QStringLiteral("Kadry").append(QChar(0)).append(u"/a") << refused << refused;
        QTest::newRow("lone surrogate") << QStringLiteral("a").append(QChar(0xD800)).append(u"b") << refused << refused;
    }
    void everyCallerKeepsTheSameRule()
    {
        QFETCH(QString, path);
        QFETCH(QString, asFile);
        QFETCH(QString, asFolder);
        QCOMPARE(outcome(ConfinedFolder::relativePath(path)), asFile);
        QCOMPARE(outcome(ConfinedFolder::relativePath(path, ConfinedFolder::Steps::Dropped)), asFolder);
        QCOMPARE(checked(path), asFile == refused ? refused : path);
        QCOMPARE(listed(path), asFile);
        QCOMPARE(installed(path), asFile);
        // A catalogue row names a folder and, apart, a file in it.
        QCOMPARE(retrieved(path, QStringLiteral("a.doc")), asFolder == refused  ? refused
                                                           : asFolder.isEmpty() ? QStringLiteral("a.doc")
                                                                                : asFolder + QStringLiteral("/a.doc"));
        const bool oneName = asFile != refused && !asFile.contains(u'/');
        QCOMPARE(retrieved(QString(), path), oneName ? asFile : refused);
    }

    // Things planted in the root: "link-out" a link to a folder outside it, "link-in" a link to a
    // folder in it, "dangling" a link to nothing, "file" a file, "fifo" a FIFO. The check creates
    // nothing; making the folder `relative` refuses exactly what the check refuses of a folder on the way.
    void checksAndMakesFoldersOnlyInsideTheRoot_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("checkRefusal");    // part of the reason, empty when accepted
        QTest::addColumn<QString>("prepareRefusal");  // for making the folder of `relative`
        QTest::newRow("nothing there") << ""
                                       << ""
                                       << "a/b/plik"
                                       << ""
                                       << "";
        QTest::newRow("a link leading out, on the way") << "link-out"
                                                        << "a"
                                                        << "a/b/plik"
                                                        << "dowiązaniem prowadzącym poza"
                                                        << "dowiązaniem prowadzącym poza";
        QTest::newRow("a dangling link on the way") << "dangling"
                                                    << "a"
                                                    << "a/plik"
                                                    << "dowiązaniem prowadzącym poza"
                                                    << "dowiązaniem prowadzącym poza";
        QTest::newRow("a link to a folder of the root") << "link-in"
                                                        << "a"
                                                        << "a/b/plik"
                                                        << ""
                                                        << "";
        QTest::newRow("a file on the way") << "file"
                                           << "a"
                                           << "a/plik"
                                           << "w tym miejscu jest plik"
                                           << "w tym miejscu jest plik";
        QTest::newRow("a FIFO on the way") << "fifo"
                                           << "a"
                                           << "a/plik"
                                           << "w tym miejscu jest plik"
                                           << "w tym miejscu jest plik";
        // The file itself is replaced by name: a link there is never written through.
        QTest::newRow("a link leading out at the file") << "link-out"
                                                        << "a/plik"
                                                        << "a/plik"
                                                        << ""
                                                        << "";
        QTest::newRow("a FIFO at the file") << "fifo"
                                            << "a/plik"
                                            << "a/plik"
                                            << "kolejka FIFO"
                                            << "";
        QTest::newRow("the root a link") << "link-in"
                                         << ""
                                         << "a/plik"
                                         << "a nie zwykłym folderem"
                                         << "a nie zwykłym folderem";
    }
    void checksAndMakesFoldersOnlyInsideTheRoot()
    {
        QFETCH(QString, planted);
        QFETCH(QString, at);
        QFETCH(QString, relative);
        QFETCH(QString, checkRefusal);
        QFETCH(QString, prepareRefusal);
        // GIVEN a root with something planted in it, and a folder outside
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("korzeń")), outside = dir.filePath(QStringLiteral("obcy"));
        test::writeFile(outside + QStringLiteral("/cudzy"), "cudzy plik");
        test::writeFile(root + QStringLiteral("/inny/obecny"), "plik w korzeniu");
        std::unique_ptr<test::PlantedFifo> fifo;
        QString target = root + u'/' + at;
        if (planted.isEmpty()) {
        } else if (at.isEmpty()) {
            // The root itself: a link to a folder beside it.
            QVERIFY(QDir().rename(root, dir.filePath(QStringLiteral("prawdziwy"))));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("prawdziwy")), root));
        } else {
            QVERIFY(QDir().mkpath(QFileInfo(target).path()));
            if (planted == "link-out")
                QVERIFY(QFile::link(outside, target));
            else if (planted == "link-in")
                QVERIFY(QFile::link(root + QStringLiteral("/inny"), target));
            else if (planted == "dangling")
                QVERIFY(QFile::link(outside + QStringLiteral("/brak"), target));
            else if (planted == "file")
                test::writeFile(target, "plik");
            else if (planted == "fifo")
                fifo = std::make_unique<test::PlantedFifo>(target);
        }
        const auto outsideBefore = test::folderState(outside);
        const QStringList before = entries(dir.path());

        // WHEN the path is checked, THEN nothing is made and a refusal says why
        QString reason;
        try {
            ConfinedFolder::check(root, relative);
        } catch (const Error& error) {
            reason = error.message();
        }
        QCOMPARE(entries(dir.path()), before);
        QVERIFY2(checkRefusal.isEmpty() ? reason.isEmpty() : reason.contains(checkRefusal), qPrintable(reason));

        // WHEN its folder is made, THEN only what lies in the root is made, and all of it can go again
        reason.clear();
        QStringList created;
        try {
            const QString folder = ConfinedFolder::prepare(root, QFileInfo(root + u'/' + relative).path(), created);
            QVERIFY(QFileInfo(folder).isDir());
            QVERIFY(folder.startsWith(QFileInfo(root).canonicalFilePath() + u'/'));
        } catch (const Error& error) {
            reason = error.message();
        }
        QVERIFY2(prepareRefusal.isEmpty() ? reason.isEmpty() : reason.contains(prepareRefusal), qPrintable(reason));
        QCOMPARE(test::folderState(outside), outsideBefore);
        ConfinedFolder::removeCreated(created);
        QCOMPARE(entries(dir.path()), before);
    }
};

WERANT_TEST_MAIN(ConfinedFolderTest, QCoreApplication)

#include "tst_confined_folder.moc"
