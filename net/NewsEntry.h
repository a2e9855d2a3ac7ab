#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QDomElement;

// One article of the news feed.
class NewsEntry : public QObject {
    Q_OBJECT

public:
    using Ptr = std::shared_ptr<NewsEntry>;

    NewsEntry();

    // Fills the entry from an Atom "entry" element. A missing title, content or id leaves
    // its default; no element is refused, so the answer is always true.
    static bool readAtomEntry(const QDomElement &element, NewsEntry *entry, QString *errorMsg);

    QString title;
    QString content; // HTML
    QString link;    // the address of the article: an http(s) address, or empty
};
