/*
 * Shows a provider's pages one at a time, each in its own scroll area within a stack, next to a
 * filtered list of their names. Selection follows one path: selectPage() and refreshContainer()
 * set the list's current row, the selection model reports it to currentChanged(), and that maps
 * the proxy row to a model row for showPage(), which closes the old page and opens the new one.
 * m_currentPage and each page's isOpened flag are the state these steps share.
 */
#include "ui/pages/PageContainer.h"

#include "core/BuildInfo.h"
#include "ui/DesktopShell.h"
#include "ui/pages/BasePage.h"
#include "ui/pages/BasePageProvider.h"
#include "ui/pages/PageEntryFilterModel.h"
#include "ui/pages/PageModel.h"
#include "ui/pages/PageView.h"
#include "ui/pages/PageViewDelegate.h"
#include "ui/widgets/PageScrollArea.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QStackedLayout>
#include <QStyle>

PageContainer::PageContainer(BasePageProvider *provider, const QString &defaultPageId, QWidget *parent)
    : QWidget(parent), m_helpUrlTemplate(BuildInfo::current().helpUrl)
{
    m_proxyModel = new PageEntryFilterModel(this);
    m_model = new PageModel(this);
    createUi();
    m_pageList->setProperty("_kde_side_panel_view", true);

    addPages(provider->getPages());
    m_proxyModel->setSourceModel(m_model);
    m_proxyModel->setFilterCaseSensitivity(Qt::CaseInsensitive);

    m_pageList->setIconSize(QSize(24, 24));
    m_pageList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pageList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pageList->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // The view gets its selection model for this data here, so the connection below has to come
    // afterwards.
    m_pageList->setModel(m_proxyModel);
    connect(m_pageList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &PageContainer::currentChanged);
    m_pageStack->setStackingMode(QStackedLayout::StackOne);
    m_pageList->setFocus();

    // Comes last because setting the current row shows the first page through the connection made
    // above.
    selectPage(defaultPageId);
}

PageContainer::~PageContainer()
{
    // The models go before the pages; what the list reports on the way must not reach pages
    // that are being destroyed.
    if (QItemSelectionModel *selection = m_pageList->selectionModel())
        disconnect(selection, nullptr, this, nullptr);
    // The pages still exist here, since child widgets are deleted after this body. If
    // prepareToClose() has already closed the page, isOpened is false and this does nothing.
    closePage(m_currentPage);
}

