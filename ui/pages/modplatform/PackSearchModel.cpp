/*
 * Fills the pack list from a platform's search, page by page, or with a single project when the
 * term names one by its id. A new search clears the rows and asks for the first page; the view
 * then pulls further pages through canFetchMore and fetchMore. Each job gets a fresh serial, and
 * its handlers act only while that serial is current. The search state decides what follows a
 * job's end: more pages, nothing, or a restart, which searchFailed carries out.
 */
#include "ui/pages/modplatform/PackSearchModel.h"

#include "net/Request.h"

#include <QDebug>

PackSearchModel::PackSearchModel(std::unique_ptr<ResourceAPI> api, const QString &cacheBase,
                                 const QString &platform, QObject *parent)
    : PackListModel(cacheBase, platform, parent), m_api(std::move(api))
{
}

PackSearchModel::~PackSearchModel() = default;

bool PackSearchModel::isCurrent(const QPointer<PackSearchModel> &self, quint64 serial)
{
    // Both checks are needed. The pointer turns null only when the QObject base is destroyed,
    // which is after the members; until then the serial, changed by the search job's destructor,
    // turns away the handlers of the job it aborts.
    return self && self->m_search.isCurrent(serial);
}

bool PackSearchModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_searchState == SearchState::MorePagesAvailable;
}

void PackSearchModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    // The offset leaves 0 only after a full page has arrived; the first page is asked for by
    // search, not by the view.
    if (m_nextSearchOffset == 0) {
        qWarning() << "fetchMore with 0 offset is wrong...";
        return;
    }
    performPaginatedSearch();
}

Task::Ptr PackSearchModel::activeSearchJob() const
{
    return m_search.active();
}

void PackSearchModel::search(const QString &term, bool sortChanged, std::shared_ptr<ModFilterWidget::Filter> filter,
                             bool filterChanged)
{
    // QString's == treats null and empty as equal, so isNull is compared as well: an empty term
    // after a null one still starts a search.
    if (term == m_currentSearchTerm && term.isNull() == m_currentSearchTerm.isNull() && !sortChanged &&
        !filterChanged)
        return;
    m_currentSearchTerm = term;
    m_filter = std::move(filter);
    if (m_search.isRunning()) {
        // The aborted job's end starts the new search; set first, as the abort may end it at once.
        m_searchState = SearchState::RestartPending;
        // The serial is deliberately not renewed before this: the abort handler must still count
        // as current, since it leads to searchFailed, which starts the new search.
        m_search.abort();
        return;
    }
    resetRows();
    // Lifts the text-only mode that an earlier restart may have left, so the new term can be
    // looked up as a project id again.
    m_plainTextOnly = false;
    performPaginatedSearch();
}

void PackSearchModel::resetRows()
{
    clearPacks();
    m_nextSearchOffset = 0;
    m_searchState = SearchState::Idle;
}

void PackSearchModel::performPaginatedSearch()
{
    // One page at a time: a second request for the same offset would append its page twice.
    if (m_search.isRunning())
        return;
    if (!m_plainTextOnly) {
        if (const QString id = projectIdOf(m_currentSearchTerm); !id.isEmpty()) {
            startLookup(id);
            return;
        }
    }
    startPageSearch();
}

void PackSearchModel::startLookup(const QString &projectId)
{
    const quint64 serial = m_search.renew();
    const QPointer<PackSearchModel> self(this);
    auto [job, pack] = m_api->projectInfoTask(projectId, true, false);
    // A raw pointer for the handlers, so that the job's own connections do not keep it alive.
    NetJob *running = job.get();
    connect(running, &Task::succeeded, this, [self, serial, pack = pack] {
        if (!isCurrent(self, serial))
            return;
        if (!pack) {
            self->searchFailed(tr("No project was read"), -1);
            return;
        }
        self->projectReceived(std::make_shared<ModPlatform::IndexedPack>(*pack));
    });
    connect(running, &Task::failed, this, [self, serial, running](const QString &reason) {
        if (!isCurrent(self, serial))
            return;
        const auto failed = running->failedRequests();
        const int status = failed.isEmpty() ? -1 : failed.first()->httpStatus();
        // No such project: the term is searched as text instead, quietly.
        if (status == 404) {
            // Borrows the restart path: searchFailed sees this state, resets the rows and searches
            // again in text-only mode, which skips the id lookup. The status 0 passed along keeps
            // it from showing a message.
            self->m_searchState = SearchState::RestartPending;
            self->searchFailed(reason, 0);
            return;
        }
        // In searchFailed 0 means an end without a message, so a failure that has no HTTP status
        // is passed as -1 and shown as a network error.
        self->searchFailed(reason, status == 0 ? -1 : status);
    });
    connect(running, &Task::aborted, this, [self, serial] {
        if (!isCurrent(self, serial))
            return;
        qCritical() << "Search task aborted by an unknown reason!";
        self->searchFailed(QStringLiteral("Aborted"), 0);
    });
    // Held before the start, so that a handler running during the start releases this job, rather
    // than the job being held after its end.
    m_search.hold(job);
    job->start();
}

