/*
 * Holds the results of a platform search as rows, completes single rows on demand and keeps the
 * user's picks as download tasks. A changed term goes through refresh() and restartSearch() to
 * search(), which looks up one project or fetches a page of results; the outcome appends rows and
 * sets m_searchState, and that state decides whether fetchMore() searches again. Each search takes
 * a new serial, by which its callbacks notice that a later one has replaced it. Records are shared
 * pointers, so a change made in place shows wherever the same record is held. Picks live in
 * m_selected, apart from the rows, and therefore outlast a new search.
 */
#include "ui/resourcedownload/ResourceModel.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/text/SafeHtml.h"
#include "minecraft/modindex/Packwiz.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "ui/dialogs/SelectableMessageBox.h"
#include "ui/pages/modplatform/PackToolTip.h"

#include <QMessageBox>
#include <QDebug>
#include <QPointer>
#include <QSize>

namespace ResourceDownload {

namespace {

// Every model ever made, with whether it still lives. Job callbacks arrive through shared jobs
// that may outlive their model; the flag is cleared first thing in the destructor, so even the
// aborts the destructor causes find the model gone.
QHash<const ResourceModel *, bool> &runningModels()
{
    static QHash<const ResourceModel *, bool> models;
    return models;
}

ResourceModel::ErrorReporter &errorReporter()
{
    // One reporter serves all models. It is created empty on first use, and while it is empty
    // reportError() shows a message box instead.
    static ResourceModel::ErrorReporter reporter;
    return reporter;
}

} // namespace

void ResourceModel::setErrorReporter(ErrorReporter reporter)
{
    errorReporter() = std::move(reporter);
}

void ResourceModel::reportError(const QString &text)
{
    if (errorReporter()) {
        errorReporter()(text);
        return;
    }
    // No parent: the page may be gone by the time a late answer fails. Not modal, so nothing
    // waits on the interface thread.
    QMessageBox *box = SelectableMessageBox::create(nullptr, tr("Error"), text, QMessageBox::Critical);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

// Callbacks ask this in addition to holding a QPointer, which is not yet null while the model's
// destructor runs. A null pointer and an address that was never recorded both give false.
bool ResourceModel::isAlive(const ResourceModel *model)
{
    return model && runningModels().value(model, false);
}

ResourceModel::ResourceModel(ResourceFolderModel *baseModel, ResourceAPI &api, const QString &name,
                             const QString &cacheBase)
    : m_logName(name + QStringLiteral(" (Model)")), m_cacheBase(cacheBase), m_baseModel(baseModel), m_api(api)
{
    int limit = AppServices::intSetting(QStringLiteral("NumberOfConcurrentDownloads"));
    // A limit of zero or less would let no job run, so 6 takes its place.
    m_infoJobs = makeShared<ConcurrentTask>(QString(), limit > 0 ? limit : 6);
    // Overwrites the false left by an earlier model that happened to have the same address.
    runningModels().insert(this, true);
    connect(&m_logos, &ResourceLogoLoader::logoLoaded, this, [this](const QPersistentModelIndex &row) {
        // The index turns invalid when its row is gone, for example after a new search, and the
        // late logo then has nothing to repaint.
        if (row.isValid())
            emit dataChanged(row, row, {Qt::DecorationRole});
    });
}

ResourceModel::~ResourceModel()
{
    runningModels().insert(this, false);
    // Nothing of this model is wanted any more; the callbacks find it gone.
    if (m_searchJob && m_searchJob->isRunning())
        m_searchJob->abort();
    if (m_infoJobs->isRunning())
        m_infoJobs->abort();
}

int ResourceModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a row has no children, so a valid parent gives zero.
    return parent.isValid() ? 0 : int(m_packs.size());
}

int ResourceModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ResourceModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    // An index out of range is answered with a text and not with an empty value. Asked for
    // PackRole, that text does not convert to a record, so createInfoArguments() ends up with a
    // null pointer.
    if (!index.isValid() || row < 0 || row >= m_packs.size())
        return QStringLiteral("INVALID INDEX %1").arg(row);
    const ModPlatform::IndexedPack::Ptr &pack = m_packs.at(row);
    switch (role) {
    case Qt::DecorationRole: {
        // Painting asks for the logo: the request belongs to this const read.
        if (auto icon = const_cast<ResourceModel *>(this)->getIcon(index, QUrl(pack->logoUrl)))
            return *icon;
        return QIcon::fromTheme(QStringLiteral("screenshot-placeholder"));
    }
    case Qt::ToolTipRole:
        // The description is the platform's text: shown as text, never as markup.
        return SafeHtml::fromPlainText(PackToolTip::fromDescription(pack->description));
    case Qt::CheckStateRole: {
        // Ticked when one of the loaded versions is marked as selected; addPack() sets that mark
        // and removePack() clears it. Before the versions are loaded the row is unticked.
        const bool picked = pack->versionsLoaded &&
                            std::any_of(pack->versions.cbegin(), pack->versions.cend(),
                                        [](const ModPlatform::IndexedVersion &v) { return v.isSelected; });
        return picked ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::SizeHintRole:
        return QSize(0, 58);
    case PackRole:
        return QVariant::fromValue(pack);
    case TitleRole:
        return pack->name;
    case DescriptionRole:
        return pack->description;
    case InstalledRole:
        return isInstalled(pack);
    default:
        return {};
    }
}

// Replaces the whole record of a row, whatever the role. An index of another model is refused,
// because its row number would point at an unrelated record here, and so is a value that holds no
// record.
bool ResourceModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    const int row = index.row();
    if (!index.isValid() || index.model() != this || row < 0 || row >= m_packs.size())
        return false;
    auto pack = value.value<ModPlatform::IndexedPack::Ptr>();
    if (!pack)
        return false;
    m_packs[row] = std::move(pack);
    // Sent without a list of roles, which tells views that anything in the row may have changed.
    emit dataChanged(index, index);
    return true;
}

