/*
 * A sheet pairing a category tree with a document grid over fdb.Datadok. Choosing a category, or
 * accepting a name search, narrows fdb_.addok and stores the filter in words, announced through
 * filterChanged. A left-button release on the tree filters at once through eventFilter. A key that
 * moves the current category restarts a single-shot timer whose timeout filters, and
 * TreeView2Click stops that timer so one choice never filters twice. Esc in the grid clears the
 * filter. With no category selected, a click or timeout does nothing.
 */
#include "catalogue_sheet.h"

#include "catalogue/catalogue_filter.h"
#include "catalogue/category_tree_file.h"
#include "catalogue/category_tree_model.h"
#include "catalogue/tszukdok.h"
#include "catalogue/two_position_switch.h"
#include "common/error.h"
#include "common/guard.h"
#include "data/fdb.h"
#include "platform/message_box.h"
#include "retrieval/retriever.h"
#include "widgets/busy_pointer.h"
#include "widgets/db_grid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace werant::documents {

namespace {

constexpr int treePanelWidth = 337;
constexpr int smallText = 10;
constexpr int largeText = 13;

}  // namespace

// Only a key that changed the current index counts, so Home on the first row does not restart the
// timer. The keyMoved callback may be unset.
void CategoryTreeView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex before = currentIndex();
    QTreeView::keyPressEvent(event);
    if (currentIndex() != before && keyMoved)
        keyMoved();
}

