// Sheet 6 of the main window: the folder tree of the downloads folder "Pobrane" at the left, the files
// of one of its folders at the right; a double-click opens a file with its application.
#pragma once

#include "downloads/folder_walk.h"

#include <QFileIconProvider>
#include <QString>
#include <QWidget>

#include <functional>

class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace werant::documents {

class DownloadsSheet : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadsSheet)
public:
    static constexpr int sheetNumber = 6;

    // `programFolder` without a trailing separator; `showSheet` makes a sheet of the main window visible.
    DownloadsSheet(QString programFolder, std::function<void(int)> showSheet, QWidget* parent = nullptr);

    // "Moje dokumenty": the files lying directly in the downloads folder, the tree rebuilt, the sheet
    // shown; with no downloads folder yet, both are empty. Throws, changing nothing, when a link or
    // anything but a folder stands at its name or it cannot be read.
    void AdvToolBarButton14Click();
    // Rebuilds the folder tree in one pass, under the busy pointer and with the tree's drawing held back.
    // Throws, with an empty tree, when the downloads folder is there but cannot be read.
    void Button5Click();
    // Adds the folders below `directory` to `tree` under `item` (at the top level when it is null).
    void GetDirectories2(QTreeWidget* tree, const QString& directory, QTreeWidgetItem* item);
    // Shows the files of the clicked folder; a folder gone from the disk leaves the list as it was, and
    // one that cannot be read throws.
    void TreeView1Click();
    // Opens the selected file with its application.
    void FileListBoxEx2DblClick();

    QString downloadsFolder() const;
    // The folder whose files the list shows, as shown (a name that is not valid text shows U+FFFD).
    QString fileListFolder() const { return shownPath(fileListFolder_); }

private:
    // Throws when `folder` is not a folder or cannot be read; the list is then left as it was.
    void showFilesOf(const NativeName& folder);

    QString programFolder_;
    std::function<void(int)> showSheet_;
    QTreeWidget* TreeView1;
    QListWidget* FileListBoxEx2;
    QPushButton* Button5;
    NativeName fileListFolder_;
    QFileIconProvider icons_;
};

}  // namespace werant::documents
