#pragma once

#include <QObject>
#include <QString>

#include <memory>

// One article of the news feed.
class NewsEntry : public QObject {
    Q_OBJECT

public:
    using Ptr = std::shared_ptr<NewsEntry>;

    NewsEntry();

    QString title;
    QString content; // HTML from outside: shown only through a safe view
    QString link;    // the address of the article: an http(s) address, or empty
};
