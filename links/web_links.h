// The ribbon's web-link buttons: each loads its fixed address in the browser sheet and shows it.
#pragma once

#include <QObject>

#include <functional>

namespace werant::links {

class BrowserSheet;
enum class WebTarget;

class WebLinks : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebLinks)
public:
    static constexpr int browserSheet = 5;

    WebLinks(BrowserSheet& browser, std::function<void(int)> showSheet, QObject* parent = nullptr);

    void AdvGlowButton26Click();  // "Tłumacz"
    void AdvGlowButton27Click();  // "Mapy"
    void AdvGlowButton28Click();  // "Akty prawne"
    void AdvGlowButton38Click();  // "Wiadomości"
    void AdvGlowButton29Click();  // "E-Firma", "Potral budowlany", "E-firma ZR"
    void AdvGlowButton50Click();  // "Kody CPV,CPC"
    void AdvGlowButton54Click();  // "Licytacje elektroniczne"
    void AdvGlowButton53Click();  // "Aukcje elektroniczne"
    void AdvGlowButton52Click();  // "Europejskie zamówienia publiczne"
    void AdvGlowButton56Click();  // "Polskie zamówienia publiczne"

private:
    void open(WebTarget target);

    BrowserSheet& browser_;
    std::function<void(int)> showSheet_;
};

}  // namespace werant::links
