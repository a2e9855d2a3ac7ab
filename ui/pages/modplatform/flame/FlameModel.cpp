#include "ui/pages/modplatform/flame/FlameModel.h"

#include <QDebug>
#include <QRegularExpression>

namespace Flame {

ListModel::ListModel(QObject *parent)
    : PackListModel(QStringLiteral("FlamePacks"), QStringLiteral("Flame"), parent)
{
}

bool ListModel::canFetchMore(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return m_searchState == SearchState::MorePagesAvailable;
}

void ListModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    if (m_nextSearchOffset == 0) {
        qWarning() << "fetchMore with 0 offset is wrong...";
        return;
    }
    performPaginatedSearch();
}

Task::Ptr ListModel::activeSearchJob() const
{
    if (m_searchJob && m_searchJob->isRunning())
        return m_searchJob;
    return {};
}

void ListModel::searchWithTerm(const QString &term, int sortIndex,
                               std::shared_ptr<ModFilterWidget::Filter> filter, bool filterChanged)
{
    if (term == m_currentSearchTerm && term.isNull() == m_currentSearchTerm.isNull() &&
        sortIndex == m_currentSort && !filterChanged)
        return;
    m_currentSearchTerm = term;
    m_currentSort = sortIndex;
    m_filter = std::move(filter);
    if (m_searchJob && m_searchJob->isRunning()) {
        // The aborted job's end starts the new search; set first, as the abort may end it at once.
        m_searchState = SearchState::RestartPending;
        m_searchJob->abort();
        return;
    }
    resetRows();
    m_plainTextOnly = false;
    performPaginatedSearch();
}

void ListModel::resetRows()
{
    clearPacks();
    m_nextSearchOffset = 0;
    m_searchState = SearchState::Idle;
}

void ListModel::performPaginatedSearch()
{
    // One page at a time: a second request for the same offset would append its page twice.
    if (m_searchJob && m_searchJob->isRunning())
        return;
    static const QRegularExpression projectId(QStringLiteral("^#[0-9]+$"));
    if (!m_plainTextOnly && m_searchState != SearchState::RestartPending &&
        projectId.match(m_currentSearchTerm).hasMatch()) {
        startLookup(m_currentSearchTerm.mid(1));
        return;
    }
    startPageSearch();
}

void ListModel::startLookup(const QString &projectId)
{
    const quint64 serial = ++m_searchSerial;
    auto [job, pack] = m_api.projectInfoTask(projectId, true, false);
    NetJob *running = job.get();
    connect(running, &Task::succeeded, this, [this, serial, pack = pack] {
        if (serial != m_searchSerial)
            return;
        if (!pack) {
            searchRequestFailed(tr("No project was read"), -1);
            return;
        }
        searchRequestForOneSucceeded(std::make_shared<ModPlatform::IndexedPack>(*pack));
    });
    connect(running, &Task::failed, this, [this, serial, running](const QString &reason) {
        if (serial != m_searchSerial)
            return;
        const auto failed = running->failedRequests();
        const int status = failed.isEmpty() ? -1 : failed.first()->httpStatus();
        // No such project: the term is searched as text instead, quietly.
        if (status == 404) {
            m_searchState = SearchState::RestartPending;
            searchRequestFailed(reason, 0);
            return;
        }
        searchRequestFailed(reason, status == 0 ? -1 : status);
    });
    connect(running, &Task::aborted, this, [this, serial] {
        if (serial != m_searchSerial)
            return;
        qCritical() << "Search task aborted by an unknown reason!";
        searchRequestFailed(QStringLiteral("Aborted"), 0);
    });
    m_searchJob = job;
    job->start();
}

void ListModel::startPageSearch()
{
    ResourceAPI::SearchArgs args;
    args.type = ModPlatform::ResourceType::Modpack;
    args.offset = m_nextSearchOffset;
    args.search = m_currentSearchTerm;
    args.sorting = ResourceAPI::SortOrder{unsigned(m_currentSort + 1), QString(), {}};
    if (m_filter) {
        args.loaders = m_filter->loaders;
        args.versions = m_filter->versions;
        args.categoryIds = m_filter->categoryIds;
        args.openSource = m_filter->openSource;
    }
    const quint64 serial = ++m_searchSerial;
    ResourceAPI::ResultHandlers<QList<ModPlatform::IndexedPack::Ptr>> handlers;
    // A reply of a job replaced since is dropped: its page is not the one the list waits for.
    handlers.onSucceed = [this, serial](QList<ModPlatform::IndexedPack::Ptr> &packs) {
        if (serial == m_searchSerial)
            searchRequestFinished(packs);
    };
    handlers.onFail = [this, serial](const QString &reason, int status) {
        if (serial == m_searchSerial)
            searchRequestFailed(reason, status);
    };
    handlers.onAbort = [this, serial] {
        if (serial != m_searchSerial)
            return;
        qCritical() << "Search task aborted by an unknown reason!";
        searchRequestFailed(QStringLiteral("Aborted"), 0);
    };
    // A refused search has already failed through its handler; there is no job then.
    m_searchJob = m_api.searchTask(args, handlers);
    if (m_searchJob)
        m_searchJob->start();
}

void ListModel::searchRequestFinished(QList<ModPlatform::IndexedPack::Ptr> &newList)
{
    m_searchJob.reset();
    if (newList.size() < pageSize) {
        m_searchState = SearchState::Complete;
    } else {
        m_nextSearchOffset += pageSize;
        m_searchState = SearchState::MorePagesAvailable;
    }
    appendPacks(newList);
}

void ListModel::searchRequestForOneSucceeded(const ModPlatform::IndexedPack::Ptr &pack)
{
    m_searchJob.reset();
    appendPacks({pack});
}

// networkErrorCode: the HTTP status; -1 for none (no reply), 0 for an end that says nothing to
// the user (an abort, a lookup that found no project).
void ListModel::searchRequestFailed(const QString &reason, int networkErrorCode)
{
    qDebug().noquote() << "CurseForge modpack search failed:" << reason << networkErrorCode;
    if (networkErrorCode == -1)
        emit searchFailedMessage(tr("A network error occurred. Could not load modpacks."));
    else if (networkErrorCode != 0)
        // A reply the list cannot use: the user learns why the list stays short.
        emit searchFailedMessage(tr("Could not load modpacks: %1").arg(reason));
    m_searchJob.reset();
    if (m_searchState == SearchState::RestartPending) {
        // Once only: should this search fail as well, it ends there instead of starting over.
        resetRows();
        m_plainTextOnly = true;
        performPaginatedSearch();
        return;
    }
    m_searchState = SearchState::Complete;
}

} // namespace Flame