QHash<int, QByteArray> ResourceModel::roleNames() const
{
    return {{Qt::DecorationRole, "decoration"},
            {Qt::ToolTipRole, "toolTip"},
            {Qt::SizeHintRole, "sizeHint"},
            {PackRole, "pack"},
            {TitleRole, "title"},
            {DescriptionRole, "description"},
            {InstalledRole, "installed"}};
}

bool ResourceModel::canFetchMore(const QModelIndex &parent) const
{
    // True only after a full page has arrived. Before the first search, during a restart and after
    // a short page the answer is no.
    return !parent.isValid() && m_searchState == SearchState::CanFetchMore;
}

// Only a page that may have a successor is followed: a fetch asked for before the first search,
// or while one restarts, would start a second search of the same page.
void ResourceModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        search();
}

void ResourceModel::searchWithTerm(const QString &term, int sortIndex)
{
    // A null and an empty text compare equal in Qt, so nullness is compared separately; a change
    // from one to the other still starts a search.
    if (term == m_searchTerm && term.isNull() == m_searchTerm.isNull() && sortIndex == m_sortIndex)
        return;
    m_searchTerm = term;
    m_sortIndex = sortIndex;
    refresh();
}

Task::Ptr ResourceModel::runningSearchJob() const
{
    if (m_searchJob && m_searchJob->isRunning())
        return m_searchJob;
    return {};
}

std::optional<ResourceAPI::SortOrder> ResourceModel::currentSortingMethod() const
{
    // Matched by the index a method carries, not by its place in the list. If none fits, the
    // search goes out without a sorting.
    for (const ResourceAPI::SortOrder &method : m_api.sortingMethods()) {
        if (int(method.index) == m_sortIndex)
            return method;
    }
    return std::nullopt;
}

ResourceAPI::SearchArgs ResourceModel::baseSearchArguments(ModPlatform::ResourceType type) const
{
    ResourceAPI::SearchArgs args;
    args.type = type;
    args.offset = m_nextSearchOffset;
    args.search = m_searchTerm.isNull() ? QString(QLatin1String("")) : m_searchTerm;
    args.sorting = currentSortingMethod();
    return args;
}

ResourceAPI::VersionSearchArgs ResourceModel::baseVersionsArguments(const QModelIndex &index,
                                                                    ModPlatform::ResourceType type) const
{
    ResourceAPI::VersionSearchArgs args;
    args.pack = createInfoArguments(index);
    args.type = type;
    return args;
}

ModPlatform::IndexedPack::Ptr ResourceModel::createInfoArguments(const QModelIndex &index) const
{
    return data(index, PackRole).value<ModPlatform::IndexedPack::Ptr>();
}

bool ResourceModel::sameProject(const ModPlatform::IndexedPack &left, const ModPlatform::IndexedPack &right)
{
    // Both parts are needed, since two platforms could use the same id for different projects.
    return left.provider == right.provider && left.projectId.toString() == right.projectId.toString();
}

