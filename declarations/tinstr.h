// The instructions window: what a firm needs to file tax declarations electronically, in three topics.
#pragma once

#include <QDialog>

class QPushButton;
class QTextBrowser;

namespace werant::documents {

class Tinstr : public QDialog {
    Q_OBJECT
public:
    explicit Tinstr(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(Tinstr)

    void AdvGlowButton3Click();  // desktop application
    void AdvGlowButton1Click();  // interactive forms
    void AdvGlowButton4Click();  // plug-in
    void AdvGlowButton2Click();  // "Ok"

    // Opens the window modally on the first topic, with only its button pressed, whatever was left on view.
    int showFirstTopic();

    // The window's parts, made when the window is first opened or one of them is first asked for.
    QPushButton* AdvGlowButton3() { return topic(0); }
    QPushButton* AdvGlowButton1() { return topic(1); }
    QPushButton* AdvGlowButton4() { return topic(2); }
    QTextBrowser* HTMLaplik() { return panel(0); }
    QTextBrowser* HTMlform() { return panel(1); }
    QTextBrowser* HTMLwtyczka() { return panel(2); }
    void setVisible(bool visible) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    QPushButton* topic(int index);
    QTextBrowser* panel(int index);
    void selectTopic(int topic);

    QPushButton* topics_[3] = {};
    QTextBrowser* panels_[3] = {};
};

}  // namespace werant::documents
