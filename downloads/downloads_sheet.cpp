#include "downloads_sheet.h"

#include "common/error.h"
#include "common/guard.h"
#include "platform/shell.h"
#include "widgets/busy_pointer.h"
#include "widgets/tree_items.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QUrl>

namespace werant::documents {

namespace {

// Where a tree or list item keeps its name as the file system gave it.
constexpr int nativeNameRole = Qt::UserRole;

// Gives each item the native name of its node. buildTreeItems makes the items in node order, and the
// walk's order is depth first, so a depth-first pass over the items meets them in the same order.
void attachNativeNames(const QList<QTreeWidgetItem*>& topLevel, const QList<FolderNode>& nodes)
{
    qsizetype next = 0;
    const std::function<void(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* item) {
        item->setData(0, nativeNameRole, nodes[next++].nativeName);
        for (int i = 0; i < item->childCount(); ++i)
            visit(item->child(i));
    };
    for (QTreeWidgetItem* item : topLevel)
        visit(item);
}

// Holds back a widget's drawing for its lifetime; nested holds end with the outermost.
class DrawingHeld {
    Q_DISABLE_COPY_MOVE(DrawingHeld)
public:
    explicit DrawingHeld(QWidget* widget) : widget_(widget), wasEnabled_(widget->updatesEnabled())
    {
        widget_->setUpdatesEnabled(false);
    }
    ~DrawingHeld() { widget_->setUpdatesEnabled(wasEnabled_); }

private:
    QWidget* widget_;
    bool wasEnabled_;
};

}  // namespace

DownloadsSheet::DownloadsSheet(QString programFolder, std::function<void(int)> showSheet, QWidget* parent)
    : QWidget(parent),
      programFolder_(std::move(programFolder)),
      showSheet_(std::move(showSheet)),
      TreeView1(new QTreeWidget(this)),
      FileListBoxEx2(new QListWidget(this)),
      Button5(new QPushButton(QStringLiteral("Odśwież foldery"), this))
{
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setAccessibleName(QStringLiteral("Foldery"));
    TreeView1->setAccessibleDescription(
        QStringLiteral("Foldery pobranych dokumentów; Enter pokazuje pliki "
                       "wybranego folderu"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1->setAllColumnsShowFocus(true);

    FileListBoxEx2->setObjectName(QStringLiteral("FileListBoxEx2"));
    FileListBoxEx2->setAccessibleName(QStringLiteral("Pliki"));
    FileListBoxEx2->setAccessibleDescription(QStringLiteral("Pliki wybranego folderu; Enter otwiera plik"));
    FileListBoxEx2->setSelectionMode(QAbstractItemView::SingleSelection);

    // The program presses it; the user never sees it.
    Button5->setObjectName(QStringLiteral("Button5"));
    Button5->setAccessibleName(Button5->text());
    Button5->hide();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TreeView1, 1);
    layout->addWidget(FileListBoxEx2, 3);

    connect(Button5, &QPushButton::clicked, this, guarded([this] { Button5Click(); }));
    connect(TreeView1, &QTreeWidget::itemClicked, this, guarded([this] { TreeView1Click(); }));
    // Enter on a folder does what a click does, for those who use the keyboard.
    connect(TreeView1, &QTreeWidget::itemActivated, this, guarded([this] { TreeView1Click(); }));
    connect(FileListBoxEx2, &QListWidget::itemDoubleClicked, this, guarded([this] { FileListBoxEx2DblClick(); }));
    // Enter opens the file with the keyboard focus as a double-click does (activation would open it twice on
    // a double-click). The list gives its first file the focus without selecting it: Enter selects it first.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* open = new QShortcut(key, FileListBoxEx2, nullptr, nullptr, Qt::WidgetShortcut);
        connect(open, &QShortcut::activated, this, guarded([this] {
                    if (QListWidgetItem* current = FileListBoxEx2->currentItem())
                        FileListBoxEx2->setCurrentItem(current, QItemSelectionModel::ClearAndSelect);
                    FileListBoxEx2DblClick();
                }));
    }
}

QString DownloadsSheet::downloadsFolder() const
{
    return programFolder_ + QStringLiteral("/Pobrane");
}

void DownloadsSheet::AdvToolBarButton14Click()
{
    // Before the first download there may be no downloads folder: nothing has been fetched yet. Anything
    // else at its name is no folder the downloads went to (retrieval refuses a link there too).
    const QString folder = downloadsFolder();
    const QFileInfo found(folder);
    if (found.isSymLink())
        throw Error(QStringLiteral("Folder %1 jest dowiązaniem do %2, a nie zwykłym folderem")
                        .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(found.symLinkTarget())));
    if (found.exists()) {
        showFilesOf(nativePath(folder));
    } else {
        FileListBoxEx2->clear();
        fileListFolder_ = nativePath(folder);
    }
    Button5->click();
    showSheet_(sheetNumber);
}

void DownloadsSheet::Button5Click()
{
    const QString folder = downloadsFolder();
    const widgets::BusyPointer busy;
    DrawingHeld held(TreeView1);
    TreeView1->clear();
    GetDirectories2(TreeView1, folder, nullptr);
}

void DownloadsSheet::GetDirectories2(QTreeWidget* tree, const QString& directory, QTreeWidgetItem* item)
{
    DrawingHeld held(tree);
    const QList<FolderNode> nodes = walkFolders(directory);
    const QList<QTreeWidgetItem*> topLevel = widgets::buildTreeItems(
        nodes, [](const FolderNode& node) { return node.name; }, icons_.icon(QFileIconProvider::Folder));
    attachNativeNames(topLevel, nodes);
    if (item != nullptr)
        item->addChildren(topLevel);
    else
        tree->addTopLevelItems(topLevel);
}

void DownloadsSheet::TreeView1Click()
{
    const QTreeWidgetItem* item = TreeView1->currentItem();
    if (item == nullptr)
        return;
    QList<NativeName> path;
    for (const QTreeWidgetItem* node = item; node != nullptr; node = node->parent())
        path.prepend(node->data(0, nativeNameRole).value<NativeName>());
    NativeName folder = nativePath(downloadsFolder());
    for (const NativeName& name : path)
        folder = nativeChild(folder, name);
    if (isFolder(folder))
        showFilesOf(folder);
}

void DownloadsSheet::FileListBoxEx2DblClick()
{
    for (int row = 0; row < FileListBoxEx2->count(); ++row) {
        const QListWidgetItem* entry = FileListBoxEx2->item(row);
        if (entry->isSelected())
            platform::Shell::instance().open(
                localFileUrl(nativeChild(fileListFolder_, entry->data(nativeNameRole).value<NativeName>())));
    }
}

void DownloadsSheet::showFilesOf(const NativeName& folder)
{
    if (!isFolder(folder))
        throw Error(QStringLiteral("%1 nie jest folderem").arg(QDir::toNativeSeparators(shownPath(folder))));
    const QList<FileEntry> files = listFiles(folder);
    FileListBoxEx2->clear();
    for (const FileEntry& file : files) {
        auto* item =
            new QListWidgetItem(icons_.icon(QFileInfo(shownPath(nativeChild(folder, file.nativeName)))), file.name);
        item->setData(nativeNameRole, file.nativeName);
        FileListBoxEx2->addItem(item);
    }
    fileListFolder_ = folder;
}

}  // namespace werant::documents