void PackSearchModel::startPageSearch()
{
    ResourceAPI::SearchArgs args;
    args.type = ModPlatform::ResourceType::Modpack;
    args.offset = m_nextSearchOffset;
    args.search = m_currentSearchTerm;
    args.sorting = sortOrder();
    if (m_filter) {
        args.loaders = m_filter->loaders;
        args.versions = m_filter->versions;
        args.categoryIds = m_filter->categoryIds;
        args.openSource = m_filter->openSource;
        args.excludedDisclosures = m_filter->disclosures;
    }
    // Renewed before searchTask is called, because a refused search calls onFail from within it,
    // and that call must find its serial current.
    const quint64 serial = m_search.renew();
    const QPointer<PackSearchModel> self(this);
    // The handlers run in the job's context, which outlives the model: each asks first whether
    // the model is still there and still waits for this job.
    ResourceAPI::ResultHandlers<QList<ModPlatform::IndexedPack::Ptr>> handlers;
    handlers.onSucceed = [self, serial](QList<ModPlatform::IndexedPack::Ptr> &packs) {
        if (isCurrent(self, serial))
            self->pageReceived(packs);
    };
    handlers.onFail = [self, serial](const QString &reason, int status) {
        if (isCurrent(self, serial))
            self->searchFailed(reason, status);
    };
    handlers.onAbort = [self, serial] {
        if (!isCurrent(self, serial))
            return;
        qCritical() << "Search task aborted by an unknown reason!";
        self->searchFailed(QStringLiteral("Aborted"), 0);
    };
    // A refused search has already failed through its handler; there is no job then.
    m_search.hold(m_api->searchTask(args, handlers));
    if (m_search.job())
        m_search.job()->start();
}

void PackSearchModel::pageReceived(const QList<ModPlatform::IndexedPack::Ptr> &packs)
{
    m_search.release();
    // A short page is taken as the last. Were pageSize 25, 25 packs would move the offset from 0
    // to 25 and allow another fetch, while 24 would end the list. A catalogue of exactly 25 costs
    // one more request, whose empty page adds no rows.
    if (packs.size() < pageSize) {
        m_searchState = SearchState::Complete;
    } else {
        m_nextSearchOffset += pageSize;
        m_searchState = SearchState::MorePagesAvailable;
    }
    // Appended last, once state and offset are settled, as the view may react to the new rows by
    // asking for more.
    appendPacks(packs);
}

void PackSearchModel::projectReceived(const ModPlatform::IndexedPack::Ptr &pack)
{
    // The search state is not changed: after the reset it is Idle, so canFetchMore stays false and
    // the list keeps its single row.
    m_search.release();
    appendPacks({pack});
}

QString PackSearchModel::failureMessage(const QString &reason, int status) const
{
    if (status == -1)
        return tr("A network error occurred. Could not load modpacks.");
    // A reply the list cannot use: the user learns why the list stays short.
    return tr("Could not load modpacks: %1").arg(reason);
}

void PackSearchModel::searchFailed(const QString &reason, int status)
{
    qDebug().noquote() << m_api->serviceName() << "modpack search failed:" << reason << status;
    // Status 0 marks an end the user is not told about, such as an abort or an id lookup that
    // found no project; an empty failureMessage also stays silent.
    if (status != 0) {
        if (const QString message = failureMessage(reason, status); !message.isEmpty())
            emit searchFailedMessage(message);
    }
    // Must come before the restart below, as performPaginatedSearch does nothing while the held
    // job still counts as running.
    m_search.release();
    if (m_searchState == SearchState::RestartPending) {
        // Once only: should this search fail as well, it ends there instead of starting over.
        resetRows();
        m_plainTextOnly = true;
        performPaginatedSearch();
        return;
    }
    // Rows from earlier pages stay, and the view no longer asks for the page that failed.
    m_searchState = SearchState::Complete;
}