// Searching -----------------------------------------------------------------------------------

void ResourceModel::search()
{
    // One search at a time: a second one would fetch the page at the same offset and add its rows
    // twice.
    if (m_searchJob && m_searchJob->isRunning())
        return;
    // "#abc" looks up the project whose id is abc, while "#" alone has no id and is searched as
    // text. m_termAsText is set once a lookup found nothing, and keeps the restarted search from
    // looking up the same id again.
    if (!m_termAsText && m_searchTerm.startsWith(QLatin1Char('#'))) {
        const QString id = m_searchTerm.mid(1);
        if (!id.isEmpty()) {
            startLookup(id);
            return;
        }
    }
    startPageSearch();
}

// Asks for one project by id. Found, it becomes a row; answered with 404, the search starts over
// as a text search; other failures are reported and end the search.
void ResourceModel::startLookup(const QString &projectId)
{
    const quint64 serial = ++m_searchSerial;
    auto [job, pack] = m_api.projectInfoTask(projectId, true, false);
    QPointer<ResourceModel> self(this);
    // False when the model is gone or a later search has raised the serial: with serial 3 held
    // here and 4 in the model, this answer is ignored.
    auto current = [self, serial] { return isAlive(self) && self->m_searchSerial == serial; };
    NetJob *running = job.get();
    // A structured binding cannot be captured by its bare name before C++20, hence the capture
    // with an initialiser.
    connect(running, &Task::succeeded, this, [this, current, pack = pack] {
        if (!current())
            return;
        if (!pack) {
            // The job succeeded but brought no record. -1 stands for no HTTP status and leads to
            // the general network error.
            searchRequestFailed(-1);
            return;
        }
        searchForOneFinished(*pack);
    });
    connect(running, &Task::failed, this, [this, current, running] {
        if (!current())
            return;
        const auto failed = running->failedRequests();
        // A failure without a reply, such as a lost connection, has no positive status and becomes
        // -1, so that it cannot be mistaken for an answer of the platform.
        const int status =
            failed.isEmpty() || failed.first()->httpStatus() <= 0 ? -1 : failed.first()->httpStatus();
        // No such project: the whole term, "#" included, is searched as text instead.
        if (status == 404) {
            // This state makes searchRequestFailed() restart instead of finishing, and the status
            // 404 keeps it from reporting an error, so the user sees only the text search.
            m_searchState = SearchState::ResetRequested;
            m_termAsText = true;
        }
        searchRequestFailed(status);
    });
    connect(running, &Task::aborted, this, [this, current] {
        if (current())
            searchRequestAborted();
    });
    // Stored before the start. If the job ended at once and its outcome restarted the search,
    // storing it afterwards would overwrite the newer job.
    m_searchJob = job;
    job->start();
}

// Fetches the page of results at m_nextSearchOffset. The handlers hold a guarded pointer and the
// serial, so an answer to a replaced search or for a destroyed model does nothing.
void ResourceModel::startPageSearch()
{
    const quint64 serial = ++m_searchSerial;
    QPointer<ResourceModel> self(this);
    auto current = [self, serial] { return isAlive(self) && self->m_searchSerial == serial; };
    ResourceAPI::ResultHandlers<QList<ModPlatform::IndexedPack::Ptr>> handlers;
    handlers.onSucceed = [self, current](QList<ModPlatform::IndexedPack::Ptr> &packs) {
        if (current())
            self->searchRequestFinished(packs);
    };
    handlers.onFail = [self, current](const QString &reason, int status) {
        if (!current())
            return;
        qWarning().noquote() << self->logName() << "search failed:" << reason;
        self->searchRequestFailed(status);
    };
    handlers.onAbort = [self, current] {
        if (current())
            self->searchRequestAborted();
    };
    // The search may refuse at once (no address could be made): it has failed through its
    // handler then, and there is no job.
    NetJob::Ptr job = m_api.searchTask(createSearchArguments(), handlers);
    if (!job)
        return;
    // As in startLookup(), the job is stored before it starts, because its outcome may replace it.
    m_searchJob = job;
    job->start();
}

