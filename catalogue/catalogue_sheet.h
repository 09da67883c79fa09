// The documents sheet: the category tree, the document list over `addok`, the text size switch and
// the hidden update status list. Category clicks and the name search narrow the list; a
// double-click on a document retrieves it.
#pragma once

#include <QWidget>

#include <functional>

class QListWidget;
class QSplitter;
class QTreeView;

namespace werant::data {
class Tfdb;
}

namespace werant::widgets {
class DbGrid;
}

namespace werant::documents {

class CategoryTreeModel;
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

    // A mouse click in the category tree: narrows the list to the selected category.
    void TreeView2Click();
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
    // Which documents the list shows, as a heading names them: "kategoria „Kadry”".
    QString filterInWords() const { return filterInWords_; }
    QSplitter* splitter() const { return splitter_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    data::Tfdb& fdb_;
    Tszukdok& szukdok_;
    Retriever& retriever_;
    std::function<void(int)> showSheet_;

    QWidget* treePanel_;
    QTreeView* tree_;
    CategoryTreeModel* categoryTree_;
    widgets::DbGrid* grid_;
    TwoPositionSwitch* switch_;
    QListWidget* listBox2_;
    QSplitter* splitter_ = nullptr;
    QString filterInWords_ = QStringLiteral("wszystkie");
};

}  // namespace werant::documents
