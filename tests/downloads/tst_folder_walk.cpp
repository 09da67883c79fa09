// The folder walk behind the downloads tree, on real folders, without a window.
#include "common/error.h"
#include "downloads/folder_walk.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace werant::documents;

namespace {

// The tree as indented lines, for readable comparisons.
QStringList outline(const QList<FolderNode>& nodes)
{
    // depth runs parallel to nodes and relies on each parent coming before its children; for Kadry
    // (parent -1) and Umowy (parent 0) the lines are "Kadry" and "  Umowy".
    QList<int> depth;
    QStringList lines;
    for (const FolderNode& node : nodes) {
        depth.append(node.parent < 0 ? 0 : depth[node.parent] + 1);
        lines.append(QString(depth.last() * 2, QLatin1Char(' ')) + node.name);
    }
    return lines;
}

// What a plain unsorted listing gives, the dot rule applied, depth first.
void referenceOutline(const QString& folder, int depth, QStringList& lines)
{
    // Hidden and System are included so that the dot rule below is applied explicitly, the same
    // way for every kind of name. Unsorted keeps the order in which the listing returns names.
    const QStringList names =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : names) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        lines.append(QString(depth * 2, QLatin1Char(' ')) + name);
        // Recursing right after each name makes the reference depth first, with every child
        // directly after its parent.
        referenceOutline(folder + QLatin1Char('/') + name, depth + 1, lines);
    }
}

}  // namespace

// Each test gets a fresh temporary root in init; the previous root is removed when it is replaced.
class FolderWalkTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> root;

    void make(const QStringList& folders, const QStringList& files = {})
    {
        for (const QString& folder : folders)
            QVERIFY(QDir(root->path()).mkpath(folder));
        for (const QString& file : files) {
            QFile out(root->filePath(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
        }
    }

private slots:
    void init() { root = std::make_unique<QTemporaryDir>(); }

    // A missing root gives an empty list, as an empty one does, without throwing.
    void emptyAndMissingRootsGiveNoNodes()
    {
        QVERIFY(walkFolders(root->path()).isEmpty());
        QVERIFY(walkFolders(root->filePath("brak")).isEmpty());
    }

    // Parents come before their children and each parent index points at the right folder.
    void treeFollowsTheDiskDepthFirstInListingOrder()
    {
        make({"e-deklaracje/CIT", "e-deklaracje/PIT/2014", "e-deklaracje/VAT", "Kadry/Umowy", "Kadry/Świadectwa pracy",
              "BHP", "Zażółć gęślą jaźń"},
             {"plik.pdf", "Kadry/umowa.doc", "e-deklaracje/PIT/pit-37.pdf"});
        // Thirty more folders in one place make the listing order visible, so the walk must keep
        // that order and not sort.
        for (int i = 0; i < 30; ++i)
            make({QStringLiteral("Przetargi/%1").arg(i)});

        const QList<FolderNode> nodes = walkFolders(root->path());

        QStringList expected;
        referenceOutline(root->path(), 0, expected);
        QCOMPARE(outline(nodes), expected);
        // Top-level nodes have parent -1, and every other parent index must point at an earlier
        // node.
        for (qsizetype i = 0; i < nodes.size(); ++i)
            QVERIFY(nodes[i].parent < i);
    }

    void namesBeginningWithDotArePassedOverWithEverythingBelow()
    {
        // .git and Kadry/.ukryte are dropped together with everything below them; files, including
        // .plik, never become nodes.
        make({".git/objects/aa", "Kadry/.ukryte/tajne", "Kadry/Umowy", ".config"}, {".plik"});

        QCOMPARE(outline(walkFolders(root->path())), (QStringList{"Kadry", "  Umowy"}));
    }

#ifdef Q_OS_UNIX
    void folderLinkIsANodeWithoutChildren()
    {
        make({"Kadry/Umowy"});
        // pętla points back at Kadry, so following it would loop; it must appear as a node without
        // children.
        QVERIFY(QFile::link(root->filePath("Kadry"), root->filePath("Kadry/pętla")));
        QVERIFY(QFile::link(root->filePath("Kadry/Umowy"), root->filePath("skrót")));
        QVERIFY(QFile::link(root->filePath("nie ma"), root->filePath("zerwany")));

        QStringList lines = outline(walkFolders(root->path()));

        // The four lines are Kadry, its children Umowy and pętla, and skrót; the dangling zerwany
        // is left out.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.contains("skrót"));
        QVERIFY(lines.contains("  pętla"));
        QVERIFY(!lines.contains("zerwany"));
    }

    // A name that is not valid text in the file system's encoding: shown with U+FFFD, kept as its bytes.
    void namesKeepTheBytesTheFileSystemGave()
    {
        const QByteArray base = QFile::encodeName(root->path());
        QCOMPARE(::mkdir((base + "/\x8Cwiadectwa").constData(), 0700), 0);
        for (const char* name : {"/\x8Cwiadectwa/pi\xB9tek\xBC.doc", "/\x8Cwiadectwa/pi\xB9tek\xBD.doc"}) {
            const int created = ::open((base + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            QVERIFY(created >= 0);
            ::close(created);
        }

        const QList<FolderNode> nodes = walkFolders(root->path());
        QCOMPARE(nodes.size(), 1);
        QCOMPARE(nodes[0].nativeName, QByteArray("\x8Cwiadectwa"));
        QCOMPARE(nodes[0].name, QStringLiteral("\uFFFDwiadectwa"));
        // Two names that show alike stay two files, each with its own bytes.
        const QList<FileEntry> files = listFiles(nativeChild(QFile::encodeName(root->path()), nodes[0].nativeName));
        QCOMPARE(files.size(), 2);
        // Both names are shown alike, yet each entry keeps its own bytes.
        QCOMPARE(files[0].name, files[1].name);
        QCOMPARE(files[0].nativeName, QByteArray("pi\xB9tek\xBC.doc"));
        QCOMPARE(files[1].nativeName, QByteArray("pi\xB9tek\xBD.doc"));
    }

    void unreadableRootIsAnError()
    {
        if (geteuid() == 0)
            QSKIP("the superuser can list every folder");
        make({"Kadry"});
        // With no permissions on the root, the walk must throw rather than return an empty tree.
        // Permissions are restored afterwards so that QTemporaryDir can remove the root.
        QVERIFY(QFile::setPermissions(root->path(), {}));
        QVERIFY_THROWS_EXCEPTION(werant::Error, walkFolders(root->path()));
        QVERIFY(QFile::setPermissions(root->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void unlistableFolderKeepsItsNodeWithoutChildren()
    {
        if (geteuid() == 0)
            QSKIP("the superuser can list every folder");
        make({"Kadry/Umowy/2014", "BHP"});
        QFile::Permissions permissions = QFile::permissions(root->filePath("Kadry/Umowy"));
        QVERIFY(QFile::setPermissions(root->filePath("Kadry/Umowy"), {}));

        const QStringList lines = outline(walkFolders(root->path()));

        // Permissions are restored before the checks so the folder can still be removed even if a
        // check fails.
        QFile::setPermissions(root->filePath("Kadry/Umowy"), permissions);
        // Umowy stays as a node and the walk goes on to BHP, but nothing below Umowy is listed.
        QVERIFY(lines.contains("  Umowy"));
        QVERIFY(!lines.contains("    2014"));
        QVERIFY(lines.contains("BHP"));
    }
#endif
};

WERANT_TEST_MAIN(FolderWalkTest, QCoreApplication)
#include "tst_folder_walk.moc"
