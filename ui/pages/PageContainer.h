#pragma once

#include "ui/pages/BasePageContainer.h"

#include <QModelIndex>
#include <QUrl>
#include <QWidget>

class BasePageProvider;
class PageEntryFilterModel;
class PageModel;
class PageView;
class QGridLayout;
class QLabel;
class QLayout;
class QScrollArea;
class QStackedLayout;

// The standard widget showing the pages of one provider: a side list of page names, a bold
// header with the shown page's name, and a stack with one widget per page. At most one page is
// open at a time; every change of the list's current row closes the old page before the new
// one opens. Hosts put their buttons under the page area (addButtons).
class PageContainer : public QWidget, public BasePageContainer {
    Q_OBJECT

public:
    // Adopts the provider's pages and shows the default page, or the first listed one when that
    // is absent or not listed. The provider may go once this returns.
    PageContainer(BasePageProvider *provider, const QString &defaultPageId = {}, QWidget *parent = nullptr);
    ~PageContainer() override;

    // Where requestClose() is forwarded; null (the default) refuses every request.
    virtual void setParentContainer(BasePageContainer *container);

    bool selectPage(const QString &pageId) override;
    BasePage *selectedPage() const override { return m_currentPage; }
    // The area the shown page scrolls in, which its window measures to show the page whole; null
    // when no page is shown.
    const QScrollArea *selectedPageArea() const;
    BasePage *getPage(const QString &pageId) override;
    void refreshContainer() override;
    bool requestClose() override;

    // Asks every page, listed or not, in list order to apply; stops at the first refusal.
    bool applyPages();
    // Applies the pages and then closes the shown page; false leaves everything open.
    bool prepareToClose();
    void markSidePanel(bool isSidePanel);
    // Hides the list and the header: a single page embedded in another window.
    void useCompactLayout();
    // Places the host's buttons under the page area.
    void addButtons(QWidget *buttons);
    void addButtons(QLayout *buttons);

    // The help address of the shown page; empty when it has none or the build has no help site.
    QUrl helpUrl() const;
    // "%1" stands for the help page id; the build's help address unless set.
    void setHelpUrlTemplate(const QString &urlTemplate) { m_helpUrlTemplate = urlTemplate; }

signals:
    // Before the newly selected page is shown; selected is null when nothing is selected.
    void selectedPageChanged(BasePage *previous, BasePage *selected);

public slots:
    void help();
    void currentChanged(const QModelIndex &current);
    // Shows the page of a row of the page model; -1 shows nothing.
    void showPage(int row);

protected:
    void changeEvent(QEvent *event) override;

private:
    void createUi();
    void addPages(const QList<BasePage *> &pages);
    void selectRow(int proxyRow);
    // Both keep the page's opened and closed hooks in strict alternation.
    void openPage(BasePage *page);
    void closePage(BasePage *page);

    BasePageContainer *m_parentContainer = nullptr; // not owned
    BasePage *m_currentPage = nullptr;              // not owned
    PageEntryFilterModel *m_proxyModel = nullptr;   // child
    PageModel *m_model = nullptr;                   // child
    QStackedLayout *m_pageStack = nullptr;
    PageView *m_pageList = nullptr;
    QLabel *m_header = nullptr;
    QGridLayout *m_layout = nullptr;
    QString m_helpUrlTemplate;
};