void PageContainer::createUi()
{
    m_pageStack = new QStackedLayout;
    m_pageStack->setContentsMargins(0, 0, 0, 0);
    m_pageStack->setStackingMode(QStackedLayout::StackOne);
    // A blank widget takes index 0, which showPage() raises when there is no page to show. The
    // first provider page therefore has stackIndex 1 but listIndex 0.
    m_pageStack->addWidget(new QWidget(this));

    m_pageList = new PageView(this);
    m_pageList->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    m_pageList->setItemDelegate(new PageViewDelegate(m_pageList));
    m_pageList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_header = new QLabel(this);
    QFont headerFont = m_header->font();
    headerFont.setBold(true);
    // A font sized in pixels reports a point size of -1; adding 2 would make a header of 1 point.
    // A 10 point font becomes 12.
    if (headerFont.pointSize() > 0)
        headerFont.setPointSize(headerFont.pointSize() + 2);
    m_header->setFont(headerFont);

    auto *headerRow = new QHBoxLayout;
    const int leftMargin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    headerRow->addSpacerItem(new QSpacerItem(leftMargin, 0, QSizePolicy::Fixed, QSizePolicy::Ignored));
    headerRow->addWidget(m_header);
    headerRow->setContentsMargins(0, 6, 0, 0);

    m_layout = new QGridLayout(this);
    // Column 0 holds the list over all three rows; column 1 holds the header, the page stack and,
    // in row 2, the buttons a host may add.
    m_layout->addLayout(headerRow, 0, 1, 1, 1);
    m_layout->addWidget(m_pageList, 0, 0, 3, 1);
    m_layout->addLayout(m_pageStack, 1, 1, 1, 1);
    m_layout->setColumnStretch(1, 4);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

const QScrollArea *PageContainer::selectedPageArea() const
{
    // The stack holds the scroll areas, not the pages themselves, so stackIndex leads straight to
    // the area.
    return m_currentPage ? qobject_cast<const QScrollArea *>(m_pageStack->widget(m_currentPage->stackIndex)) : nullptr;
}

void PageContainer::addPages(const QList<BasePage *> &pages)
{
    int listIndex = 0;
    for (BasePage *page : pages) {
        // BasePage does not derive from QWidget, so the widget side of the object can only be
        // found at run time.
        auto *widget = dynamic_cast<QWidget *>(page);
        Q_ASSERT(widget); // every page class is a widget
        // Each page scrolls inside its own area: a page of many rows, or one made wide by a long
        // message, would otherwise make every window showing the pages at least as large as it,
        // taller or wider than a small screen.
        auto *area = new PageScrollArea(this);
        area->setObjectName(QStringLiteral("pageScrollArea"));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        // The area takes ownership of the page, and the area belongs to this container, so the
        // pages go with it. setWidget() also turns on the widget's background filling, which is
        // why that is switched off after this call and not before.
        area->setWidget(widget);
        // Drawn on what the page was drawn on before: the area adds no background of its own.
        widget->setAutoFillBackground(false);
        area->viewport()->setAutoFillBackground(false);
        page->stackIndex = m_pageStack->addWidget(area);
        page->listIndex = listIndex++;
        page->setParentContainer(this);
        // The id check keeps a page that is not shown from changing the header. The extra text
        // replaces any earlier one and is not stored: "Name" with " (3)" shows "Name (3)" until
        // the header is next set.
        page->updateExtraInfo = [this](const QString &pageId, const QString &extraInfo) {
            if (m_currentPage && m_currentPage->id() == pageId)
                m_header->setText(m_currentPage->displayName() + extraInfo);
        };
    }
    m_model->setPages(pages);
}

void PageContainer::setParentContainer(BasePageContainer *container)
{
    m_parentContainer = container;
}

bool PageContainer::selectPage(const QString &pageId)
{
    if (BasePage *page = m_model->findPageById(pageId)) {
        // A page the filter hides has no proxy row, so the index is invalid and the code falls
        // through to the first listed row.
        const QModelIndex row =
            m_proxyModel->mapFromSource(m_model->index(int(m_model->pages().indexOf(page))));
        if (row.isValid()) {
            selectRow(row.row());
            return true;
        }
    }
    if (m_proxyModel->rowCount() == 0)
        return false;
    selectRow(0);
    return true;
}

BasePage *PageContainer::getPage(const QString &pageId)
{
    return m_model->findPageById(pageId);
}

void PageContainer::refreshContainer()
{
    // Filtering again can move the list's current row and so switch pages through
    // currentChanged(). m_currentPage is therefore read after this call.
    m_proxyModel->invalidate();
    if (m_currentPage && m_currentPage->shouldDisplay())
        return;
    if (m_proxyModel->rowCount() > 0)
        selectRow(0);
}

bool PageContainer::requestClose()
{
    return m_parentContainer ? m_parentContainer->requestClose() : false;
}

bool PageContainer::applyPages()
{
    // Nothing is rolled back: if the third of five pages refuses, the first two have already
    // applied and the last two are not asked.
    for (BasePage *page : m_model->pages()) {
        if (!page->apply())
            return false;
    }
    return true;
}

bool PageContainer::prepareToClose()
{
    if (!applyPages())
        return false;
    // m_currentPage stays set with its isOpened flag cleared, so selectedPage() still answers.
    closePage(m_currentPage);
    return true;
}

void PageContainer::markSidePanel(bool isSidePanel)
{
    m_pageList->setProperty("_kde_side_panel_view", isSidePanel);
}

void PageContainer::useCompactLayout()
{
    // The hidden list still holds the current row, so selectPage() goes on working.
    m_pageList->hide();
    m_header->hide();
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setHorizontalSpacing(0);
    m_layout->setVerticalSpacing(0);
}

void PageContainer::addButtons(QWidget *buttons)
{
    // Row 2 lies below the page stack, and starting at column 1 keeps the buttons clear of the
    // list.
    m_layout->addWidget(buttons, 2, 1, 1, 2);
}

void PageContainer::addButtons(QLayout *buttons)
{
    m_layout->addLayout(buttons, 2, 1, 1, 2);
}

QUrl PageContainer::helpUrl() const
{
    if (!m_currentPage || m_helpUrlTemplate.isEmpty())
        return {};
    const QString helpPage = m_currentPage->helpPage();
    if (helpPage.isEmpty())
        return {};
    return QUrl(m_helpUrlTemplate.arg(helpPage));
}

void PageContainer::help()
{
    const QUrl url = helpUrl();
    if (!url.isEmpty())
        DesktopShell::openWebUrl(url);
}

void PageContainer::currentChanged(const QModelIndex &current)
{
    // Proxy rows skip hidden pages, so they must be mapped before they index pages(). An invalid
    // index becomes -1, which shows nothing.
    const int row = current.isValid() ? m_proxyModel->mapToSource(current).row() : -1;
    BasePage *selected = row >= 0 ? m_model->pages().at(row) : nullptr;
    // The list may report the shown page again when rows around it come and go.
    if (selected && selected == m_currentPage && selected->isOpened)
        return;
    // Sent before the switch, so selectedPage() still returns the old page while listeners run.
    emit selectedPageChanged(m_currentPage, selected);
    showPage(row);
}

void PageContainer::showPage(int row)
{
    // Takes a row of the page model, not of the list, and leaves the list's current row alone. The
    // old page closes while it is still m_currentPage.
    closePage(m_currentPage);
    if (row < 0 || row >= m_model->rowCount()) {
        m_currentPage = nullptr;
        m_pageStack->setCurrentIndex(0);
        m_header->clear();
        return;
    }
    m_currentPage = m_model->pages().at(row);
    // The stack and header are switched before the page opens, so opened() runs on the page
    // already raised and can add its extra text to the header.
    m_pageStack->setCurrentIndex(m_currentPage->stackIndex);
    m_header->setText(m_currentPage->displayName());
    openPage(m_currentPage);
}

void PageContainer::selectRow(int proxyRow)
{
    // Showing the page is left to the change signal; choosing the row that is already current
    // sends none.
    m_pageList->setCurrentIndex(m_proxyModel->index(proxyRow, 0));
}

void PageContainer::openPage(BasePage *page)
{
    if (!page || page->isOpened)
        return;
    // Set before the hook runs, so a nested call from opened() stops at the check above.
    // closePage() clears the flag first for the same reason.
    page->isOpened = true;
    page->opened();
}

void PageContainer::closePage(BasePage *page)
{
    if (!page || !page->isOpened)
        return;
    page->isOpened = false;
    page->closed();
}

void PageContainer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The header is reset before the pages retranslate, so extra text a page sends from
        // retranslate() is not overwritten here.
        if (m_currentPage)
            m_header->setText(m_currentPage->displayName());
        for (BasePage *page : m_model->pages())
            page->retranslate();
    }
    QWidget::changeEvent(event);
}
