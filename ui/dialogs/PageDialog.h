#pragma once

#include <QDialog>
#include <QList>

class BasePage;
class BasePageProvider;
class QListWidget;
class QStackedWidget;

// A modal dialog over the pages of a provider, opened on one of them. OK applies every page
// and closes only when all of them accepted.
class PageDialog : public QDialog {
    Q_OBJECT

public:
    PageDialog(BasePageProvider *provider, const QString &defaultPageId = {}, QWidget *parent = nullptr);

    QString currentPageId() const;

signals:
    void applied();

private:
    void applyAndAccept();

    QList<BasePage *> m_pages; // each also a widget of the stack, owned by it
    QListWidget *m_list = nullptr;
    QStackedWidget *m_stack = nullptr;
};
