/*
 * Ties a version table, a search box and a progress bar to one version list. attachVersionList()
 * puts the list into the proxy and either loads it through reloadList() or, when it is ready,
 * selects a row at once. A load ends in onTaskSucceeded() or onTaskFailed(), and both go through
 * afterLoad(), which sets the empty message, makes the first selection and drops the task. That
 * first selection happens once: the preferred version if the table has it, else the recommended
 * one. reloadList() needs a list attached before.
 */
#include "ui/widgets/versions/VersionSelectWidget.h"

#include "meta/BaseVersionList.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/widgets/versions/VersionListView.h"
#include "ui/widgets/versions/VersionProxyModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

VersionSelectWidget::VersionSelectWidget(QWidget *parent)
    : QWidget(parent), m_proxyModel(new VersionProxyModel(this)), m_layout(new QVBoxLayout(this)),
      m_listView(new VersionListView(this)), m_search(new QLineEdit(this)), m_progressBar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("VersionSelectWidget"));
    m_layout->setObjectName(QStringLiteral("verticalLayout"));
    m_layout->setContentsMargins(0, 0, 0, 0);

    m_listView->setObjectName(QStringLiteral("listView"));
    m_listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listView->setAlternatingRowColors(true);
    m_listView->setRootIsDecorated(false);
    m_listView->setItemsExpandable(false);
    m_listView->setWordWrap(true);
    m_listView->header()->setCascadingSectionResizes(true);
    m_listView->header()->setStretchLastSection(false);
    m_listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The selection model connected below exists only from here on. The view keeps this proxy for
    // good; a new list is swapped in beneath it, so the connection stays.
    m_listView->setModel(m_proxyModel);
    m_layout->addWidget(m_listView);

    m_search->setPlaceholderText(tr("Search"));
    m_search->setClearButtonEnabled(true);
    // Lets eventFilter() see the arrow keys before the line edit does.
    m_search->installEventFilter(this);
    m_layout->addWidget(m_search);

    m_progressBar->setObjectName(QStringLiteral("sneakyProgressBar"));
    m_progressBar->setFormat(QStringLiteral("%p%"));
    m_progressBar->hide();
    m_layout->addWidget(m_progressBar);

    connect(m_search, &QLineEdit::textEdited, this, &VersionSelectWidget::searchEdited);
    connect(m_listView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &VersionSelectWidget::currentRowChanged);
}

VersionSelectWidget::~VersionSelectWidget()
{
    // The list may hand its load to this widget alone: it finishes on its own (the list is kept
    // for the next look) instead of going while it runs.
    Task::holdUntilFinished(m_loadTask);
    // Comes after the hold, since it gives up m_loadTask.
    releaseLoadTask();
}

void VersionSelectWidget::attachVersionList(BaseVersionList *list, bool forceLoad)
{
    m_versionList = list;
    m_proxyModel->setSourceModel(list);
    // The columns exist only after the proxy has its list. The general mode goes first, because it
    // would overwrite the stretch of the one column.
    m_listView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_listView->header()->setSectionResizeMode(m_resizeColumn, QHeaderView::Stretch);
    if (!list->isReady() || forceLoad) {
        reloadList(false);
        return;
    }
    if (m_proxyModel->rowCount() == 0)
        m_listView->setEmptyMode(VersionListView::EmptyMode::EmptyText);
    // selectRow() sets the flag, so the second test passes only if the preferred version was not
    // set or not found.
    if (!m_initialSelectionDone) {
        selectPreferredVersion();
        if (!m_initialSelectionDone)
            selectRecommendedVersion();
    }
}

void VersionSelectWidget::reloadList(bool force)
{
    Task::Ptr task = m_versionList->createLoadTask(force);
    // A list hands back its running load to every asker: handlers already on it stay the only ones.
    if (task != m_loadTask) {
        releaseLoadTask();
        m_loadTask = task;
        connect(task.get(), &Task::succeeded, this, &VersionSelectWidget::onTaskSucceeded);
        connect(task.get(), &Task::failed, this, &VersionSelectWidget::onTaskFailed);
        connect(task.get(), &Task::progress, this, &VersionSelectWidget::changeProgress);
    }
    // A load that is already running is only listened to. The local pointer keeps the task alive
    // when a handler releases m_loadTask within start().
    if (!task->isRunning())
        task->start();
    // A task can end within start(); the bar shows only while a load is still under way.
    m_progressBar->setVisible(bool(m_loadTask));
}

void VersionSelectWidget::releaseLoadTask()
{
    // The task may be shared and outlive this call; once disconnected, its later signals no longer
    // reach this widget.
    if (m_loadTask)
        disconnect(m_loadTask.get(), nullptr, this, nullptr);
    m_loadTask.reset();
}

void VersionSelectWidget::onTaskSucceeded()
{
    afterLoad(VersionListView::EmptyMode::EmptyText);
}

