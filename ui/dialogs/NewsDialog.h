#pragma once

#include "net/services/NewsEntry.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

class QLabel;
class QListWidget;
class ProjectDescriptionPage;
class QPushButton;

// The articles of the news feed: their titles in a list beside the chosen article. The feed's
// words and markup come from outside: titles are escaped, the content goes through the safe
// view, and only web links open, in the browser.
class NewsDialog : public QDialog {
    Q_OBJECT

public:
    NewsDialog(const QList<NewsEntry::Ptr> &entries, QWidget *parent = nullptr);

public slots:
    void toggleArticleList();
    void selectedArticleChanged(const QString &newTitle);

private:
    void setupUi();

    // A later article of the same title takes the place of the earlier one.
    QHash<QString, NewsEntry::Ptr> m_entriesByTitle;
    bool m_articleListHidden = false;
    QListWidget *m_articleList = nullptr;
    QLabel *m_articleTitle = nullptr;
    ProjectDescriptionPage *m_articleContent = nullptr;
    QPushButton *m_toggleListButton = nullptr;
};
