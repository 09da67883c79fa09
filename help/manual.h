// The user's manual: its pages, written in HTML by us and built into the program's resources
// (":/manual/<name>.html", with the program's pictures under ":/manual/screenshots/"), and the search
// through their text.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace werant::help {

struct ManualPage {
    QString name;   // the file's name without ".html"
    QString title;  // as the page's heading and the table of contents give it
};

class Manual {
public:
    // Every page, in the order of the table of contents; the first is the introduction.
    static QList<ManualPage> pages();
    static std::optional<ManualPage> page(const QString& name);
    // Where the page `name` lies in the resources.
    static QUrl address(const QString& name);
    // The page's HTML; empty when there is no such page.
    static QString html(const QString& name);
    // What a reader sees of the page: its text without markup.
    static QString text(const QString& name);

    // The pages whose text holds every word of `phrase`, in the order of the table of contents. Case and
    // Polish letters' marks count for nothing ("zrodlo" finds "Źródło"); a word matches the beginning
    // of a word of the page or a whole one ("samoch" finds "samochody"). An empty phrase finds nothing.
    static QList<ManualPage> search(const QString& phrase);
    // `text` in the form the search compares: lower case, without the marks of Polish letters.
    static QString folded(const QString& text);
};

}  // namespace werant::help
