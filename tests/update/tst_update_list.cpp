// Reading a signed update list: signature first, then every field the updater relies on, and the
// rules that keep the list's paths inside the program folder.
#include "common/error.h"
#include "support/test_main.h"
#include "update/publisher.h"
#include "update/signing.h"
#include "update/update_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace werant;
using namespace werant::update;

namespace {

// JSON written with single quotes, readable in a test, turned into the real thing.
QByteArray json(const char* text)
{
    // Every single quote becomes a double quote, so no test text here can hold a literal
    // apostrophe. For example, "{'a': 'b'}" becomes {"a": "b"}.
    return QByteArray(text).replace('\'', '"');
}

// The first test shows these formats reading '15/03/2025' as 15 March 2025 and '14:30' as 14:30.
// Any other form, such as '2025-03-15' or '2pm', is refused.
const QString dateFormat = QStringLiteral("dd/mm/yyyy");
const QString timeFormat = QStringLiteral("hh:nn");
// This is the list this edition fetches. A list whose 'list' field differs is refused, even when
// only the letter case differs.
const QString listName = QStringLiteral("selupt.txt");
// These are 64 hex digits. The first test expects them decoded to 32 zero bytes, so sha256 travels
// as hex text but is held as raw bytes.
const QByteArray zeroHash = QByteArray(64, '0');

}  // namespace

// Each test object makes a fresh key pair. A signature made here verifies only against this
// object's publicKey, and a pair made anywhere else counts as a foreign key.
class UpdateListTest : public QObject {
    Q_OBJECT

    signing::KeyPair keys = signing::generateKeyPair();

    // The helper signs with this object's secret key, so each body it parses gets past the
    // signature check and reaches the field checks.
    UpdateList parse(const QByteArray& body)
    {
        return UpdateList::parse(signing::sign(body, keys.secretKey), keys.publicKey, listName, dateFormat, timeFormat);
    }

private slots:
    void shouldReadEveryFieldOfASignedList()
    {
        // zeroHash is spliced in raw between json() pieces, because the pieces close and reopen
        // the quoted string around it. The second file has no 'target' and a size of 0.
        const UpdateList list =
            parse(json("{'list': 'selupt.txt', 'version': '1.2.0', 'date': '15/03/2025', 'time': '14:30',"
                       "'whatsNew': 'Nowe wzory umów', 'license': 'Umowa licencyjna',"
                       "'files': [{'name': 'werant', 'target': 'bin/werant', 'size': 12, 'sha256': '") +
                  zeroHash +
                  json("'},"
                       "{'name': 'wzory/umowa ą.doc', 'size': 0, 'sha256': '") +
                  zeroHash + json("'}]}"));
        QCOMPARE(list.version, QStringLiteral("1.2.0"));
        QCOMPARE(list.released, QDateTime(QDate(2025, 3, 15), QTime(14, 30)));
        QCOMPARE(list.whatsNew, QStringLiteral("Nowe wzory umów"));
        QCOMPARE(list.license, QStringLiteral("Umowa licencyjna"));
        QCOMPARE(list.files.size(), 2);
        QCOMPARE(list.files[0].target, QStringLiteral("bin/werant"));
        QCOMPARE(list.files[0].size, 12);
        // The 64 hex zeros come back as 32 raw zero bytes.
        QCOMPARE(list.files[0].sha256, QByteArray(32, '\0'));
        // Without a target a file goes where its name says.
        QCOMPARE(list.files[1].target, QStringLiteral("wzory/umowa ą.doc"));
    }