CatalogueSheet::CatalogueSheet(data::Tfdb& fdb, Tszukdok& szukdok, Retriever& retriever,
                               std::function<void(int)> showSheet, QWidget* parent)
    : QWidget(parent),
      fdb_(fdb),
      szukdok_(szukdok),
      retriever_(retriever),
      showSheet_(std::move(showSheet)),
      treePanel_(new QWidget(this)),
      tree_(new CategoryTreeView(treePanel_)),
      categoryTree_(new CategoryTreeModel(this)),
      grid_(new widgets::DbGrid(
          QStringLiteral("DBGrid2"), fdb.Datadok,
          {{QStringLiteral("nazwa"), QStringLiteral("Nazwa dokumentu"), 460}, {QStringLiteral("patch"), {}}}, this)),
      switch_(new TwoPositionSwitch(QStringLiteral("Abc"), 8, QStringLiteral("Abc"), 12, treePanel_)),
      listBox2_(new QListWidget(this)),
      treeKeys_(new QTimer(this))
{
    setObjectName(QStringLiteral("TabSheet1"));

    tree_->setObjectName(QStringLiteral("TreeView2"));
    tree_->setAccessibleName(QStringLiteral("Kategorie"));
    tree_->setAccessibleDescription(QStringLiteral("Wybrana kategoria zawęża listę dokumentów"));
    tree_->setModel(categoryTree_);
    tree_->setHeaderHidden(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setAllColumnsShowFocus(true);
    tree_->setUniformRowHeights(true);
    // This filter on the viewport is what turns a left-button release into TreeView2Click; see
    // eventFilter.
    tree_->viewport()->installEventFilter(this);
    // A key that moves the current category filters once the keys rest, so holding an arrow key moves
    // smoothly through the tree instead of filtering at every step.
    tree_->keyMoved = [this] {
        treeKeys_->start();
    };
    // Single-shot and restarted on every move, so a run of arrow keys ends in one filter,
    // treeKeyPause after the last key.
    treeKeys_->setSingleShot(true);
    treeKeys_->setInterval(treeKeyPause);
    connect(treeKeys_, &QTimer::timeout, this, guarded([this] { TreeView2Click(); }));

    grid_->setAccessibleName(QStringLiteral("Dokumenty"));
    grid_->setAccessibleDescription(
        QStringLiteral("Enter pobiera albo otwiera dokument, Esc pokazuje wszystkie dokumenty"));
    connect(grid_, &widgets::DbGrid::rowDoubleClicked, this, guarded([this] { DBGrid2DblClick(); }));
    // Esc drops the filter; clearFilter returns at once when none is set.
    connect(grid_, &widgets::DbGrid::escapePressed, this, guarded([this] { clearFilter(); }));

    auto* sizeLabel = new QLabel(QStringLiteral("Wielkość liter"), treePanel_);
    sizeLabel->setBuddy(switch_);
    switch_->setObjectName(QStringLiteral("AdvSmoothSlider2"));
    switch_->setAccessibleName(QStringLiteral("Wielkość liter"));
    switch_->setAccessibleDescription(
        QStringLiteral("Przełącza drzewo kategorii i listę dokumentów między mniejszymi a większymi literami"));
    connect(switch_, &TwoPositionSwitch::clicked, this, guarded([this] { AdvSmoothSlider1Click(); }));

    auto* collapse = new QPushButton(QStringLiteral("Zwiń kategorie"), treePanel_);
    collapse->setObjectName(QStringLiteral("AdvGlowButton7"));
    collapse->setAccessibleName(QStringLiteral("Zwiń kategorie"));
    collapse->setAccessibleDescription(QStringLiteral("Zwija wszystkie gałęzie drzewa kategorii"));
    connect(collapse, &QPushButton::clicked, this, guarded([this] { AdvGlowButton2Click(); }));

    listBox2_->setObjectName(QStringLiteral("ListBox2"));
    listBox2_->setAccessibleName(QStringLiteral("Stan aktualizacji"));
    listBox2_->hide();

    auto* sizeColumn = new QVBoxLayout;
    sizeColumn->addWidget(sizeLabel);
    sizeColumn->addWidget(switch_, 0, Qt::AlignLeft);
    auto* strip = new QHBoxLayout;
    strip->addLayout(sizeColumn);
    strip->addStretch();
    strip->addWidget(collapse, 0, Qt::AlignBottom);
    auto* panelLayout = new QVBoxLayout(treePanel_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(tree_, 1);
    panelLayout->addLayout(strip);
    // Fixed here; addSplitter lifts this limit so the splitter can resize the panel.
    treePanel_->setFixedWidth(treePanelWidth);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(treePanel_);
    layout->addWidget(grid_, 1);
}

void CatalogueSheet::addSplitter()
{
    // A second call keeps the first splitter and changes nothing.
    if (splitter_)
        return;
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    splitter_->setChildrenCollapsible(false);
    // The layout hands back the tree panel's item and no longer owns it.
    delete layout()->replaceWidget(treePanel_, splitter_);
    // The grid also leaves the layout; addWidget below reparents it into the splitter as the
    // second pane, after the tree panel.
    layout()->removeWidget(grid_);
    // Without clearing the fixed width from the constructor, the splitter handle could not move
    // the panel.
    treePanel_->setMinimumWidth(0);
    treePanel_->setMaximumWidth(QWIDGETSIZE_MAX);
    splitter_->addWidget(treePanel_);
    splitter_->addWidget(grid_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    static_cast<QHBoxLayout*>(layout())->setStretchFactor(splitter_, 1);
    // For a 1000-pixel sheet this gives 337 and 663. qMax keeps the grid at least 1 wide when the
    // sheet is narrower than the panel.
    splitter_->setSizes({treePanelWidth, qMax(1, width() - treePanelWidth)});
    // On show at once, not on the layout's next pass, so the tree can take the keys as start-up ends.
    splitter_->show();
}

void CatalogueSheet::setTextSize(int points)
{
    QFont font = tree_->font();
    font.setPointSize(points);
    tree_->setFont(font);
    // The tree and the grid always change together, so both show the same size.
    grid_->setTextSize(points);
}

void CatalogueSheet::loadCategoryTree(const QString& file)
{
    // The reset leaves every node collapsed and none selected.
    categoryTree_->setTree(CategoryTreeFile::read(file));
    // setTree runs first, so when reading fails the model already holds the result that carries
    // the error, and then the error is thrown.
    if (!categoryTree_->tree().error().isEmpty())
        throw Error(categoryTree_->tree().error());
}

void CatalogueSheet::TreeView2Click()
{
    const QModelIndexList selected = tree_->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // Stopped so a key timer still pending cannot filter the same category again after a click.
    treeKeys_->stop();
    const widgets::BusyPointer busy;
    // The category text is matched, lower-cased, as a substring of patch.
    const QString category = selected.front().data(CategoryTreeModel::TextRole).toString();
    filterContaining(fdb_.addok, QStringLiteral("patch"), category);
    setFilterInWords(QStringLiteral("Kategoria: %1").arg(category));
}

void CatalogueSheet::clearFilter()
{
    // Nothing to undo: no busy pointer and no filterChanged.
    if (!fdb_.addok.filtered())
        return;
    {
        // The busy pointer ends in this scope, before filterChanged, so listeners run with the
        // normal pointer.
        const widgets::BusyPointer busy;
        fdb_.addok.setFiltered(false);
    }
    setFilterInWords({});
}

void CatalogueSheet::setFilterInWords(const QString& words)
{
    filterInWords_ = words;
    emit filterChanged();
}

void CatalogueSheet::AdvToolBarButton12Click()
{
    // Cleared first, so each search starts from an empty field and not from the last phrase.
    szukdok_.Edit1()->clear();
    // Closed with Esc: no search.
    if (szukdok_.exec() != QDialog::Accepted)
        return;
    const QString phrase = szukdok_.Edit1()->text();
    {
        const widgets::BusyPointer busy;
        // Whether the phrase has Polish marks decides whether names match with or without marks;
        // see filterForgiving.
        filterForgiving(fdb_.addok, QStringLiteral("nazwa"), phrase);
    }
    setFilterInWords(QStringLiteral("Nazwa zawiera: %1").arg(phrase));
    // showSheet_ may be empty, as in a sheet built with {}. When it is set, it is asked to show
    // sheetNumber.
    if (showSheet_)
        showSheet_(sheetNumber);
    // The keys go on in the list, where Esc shows every document again.
    grid_->setFocus(Qt::OtherFocusReason);
    // An empty result keeps the filter in place; the message only informs, and Esc in the grid
    // clears it.
    if (fdb_.addok.recordCount() == 0)
        platform::MessageBox::inform(this, QStringLiteral("nie znalazłem żadnego dokumentu"));
}

void CatalogueSheet::AdvSmoothSlider1Click()
{
    // Any size other than largeText becomes largeText, so a font at 10, or at any third size, goes
    // to 13, and 13 goes to 10.
    setTextSize(tree_->font().pointSize() == largeText ? smallText : largeText);
}

void CatalogueSheet::AdvGlowButton2Click()
{
    tree_->collapseAll();
}

void CatalogueSheet::DBGrid2DblClick()
{
    retriever_.retrieveDocument(fdb_.addok);
}

bool CatalogueSheet::eventFilter(QObject* watched, QEvent* event)
{
    // On release rather than press, so the press has already updated the selection that
    // TreeView2Click reads.
    if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        guard([this] { TreeView2Click(); });
    // The event always passes on, so the tree still handles the click itself.
    return QWidget::eventFilter(watched, event);
}

}  // namespace werant::documents