void ResourceModel::searchRequestFinished(const QList<ModPlatform::IndexedPack::Ptr> &packs)
{
    // A search that would not stop when the term changed: its page is of the old term.
    if (m_searchState == SearchState::ResetRequested) {
        restartSearch();
        return;
    }
    QList<ModPlatform::IndexedPack::Ptr> kept;
    for (ModPlatform::IndexedPack::Ptr pack : packs) {
        // A project picked earlier shows the picked record, with its chosen version.
        for (const DownloadTaskPtr &task : std::as_const(m_selected)) {
            // Using the picked record itself, not the fresh copy, keeps the row ticked and lets
            // removePack() untick it later.
            if (task->getPack() && sameProject(*task->getPack(), *pack)) {
                pack = task->getPack();
                break;
            }
        }
        if (acceptsPack(pack))
            kept.append(pack);
    }
    // Filtered results still count: a full page means the platform may have more.
    if (packs.size() >= pageSize) {
        m_nextSearchOffset += pageSize;
        m_searchState = SearchState::CanFetchMore;
    } else {
        m_searchState = SearchState::Finished;
    }
    // An insertion of no rows is not allowed, as its last row would come before its first.
    if (kept.isEmpty())
        return;
    const int first = int(m_packs.size());
    // The last row is inclusive: 3 new records after 25 existing ones are rows 25 to 27.
    beginInsertRows({}, first, first + int(kept.size()) - 1);
    m_packs.append(kept);
    endInsertRows();
}

void ResourceModel::searchForOneFinished(const ModPlatform::IndexedPack &fetched)
{
    auto pack = std::make_shared<ModPlatform::IndexedPack>(fetched);
    // A lookup has a single answer, so there is no further page to fetch.
    m_searchState = SearchState::Finished;
    const int row = int(m_packs.size());
    beginInsertRows({}, row, row);
    m_packs.append(pack);
    endInsertRows();
}

// Reports the failure and decides what follows. 409 asks the user to update, 404 stays silent, and
// other values, -1 included, are shown as a network error. After that the search either ends or,
// if a restart was requested, starts over.
void ResourceModel::searchRequestFailed(int httpStatus)
{
    if (httpStatus == 409)
        reportError(tr("API version too old!\nPlease update %1!").arg(BuildInfo::current().displayName));
    else if (httpStatus != 404)
        reportError(tr("A network error occurred. Could not load mods."));

    if (m_searchState != SearchState::ResetRequested) {
        m_searchState = SearchState::Finished;
        return;
    }
    // Once only: the state leaves ResetRequested before the search, so a search that fails again,
    // even at once, ends there instead of starting over without end.
    restartSearch();
}

void ResourceModel::searchRequestAborted()
{
    // refresh() sets ResetRequested before it aborts, so an abort in another state was not asked
    // for here. It is logged, and the search restarts all the same.
    if (m_searchState != SearchState::ResetRequested)
        qCritical().noquote() << "Search task in" << logName() << "aborted by an unknown reason!";
    // The term may be a new one, so a leading "#" is to be tried as a project id again.
    m_termAsText = false;
    restartSearch();
}

// Clears the rows and starts at offset 0 with the current term. Saved indexes into the old rows
// turn invalid, which is how late answers for them are recognised.
void ResourceModel::restartSearch()
{
    beginResetModel();
    m_packs.clear();
    endResetModel();
    m_nextSearchOffset = 0;
    m_searchState = SearchState::Idle;
    // Let go before search(), which returns early while the stored job is still running; an
    // outcome may get here before its job has stopped counting as such.
    m_searchJob.reset();
    search();
}

// Loads for single rows are aborted first, as those rows are about to disappear. With a search
// running, the restart is left to that search's outcome; otherwise it happens here.
void ResourceModel::refresh()
{
    if (m_infoJobs->isRunning())
        m_infoJobs->abort();
    if (m_searchJob && m_searchJob->isRunning()) {
        // Set first: the abort may end the job, and run its outcome, at once. The outcome
        // clears the rows and searches with the new term.
        m_searchState = SearchState::ResetRequested;
        m_searchJob->abort();
        return;
    }
    m_termAsText = false;
    restartSearch();
}

// Loading a row ------------------------------------------------------------------------------

void ResourceModel::loadEntry(const QModelIndex &index)
{
    // Requests only the parts the record lacks: versions and details have separate flags and jobs,
    // and may arrive in either order. An index without a record starts nothing.
    const ModPlatform::IndexedPack::Ptr pack = createInfoArguments(index);
    if (!pack)
        return;
    if (!m_infoJobs->isRunning())
        m_infoJobs->clear();
    if (!pack->versionsLoaded)
        loadVersions(index, pack);
    if (!pack->extraDataLoaded)
        loadInfo(index, pack);
}

