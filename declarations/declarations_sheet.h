// The declarations sheet: the catalogue of tax declaration forms, narrowed to one kind at a time.
#pragma once

#include <QIcon>
#include <QWidget>

#include <functional>

namespace werant::data {
class Tfdb;
}

namespace werant::widgets {
class DbGrid;
}

namespace werant::documents {

class Retriever;
class Tinstr;

class DeclarationsSheet : public QWidget {
    Q_OBJECT
public:
    DeclarationsSheet(data::Tfdb& fdb, Retriever& retriever, Tinstr& instr, std::function<void(int)> showSheet,
                      QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(DeclarationsSheet)

    // Text size of the list in points; it does not follow the documents sheet's switch.
    void setTextSize(int points);

    void AdvToolBarButton10Click();  // CIT
    void AdvToolBarButton9Click();   // PIT
    void AdvToolBarButton8Click();   // UPL
    void AdvToolBarButton7Click();   // UPO
    void AdvToolBarButton6Click();   // VAT
    void AdvToolBarButton5Click();   // INNE
    void AdvToolBarButton13Click();  // "Pomoc"
    void DBGrid4DblClick();

    widgets::DbGrid* DBGrid4() const { return grid_; }
    // Which declarations the list shows, as a heading names them: "rodzaj PIT".
    QString filterInWords() const { return filterInWords_; }

    // The picture of a kind button: the kind's letters, since the buttons carry no caption.
    static QIcon kindIcon(const QString& kind);

    // The sheet's number in the main window's page area.
    static constexpr int sheetNumber = 4;

private:
    // Narrows the list to the forms of one kind, a fixed word of the program ("CIT").
    void showKind(const QString& kind);

    data::Tfdb& fdb_;
    Retriever& retriever_;
    Tinstr& instr_;
    std::function<void(int)> showSheet_;
    widgets::DbGrid* grid_;
    QString filterInWords_ = QStringLiteral("wszystkie");
};

}  // namespace werant::documents