    // Each row holds a whole signed or unsigned text, and each row must make parse throw Error.
    void shouldRefuseListsThatFailAnyCheck_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QByteArray good = json("{'list': 'selupt.txt', 'version': '2.0', 'files': []}");
        // One signed copy feeds both the tampering row and the truncation row, so each row differs
        // from a good list by one change.
        const QByteArray signedGood = signing::sign(good, keys.secretKey);
        QTest::newRow("no signature line") << good;
        QTest::newRow("signature by another key") << signing::sign(good, signing::generateKeyPair().secretKey);
        QByteArray tampered = signedGood;
        // This changes the version after signing, so the signature no longer matches the body.
        tampered.replace("2.0", "9.0");
        QTest::newRow("body changed after signing") << tampered;
        QByteArray truncated = signedGood;
        // This removes two bytes starting at offset 10 of the signed text.
        truncated.replace(10, 2, "");
        QTest::newRow("signature cut short") << truncated;
        QTest::newRow("empty") << QByteArray();
        // The signature is good but the body is not JSON. A valid signature alone does not make a
        // list acceptable.
        QTest::newRow("not JSON") << signing::sign("version=2.0", keys.secretKey);
        QTest::newRow("no version") << signing::sign(json("{'list': 'selupt.txt', 'files': []}"), keys.secretKey);
        QTest::newRow("version not dotted numbers")
            << signing::sign(json("{'list': 'selupt.txt', 'version': '2.0beta'}"), keys.secretKey);
        QTest::newRow("date in another form")
            << signing::sign(json("{'list': 'selupt.txt', 'version': '2', 'date': '2025-03-15'}"), keys.secretKey);
        QTest::newRow("time in another form") << signing::sign(
            json("{'list': 'selupt.txt', 'version': '2', 'date': '15/03/2025', 'time': '2pm'}"), keys.secretKey);
        QTest::newRow("files not a list")
            << signing::sign(json("{'list': 'selupt.txt', 'version': '2', 'files': {}}"), keys.secretKey);
        // The lambda wraps one file object in an otherwise valid, signed list. Each row that uses
        // it varies only the fields of that file.
        const auto entry = [this](const QByteArray& fields) {
            return signing::sign(json("{'list': 'selupt.txt', 'version': '2.0', 'files': [{") + fields + "}]}",
                                 keys.secretKey);
        };
        // The closing quote is added as a raw character. It follows zeroHash directly, so it
        // cannot go through json().
        const QByteArray hash = json("'sha256': '") + zeroHash + '"';
        QTest::newRow("target climbs out") << entry(json("'name': 'a', 'target': '../a', 'size': 1, ") + hash);
        QTest::newRow("target climbs out inside")
            << entry(json("'name': 'a', 'target': 'x/../../a', 'size': 1, ") + hash);
        QTest::newRow("absolute target") << entry(json("'name': 'a', 'target': '/etc/a', 'size': 1, ") + hash);
        // In the C++ source, four backslashes give two in the JSON text, which JSON decodes to
        // one. The target read is therefore C:\Windows\a.
        QTest::newRow("drive target") << entry(json("'name': 'a', 'target': 'C:\\\\Windows\\\\a', 'size': 1, ") + hash);
        QTest::newRow("backslash climb") << entry(json("'name': 'a', 'target': '..\\\\a', 'size': 1, ") + hash);
        QTest::newRow("name climbs out") << entry(json("'name': '../a', 'size': 1, ") + hash);
        QTest::newRow("no name") << entry(json("'size': 1, ") + hash);
        QTest::newRow("negative size") << entry(json("'name': 'a', 'size': -1, ") + hash);
        QTest::newRow("size as text") << entry(json("'name': 'a', 'size': '1', ") + hash);
        // 1e300 is a valid JSON number, but no file has that size. The check must reject it rather
        // than convert it.
        QTest::newRow("size past any file") << entry(json("'name': 'a', 'size': 1e300, ") + hash);
        QTest::newRow("short hash") << entry(json("'name': 'a', 'size': 1, 'sha256': 'abcd'"));
        QTest::newRow("no hash") << entry(json("'name': 'a', 'size': 1"));
        // The work folder '.aktualizacja' is off limits as a target. These three rows show this
        // holds inside it, in any letter case, and for the folder itself.
        QTest::newRow("target in the work folder")
            << entry(json("'name': 'a', 'target': '.aktualizacja/kopia-1.0/werant', 'size': 1, ") + hash);
        QTest::newRow("target in the work folder in capitals")
            << entry(json("'name': 'a', 'target': '.AKTUALIZACJA/pobrane/0', 'size': 1, ") + hash);
        QTest::newRow("the work folder itself as target")
            << entry(json("'name': 'a', 'target': '.Aktualizacja', 'size': 1, ") + hash);
        QTest::newRow("no list name") << signing::sign(json("{'version': '2.0', 'files': []}"), keys.secretKey);
        QTest::newRow("another edition's list")
            << signing::sign(json("{'list': 'wreant.txt', 'version': '2.0', 'files': []}"), keys.secretKey);
        // The list name must match exactly, letters' case included. Targets are compared without
        // case instead: the last row's 't' and 'T' count as one target written twice.
        QTest::newRow("list name in other case")
            << signing::sign(json("{'list': 'SELUPT.TXT', 'version': '2.0', 'files': []}"), keys.secretKey);
        QTest::newRow("one target twice") << signing::sign(json("{'list': 'selupt.txt', 'version': '2.0', 'files': ["
                                                                "{'name': 'a', 'target': 't', 'size': 1, ") +
                                                               hash +
                                                               json("},"
                                                                    "{'name': 'b', 'target': 'T', 'size': 1, ") +
                                                               hash + "}]}",
                                                           keys.secretKey);
    }

    void shouldRefuseListsThatFailAnyCheck()
    {
        // Each row from the data function must throw Error. A row that parses fails the test.
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(Error, UpdateList::parse(text, keys.publicKey, listName, dateFormat, timeFormat));
    }

    void shouldNameBothListsWhenTheListIsForAnotherEdition()
    {
        // GIVEN a genuine list, signed with the right key, published for another edition
        QTemporaryDir folder;
        // The body has no 'list' field, so publishList must write the name it is given. That name
        // is what parse then compares with listName.
        const QByteArray published =
            publishList(json("{'version': '9.0', 'files': []}"), folder.path(), keys.secretKey, "wreant.txt");
        try {
            // WHEN this edition reads it as its own list
            UpdateList::parse(published, keys.publicKey, listName, dateFormat, timeFormat);
            // This is reached only if parse returns instead of throwing.
            QFAIL("accepted");
        } catch (const Error& error) {
            // THEN it is refused, and the message says for which list it was made
            QCOMPARE(error.message(),
                     QStringLiteral("Lista aktualizacji jest przeznaczona dla innego wydania programu: "
                                    "podpisano ją jako „wreant.txt”, a to wydanie pobiera „selupt.txt”"));
        }
    }

    void shouldRefuseEveryListWhenTheBuildHasNoKey()
    {
        // An empty public key must refuse even a list signed by this object's own key.
        QVERIFY_THROWS_EXCEPTION(
            Error, UpdateList::parse(signing::sign(json("{'list': 'selupt.txt', 'version': '2'}"), keys.secretKey),
                                     QByteArray(), listName, dateFormat, timeFormat));
    }

    void shouldCompareVersionsPartByPart_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // The sign column is -1, 0 or 1. Only the sign of compareVersions' result is checked, not
        // its size.
        QTest::addColumn<int>("sign");
        QTest::newRow("equal") << "1.0.0"
                               << "1.0.0" << 0;
        QTest::newRow("missing parts are zero") << "1"
                                                << "1.0.0" << 0;
        QTest::newRow("numeric, not text") << "1.10"
                                           << "1.9" << 1;
        QTest::newRow("older") << "1.0.0"
                               << "1.0.1" << -1;
        QTest::newRow("longer is newer") << "1.0.0.1"
                                         << "1.0" << 1;
        QTest::newRow("major wins") << "2.0"
                                    << "1.99.99" << 1;
    }

    void shouldCompareVersionsPartByPart()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int result = compareVersions(a, b);
        // This folds any result to -1, 0 or 1. For example, 7 gives (1) - (0) = 1, and -3 gives 0
        // - 1 = -1.
        QCOMPARE((result > 0) - (result < 0), sign);
    }

    void shouldPublishAListThatMatchesItsFiles()
    {
        QTemporaryDir folder;
        // The file is written before publishing, because publishList reads it from the folder to
        // fill in its size and hash.
        QDir().mkpath(folder.filePath(QStringLiteral("bin")));
        QFile file(folder.filePath(QStringLiteral("bin/werant")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("nowy program");
        file.close();

        // The entry gives only a name. "nowy program" is 12 bytes, so the published size must be
        // 12, and the target must default to the name.
        const QByteArray published = publishList(json("{'version': '3.1', 'files': [{'name': 'bin/werant'}]}"),
                                                 folder.path(), keys.secretKey, listName);
        const UpdateList list = UpdateList::parse(published, keys.publicKey, listName, dateFormat, timeFormat);
        QCOMPARE(list.listName, listName);
        QCOMPARE(list.files.size(), 1);
        QCOMPARE(list.files[0].size, 12);
        QCOMPARE(list.files[0].target, QStringLiteral("bin/werant"));
        // The hash must equal signing::sha256File of the same file, in the same raw form parse
        // produces.
        QCOMPARE(list.files[0].sha256, signing::sha256File(file.fileName()));
    }

    void shouldNotPublishAFileOutsideItsFolder()
    {
        QTemporaryDir folder;
        // A name that climbs out of the folder is refused when publishing, just as parse refuses
        // it when reading.
        QVERIFY_THROWS_EXCEPTION(Error, publishList(json("{'version': '3', 'files': [{'name': '../secret'}]}"),
                                                    folder.path(), keys.secretKey, listName));
    }
};

WERANT_TEST_MAIN(UpdateListTest, QCoreApplication)

#include "tst_update_list.moc"
