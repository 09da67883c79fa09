// The documents sheet: the category tree, the document list over `addok`, the text size switch and
// the hidden update status list. Category clicks and the name search narrow the list; a
// double-click on a document retrieves it.
#pragma once

#include <QTreeView>
#include <QWidget>

#include <functional>

class QListWidget;
class QSplitter;
class QTimer;

namespace werant::data {
class Tfdb;
}

namespace werant::widgets {
class DbGrid;
}

namespace werant::documents {

class CategoryTreeModel;

// The category tree `TreeView2`; it tells when a key moved its current item.
class CategoryTreeView : public QTreeView {
public:
    using QTreeView::QTreeView;
    std::function<void()> keyMoved;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
class Retriever;
class Tszukdok;
class TwoPositionSwitch;

class CatalogueSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetNumber = 0;

    CatalogueSheet(data::Tfdb& fdb, Tszukdok& szukdok, Retriever& retriever, std::function<void(int)> showSheet,
                   QWidget* parent = nullptr);

    // Puts a splitter between the tree panel and the list: dragging it changes only the tree's width.
    void addSplitter();
    // Text size in points of the category tree and the document list together.
    void setTextSize(int points);
    // Fills TreeView2 from the category tree file; throws for an unreadable file and for a level
    // jump, keeping the nodes read before the bad line.
    void loadCategoryTree(const QString& file);

    // A mouse click in the category tree: narrows the list to the selected category. Moving through the
    // tree with the keyboard does the same once the keys rest for `treeKeyPause`.
    void TreeView2Click();
    static constexpr int treeKeyPause = 300;  // milliseconds
    // Shows every document again (Esc in the list).
    void clearFilter();
    // The list's narrowing in words ("Kategoria: Umowy"); empty while every document is shown.
    QString filterInWords() const { return filterInWords_; }
    // "Szukaj dokumentu": asks for a phrase and narrows the list to the names that contain it.
    void AdvToolBarButton12Click();
    // The text size switch: 10 and 13 points in turn.
    void AdvSmoothSlider1Click();
    // "Zwiń kategorie"
    void AdvGlowButton2Click();
    // A double-click on a document: opens its local copy or fetches it.
    void DBGrid2DblClick();

    QTreeView* TreeView2() const { return tree_; }
    widgets::DbGrid* DBGrid2() const { return grid_; }
    QListWidget* ListBox2() const { return listBox2_; }
    QSplitter* splitter() const { return splitter_; }

signals:
    // The list was narrowed or shown whole.
    void filterChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setFilterInWords(const QString& words);

    data::Tfdb& fdb_;
    Tszukdok& szukdok_;
    Retriever& retriever_;
    std::function<void(int)> showSheet_;

    QWidget* treePanel_;
    CategoryTreeView* tree_;
    CategoryTreeModel* categoryTree_;
    widgets::DbGrid* grid_;
    TwoPositionSwitch* switch_;
    QListWidget* listBox2_;
    QSplitter* splitter_ = nullptr;
    QTimer* treeKeys_;
    QString filterInWords_;
};

}  // namespace werant::documents