void VersionSelectWidget::onTaskFailed(const QString &reason)
{
    QMessageBox *box = SelectableMessageBox::create(this, tr("Error"), tr("List update failed:\n%1").arg(reason),
                                                    QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the steps below run while the box is still shown.
    box->open();
    m_listView->setLoadFailure(tr("List update failed:\n%1").arg(reason));
    // An empty table after a failed load says why it is empty.
    afterLoad(VersionListView::EmptyMode::ErrorText);
    // Emitted last, when the task has been released, so a receiver may call reloadList() again.
    emit loadFailed();
}

void VersionSelectWidget::afterLoad(VersionListView::EmptyMode emptyMode)
{
    if (m_proxyModel->rowCount() == 0)
        m_listView->setEmptyMode(emptyMode);
    m_progressBar->hide();
    if (!m_initialSelectionDone) {
        selectPreferredVersion();
        if (!m_initialSelectionDone)
            selectRecommendedVersion();
    }
    releaseLoadTask();
}

void VersionSelectWidget::changeProgress(qint64 current, qint64 total)
{
    // Maximum first: a value of 150 out of 200 would be ignored by a bar still ending at 100.
    m_progressBar->setMaximum(int(total));
    m_progressBar->setValue(int(current));
}

void VersionSelectWidget::currentRowChanged(const QModelIndex &current, const QModelIndex &)
{
    // An invalid index, when no row is current, gives an empty QVariant and thus a
    // default-constructed pointer.
    emit selectedVersionChanged(m_proxyModel->data(current, BaseVersionList::BaseVersionRole).value<BaseVersion::Ptr>());
}

void VersionSelectWidget::setPreferredVersion(const QString &version)
{
    // Selects nothing itself; the value is used at the next attach or finished load, as long as no
    // first selection was made. The same text marks the row as installed.
    m_preferredVersion = version;
    m_proxyModel->setCurrentVersion(version);
}

void VersionSelectWidget::selectPreferredVersion()
{
    if (m_preferredVersion.isEmpty())
        return;
    const QModelIndex index = m_proxyModel->indexOfVersion(m_preferredVersion);
    if (index.isValid())
        selectRow(index);
}

void VersionSelectWidget::selectRecommendedVersion()
{
    const QModelIndex index = m_proxyModel->recommendedIndex();
    if (index.isValid())
        selectRow(index);
}

void VersionSelectWidget::selectRow(const QModelIndex &index)
{
    m_initialSelectionDone = true;
    m_listView->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::Select | QItemSelectionModel::Current | QItemSelectionModel::Rows);
    m_listView->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

BaseVersion::Ptr VersionSelectWidget::currentVersion() const
{
    return m_proxyModel->data(m_listView->currentIndex(), BaseVersionList::BaseVersionRole).value<BaseVersion::Ptr>();
}

void VersionSelectWidget::setEmptyText(const QString &text)
{
    m_listView->setEmptyText(text);
}

void VersionSelectWidget::setLoadErrorText(const QString &text)
{
    m_listView->setLoadErrorText(text);
}

void VersionSelectWidget::setResizeColumn(int column)
{
    // The old column is put back before the new one is stretched; with the same column twice the
    // stretch still comes last.
    m_listView->header()->setSectionResizeMode(m_resizeColumn, QHeaderView::ResizeToContents);
    m_resizeColumn = column;
    m_listView->header()->setSectionResizeMode(m_resizeColumn, QHeaderView::Stretch);
}

void VersionSelectWidget::filterByEquality(const QString &text)
{
    // Shares its role with filterByValueOrEmpty(), so whichever is called later replaces the
    // other.
    m_proxyModel->setRoleFilter(BaseVersionList::ParentGameVersionRole, Filters::equals(text));
}

void VersionSelectWidget::filterByValueOrEmpty(const QString &text)
{
    m_proxyModel->setRoleFilter(BaseVersionList::ParentGameVersionRole, Filters::equalsOrEmpty(text));
}

void VersionSelectWidget::applyFilter(int role, Filters::Filter filter)
{
    m_proxyModel->setRoleFilter(role, std::move(filter));
}

void VersionSelectWidget::searchEdited(const QString &text)
{
    m_proxyModel->setSearch(text);
    // Clearing the search keeps the selected version and brings it back into view; typing jumps to
    // the first remaining row.
    if (text.isEmpty() && m_listView->selectionModel()->hasSelection()) {
        m_listView->scrollTo(m_listView->currentIndex(), QAbstractItemView::PositionAtCenter);
        return;
    }
    m_listView->selectionModel()->setCurrentIndex(m_proxyModel->index(0, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_listView->scrollToTop();
}

bool VersionSelectWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_search || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return QWidget::eventFilter(watched, event);
    // With no current row, row() is -1: Down leads to row 0, Up to -2, which the range check
    // rejects.
    const int row = m_listView->currentIndex().row() + (key == Qt::Key_Up ? -1 : 1);
    if (row < 0 || row >= m_proxyModel->rowCount())
        return QWidget::eventFilter(watched, event);
    m_listView->selectionModel()->setCurrentIndex(m_proxyModel->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Consuming the key leaves the focus and cursor in the search box.
    return true;
}
