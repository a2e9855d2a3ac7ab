#include "ui/pages/modplatform/modrinth/ModpackListModel.h"

#include "core/BuildInfo.h"
#include "net/Request.h"
#include "ui/pages/BasePage.h"

#include <QDebug>

namespace Modrinth {

ModpackListModel::ModpackListModel(BasePage *ownerPage, QObject *parent)
    : PackListModel(QStringLiteral("ModrinthModpacks"), QStringLiteral("Modrinth"), parent), m_ownerPage(ownerPage)
{
}

QStringList ModpackListModel::sortKeys()
{
    return {QStringLiteral("relevance"), QStringLiteral("downloads"), QStringLiteral("follows"),
            QStringLiteral("newest"),    QStringLiteral("updated"),   QStringLiteral("relevance")};
}

bool ModpackListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_searchState == SearchState::MorePagesAvailable;
}

void ModpackListModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    if (m_nextSearchOffset == 0) {
        qWarning() << "fetchMore with 0 offset is wrong...";
        return;
    }
    performPaginatedSearch();
}

Task::Ptr ModpackListModel::activeSearchJob() const
{
    if (m_searchJob && m_searchJob->isRunning())
        return m_searchJob;
    return {};
}

void ModpackListModel::searchWithTerm(const QString &term, int sortIndex,
                                      std::shared_ptr<ModFilterWidget::Filter> filter, bool filterChanged)
{
    const QStringList keys = sortKeys();
    if (sortIndex < 0 || sortIndex >= keys.size())
        return;
    const QString &sort = keys.at(sortIndex);
    if (term == m_currentSearchTerm && term.isNull() == m_currentSearchTerm.isNull() && sort == m_currentSort &&
        !filterChanged)
        return;
    m_currentSearchTerm = term;
    m_currentSort = sort;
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

void ModpackListModel::resetRows()
{
    clearPacks();
    m_nextSearchOffset = 0;
    m_searchState = SearchState::Idle;
}

void ModpackListModel::performPaginatedSearch()
{
    if (m_searchJob && m_searchJob->isRunning())
        return;
    if (!m_plainTextOnly && m_currentSearchTerm.startsWith(QLatin1Char('#'))) {
        const QString id = m_currentSearchTerm.mid(1).trimmed();
        // What cannot be a Modrinth id names no project: it is searched as text.
        if (!id.isEmpty() && ModrinthAPI::isPlainId(id)) {
            startLookup(id);
            return;
        }
    }
    startPageSearch();
}

void ModpackListModel::startLookup(const QString &projectId)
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
        // No such project: the term is searched as text instead.
        if (status == 404)
            m_searchState = SearchState::RestartPending;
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

void ModpackListModel::startPageSearch()
{
    ResourceAPI::SearchArgs args;
    args.type = ModPlatform::ResourceType::Modpack;
    args.offset = m_nextSearchOffset;
    args.search = m_currentSearchTerm;
    args.sorting = ResourceAPI::SortOrder{0, m_currentSort, {}};
    if (m_filter) {
        args.loaders = m_filter->loaders;
        args.versions = m_filter->versions;
        args.categoryIds = m_filter->categoryIds;
        args.openSource = m_filter->openSource;
        args.excludedDisclosures = m_filter->disclosures;
    }
    const quint64 serial = ++m_searchSerial;
    ResourceAPI::ResultHandlers<QList<ModPlatform::IndexedPack::Ptr>> handlers;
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

void ModpackListModel::searchRequestFinished(QList<ModPlatform::IndexedPack::Ptr> &newList)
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

void ModpackListModel::searchRequestForOneSucceeded(const ModPlatform::IndexedPack::Ptr &pack)
{
    m_searchJob.reset();
    appendPacks({pack});
}

// networkErrorCode: the HTTP status; -1 for none (no reply), 0 for an abort, which says nothing.
void ModpackListModel::searchRequestFailed(const QString &reason, int networkErrorCode)
{
    qDebug().noquote() << "Modrinth modpack search failed:" << reason << networkErrorCode;
    if (networkErrorCode == -1)
        emit searchFailedMessage(tr("A network error occurred. Could not load modpacks."));
    else if (networkErrorCode == 409)
        emit searchFailedMessage(QStringLiteral("%1 %2").arg(
            m_ownerPage ? m_ownerPage->displayName() : QStringLiteral("Modrinth"),
            tr("API version too old!\nPlease update %1!").arg(BuildInfo::current().displayName)));
    else if (networkErrorCode != 0)
        // Any other reply the list cannot use: the user learns why the list stays short.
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

} // namespace Modrinth