void ResourceModel::loadVersions(const QModelIndex &index, const ModPlatform::IndexedPack::Ptr &pack)
{
    QPointer<ResourceModel> self(this);
    // A persistent index follows its row when others are inserted and turns invalid when the model
    // is reset, so an answer does not land in a row that merely has the same number.
    const QPersistentModelIndex row(index);
    const QString projectId = pack->projectId.toString();
    ResourceAPI::ResultHandlers<QList<ModPlatform::IndexedVersion>> handlers;
    handlers.onSucceed = [self, row, projectId](QList<ModPlatform::IndexedVersion> &versions) {
        if (isAlive(self))
            self->versionRequestFinished(versions, projectId, row);
    };
    // Shown even when the page is gone: the user asked for these versions.
    handlers.onFail = [](const QString &reason, int) {
        reportError(tr("A network error occurred. Could not load project versions: %1").arg(reason));
    };
    // An abort is part of normal use, since refresh() stops these jobs, so nothing is reported.
    handlers.onAbort = [] {};
    // No job means the request was not made, and there is nothing to queue.
    if (NetJob::Ptr job = m_api.getProjectVersions(createVersionsArguments(index), handlers))
        queueInfoJob(job);
}

void ResourceModel::loadInfo(const QModelIndex &index, const ModPlatform::IndexedPack::Ptr &pack)
{
    auto [job, fetched] = m_api.projectInfoTask(pack->projectId.toString(), true, true);
    QPointer<ResourceModel> self(this);
    const QPersistentModelIndex row(index);
    NetJob *running = job.get();
    connect(running, &Task::succeeded, this, [self, row, pack, fetched = fetched] {
        if (!fetched)
            return;
        // The row's record is shared with the page and the picks: it is completed in place,
        // keeping the versions it may have loaded meanwhile.
        QList<ModPlatform::IndexedVersion> versions = pack->versions;
        const bool versionsLoaded = pack->versionsLoaded;
        *pack = *fetched;
        // The assignment above replaced every field, so the versions saved before it are put back.
        // Without this, a version list that arrived before the details would be lost.
        pack->versions = versions;
        pack->versionsLoaded = versionsLoaded;
        if (isAlive(self))
            self->infoRequestFinished(pack, row);
    });
    connect(running, &Task::failed, this, [self](const QString &reason) {
        if (isAlive(self))
            reportError(tr("A network error occurred. Could not load project info: %1").arg(reason));
    });
    connect(running, &Task::aborted, this,
            [] { qCritical() << "The request was aborted for an unknown reason"; });
    queueInfoJob(job);
}

// A job joins the running batch, or starts a new one after the finished jobs have been cleared
// out. The running state is asked again after queueing, so that a batch under way is not started
// twice.
void ResourceModel::queueInfoJob(const Task::Ptr &job)
{
    if (!m_infoJobs->isRunning())
        m_infoJobs->clear();
    m_infoJobs->queueSubtask(job);
    if (!m_infoJobs->isRunning())
        m_infoJobs->start();
}

void ResourceModel::versionRequestFinished(const QList<ModPlatform::IndexedVersion> &versions,
                                           const QString &projectId, const QPersistentModelIndex &index)
{
    if (!index.isValid())
        return;
    const ModPlatform::IndexedPack::Ptr pack = createInfoArguments(index);
    // The row may hold another project by now.
    if (!pack || pack->projectId.toString() != projectId)
        return;
    // Written into the shared record, so a page or a pick holding the same record sees the
    // versions too. setData() then announces the change to the views before the signal goes out.
    pack->versions = versions;
    pack->versionsLoaded = true;
    if (!setData(index, QVariant::fromValue(pack), PackRole)) {
        qWarning() << "Failed to cache resource versions!";
        return;
    }
    emit versionListUpdated(index);
}

void ResourceModel::infoRequestFinished(const ModPlatform::IndexedPack::Ptr &pack,
                                        const QPersistentModelIndex &index)
{
    if (!index.isValid())
        return;
    const ModPlatform::IndexedPack::Ptr current = createInfoArguments(index);
    // Besides an invalid index, a row that holds a different project by now is left alone; the
    // details then remain only in the record that was completed.
    if (!current || !sameProject(*current, *pack))
        return;
    if (!setData(index, QVariant::fromValue(pack), PackRole)) {
        qWarning() << "Failed to cache resource info!";
        return;
    }
    emit projectInfoUpdated(index);
}

// Logos ---------------------------------------------------------------------------------------

std::optional<QIcon> ResourceModel::getIcon(const QModelIndex &index, const QUrl &url)
{
    return m_logos.icon(cacheBase(), QPersistentModelIndex(index), url);
}

// Installed resources and picks ---------------------------------------------------------------

namespace {

// Finds the metadata of an installed resource from the same platform with the same project id. A
// resource without metadata cannot be matched and counts as not installed. The pointer is not
// owned; both callers use it at once and do not keep it.
const Packwiz::V1::Mod *installedRecord(const ResourceFolderModel *folder,
                                        const ModPlatform::IndexedPack &pack)
{
    if (!folder)
        return nullptr;
    for (const auto &resource : folder->resources()) {
        const auto &metadata = resource->metadata();
        if (metadata && metadata->provider == pack.provider &&
            metadata->projectId.toString() == pack.projectId.toString())
            return metadata.get();
    }
    return nullptr;
}

} // namespace

QVariant ResourceModel::installedVersionOf(const ModPlatform::IndexedPack::Ptr &pack) const
{
    const Packwiz::V1::Mod *record = pack ? installedRecord(m_baseModel, *pack) : nullptr;
    // An invalid variant means that the project is not installed, as far as the metadata tells.
    return record ? record->fileId : QVariant();
}

bool ResourceModel::isInstalled(const ModPlatform::IndexedPack::Ptr &pack) const
{
    return pack && installedRecord(m_baseModel, *pack);
}

bool ResourceModel::isVersionBlocked(const ModPlatform::IndexedVersion &) const
{
    // No version is blocked by this implementation, and acceptsVersion() below therefore accepts
    // each one.
    return false;
}

bool ResourceModel::acceptsPack(const ModPlatform::IndexedPack::Ptr &) const
{
    return true;
}

bool ResourceModel::acceptsVersion(const ModPlatform::IndexedVersion &version) const
{
    return !isVersionBlocked(version);
}

void ResourceModel::addPack(const ModPlatform::IndexedPack::Ptr &pack, ModPlatform::IndexedVersion &version,
                            ResourceFolderModel *packs, bool isIndexed, const QString &downloadReason,
                            const QString &dependentOn)
{
    // The version is taken by reference so that the mark lands on the caller's own object. If that
    // object belongs to a row's record, data() shows the row as ticked. The mark is set before the
    // task is made from the version.
    version.isSelected = true;
    m_selected.append(
        makeShared<ResourceDownloadTask>(pack, version, packs, isIndexed, downloadReason, dependentOn));
}

// The shorter overloads pass down a chain, each filling in one argument. A call with three
// arguments thus ends as not indexed, with the reason "standalone" and an empty dependentOn.
void ResourceModel::addPack(const ModPlatform::IndexedPack::Ptr &pack, ModPlatform::IndexedVersion &version,
                            ResourceFolderModel *packs, bool isIndexed, const QString &downloadReason)
{
    addPack(pack, version, packs, isIndexed, downloadReason, QString());
}

void ResourceModel::addPack(const ModPlatform::IndexedPack::Ptr &pack, ModPlatform::IndexedVersion &version,
                            ResourceFolderModel *packs, bool isIndexed)
{
    addPack(pack, version, packs, isIndexed, QStringLiteral("standalone"));
}

void ResourceModel::addPack(const ModPlatform::IndexedPack::Ptr &pack, ModPlatform::IndexedVersion &version,
                            ResourceFolderModel *packs)
{
    addPack(pack, version, packs, false);
}

void ResourceModel::removePack(ModPlatform::ResourceProvider provider, const QVariant &projectId)
{
    // A record with only these two fields filled in is enough, as sameProject() reads nothing
    // else.
    ModPlatform::IndexedPack key;
    key.provider = provider;
    key.projectId = projectId;
    m_selected.removeIf([&key](const DownloadTaskPtr &task) {
        return task->getPack() && sameProject(*task->getPack(), key);
    });
    for (const ModPlatform::IndexedPack::Ptr &pack : std::as_const(m_packs)) {
        if (!sameProject(*pack, key))
            continue;
        // Dropping the task does not untick the row, which reads its tick from the versions, so
        // their marks are cleared as well. All of them are cleared, because the caller names the
        // project and not the version.
        if (pack->versionsLoaded) {
            for (ModPlatform::IndexedVersion &version : pack->versions)
                version.isSelected = false;
        }
        break;
    }
}

} // namespace ResourceDownload
