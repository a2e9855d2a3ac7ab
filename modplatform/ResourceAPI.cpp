/*
 * Turns a platform's queries into network jobs and their replies into packs and versions. The
 * platform's class supplies addresses and record readers; the search, versions and dependency
 * queries build a request whose reply a worker reads through ReplyEntries, and the result reaches
 * the caller's handlers when the job ends. Project lookups go another way: they return a pack that
 * is filled as the job runs. The jobs are returned unstarted, with their handlers already
 * connected, and what a platform does not offer ends in a failure or an empty answer by default.
 */
#include "modplatform/ResourceAPI.h"

#include "core/AppServices.h"
#include "core/text/Json.h"
#include "modplatform/ReplyEntries.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {

// A search reply is one page of results: a few hundred KiB, never near this. A reply past it
// is refused before it is held and parsed whole.
constexpr qint64 searchReplyCap = 8 * 1024 * 1024;

QString apiTr(const char *text)
{
    return QCoreApplication::translate("ResourceAPI", text);
}

// A job that cannot do its work: it fails once started, after start() returned, so that the
// caller's connections made after the start still see the end.
class RefusedJob : public NetJob {
public:
    RefusedJob(const QString &name, QString reason) : NetJob(name, nullptr), m_reason(std::move(reason)) {}

protected:
    void executeTask() override
    {
        // The zero timer fires from the event loop, after the current call has returned. With the
        // job as its context, it is dropped if the job is destroyed first. No request is ever
        // added, which is why the constructor can pass a null network.
        QTimer::singleShot(0, this, [this] { emitFailed(m_reason); });
    }

private:
    QString m_reason;
};

// The failure handler the three queries share: the reason and the HTTP status of the job's
// first failed request, -1 when there is none or the job is gone.
template <typename T>
void connectFailure(const NetJob::Ptr &job, const ResourceAPI::ResultHandlers<T> &handlers)
{
    // A strong pointer held by the job's own connection would keep the job alive forever.
    QPointer<NetJob> weak(job.get());
    QObject::connect(job.get(), &Task::failed, job.get(),
                     [weak, onFail = handlers.onFail](const QString &reason) {
                         int status = -1;
                         if (weak) {
                             const auto failed = weak->failedRequests();
                             // Only the first failed request counts: with a 404 followed by a 500,
                             // the handler gets 404.
                             if (!failed.isEmpty())
                                 status = failed.first()->httpStatus();
                         }
                         onFail(reason, status);
                     });
}

template <typename T>
void connectAbort(const NetJob::Ptr &job, const ResourceAPI::ResultHandlers<T> &handlers)
{
    QObject::connect(job.get(), &Task::aborted, job.get(), [onAbort = handlers.onAbort] { onAbort(); });
}

void sortNewestFirst(QList<ModPlatform::IndexedVersion> &versions)
{
    // Stable, so versions of the same date keep the order in which the platform listed them.
    std::stable_sort(versions.begin(), versions.end(),
                     [](const ModPlatform::IndexedVersion &a, const ModPlatform::IndexedVersion &b) {
                         return a.date > b.date;
                     });
}

// A reply that holds a list of versions: the member "data" of an object, or the array itself.
Expected<QJsonArray> versionsArray(const QJsonDocument &document)
{
    // An object without a "data" array is an error, not an empty list.
    if (document.isObject())
        return Json::arrayMemberOrError(document.object(), QStringLiteral("data"));
    return Json::documentArrayOrError(document, QStringLiteral("Document"));
}

template <typename T> using ReplyReading = ResourceAPI::ReplyReading<T>;

// A GET with the platform headers whose reply is read on a worker.
template <typename T>
std::pair<Net::Request::Ptr, std::shared_ptr<ReplyReading<T>>>
makeReadingRequest(const QUrl &url, ResourceAPI::ReplyReader<T> read)
{
    return Net::makeReadingDownload(url, Net::Request::ApiHeaders, std::move(read));
}

template <typename T>
void connectReading(const NetJob::Ptr &job, std::shared_ptr<ReplyReading<T>> reading,
                    const ResourceAPI::ResultHandlers<T> &handlers, const QString &serviceName)
{
    // The job succeeds when its request does, but the reading may still hold an error. That is
    // reported as a failure with status -1, because no HTTP status explains it. Capturing
    // `reading` keeps the value alive until this handler has run.
    QObject::connect(job.get(), &Task::succeeded, job.get(), [reading, handlers, serviceName] {
        if (!reading->value) {
            handlers.onFail(QStringLiteral("%1: %2").arg(serviceName, reading->value.error()), -1);
            return;
        }
        handlers.onSucceed(*reading->value);
    });
    connectFailure(job, handlers);
    connectAbort(job, handlers);
}

// Reads one version into the list, with the project id when it names none; a version that does
// not read is logged and dropped.
std::function<void(const QJsonObject &, QList<ModPlatform::IndexedVersion> &)>
versionReader(std::shared_ptr<const ResourceAPI> api, ModPlatform::ResourceType type, QVariant projectId)
{
    // The returned function shares ownership of the API object, so it can be kept and called after
    // the caller's own pointer is gone.
    return [api = std::move(api), type, projectId](const QJsonObject &entry,
                                                   QList<ModPlatform::IndexedVersion> &versions) {
        auto version = api->readVersion(entry, type);
        if (!version) {
            qWarning().noquote() << "Error while reading" << api->logName()
                                 << "resource version:" << version.error();
            return;
        }
        // Some replies leave the project out of each version; the id that was asked for then
        // stands in. An id the version does name is kept.
        if (!version->projectId.isValid())
            version->projectId = projectId;
        versions.append(std::move(*version));
    };
}

Expected<QList<ModPlatform::IndexedPack::Ptr>>
readSearchReply(const ResourceAPI &api, const QByteArray &bytes, const std::atomic_bool &stop)
{
    // The member name comes from the platform. When it is empty, readList skips the entry reader
    // and takes the list from resultsArray(), out of the reply read whole.
    const auto packs = ReplyEntries::readList<QList<ModPlatform::IndexedPack::Ptr>>(
        bytes, {api.resultsMember()}, QStringLiteral("ResourceAPI"),
        [&api](const QJsonDocument &document) { return api.resultsArray(document); },
        [&api](const QJsonObject &entry, QList<ModPlatform::IndexedPack::Ptr> &packs) {
            // A new pack for each entry: when readProject fails halfway, the partly filled pack is
            // dropped here and the page keeps its other results.
            auto pack = std::make_shared<ModPlatform::IndexedPack>();
            if (const auto read = api.readProject(*pack, entry); !read) {
                qWarning().noquote() << "Error while loading resource from " + api.logName() + ": " +
                                            read.error();
                return;
            }
            packs.append(pack);
        },
        stop);
    // A stopped reading also comes back as an error, with an empty message. It is passed on but
    // not logged, since it says nothing about the reply.
    if (!packs && !stop) {
        qWarning().noquote() << "Error while parsing JSON response from" << api.logName() << ":"
                             << packs.error();
        qWarning().noquote() << bytes;
    }
    return packs;
}

Expected<QList<ModPlatform::IndexedVersion>> readVersionsReply(std::shared_ptr<const ResourceAPI> api,
                                                               const ResourceAPI::VersionSearchArgs &args,
                                                               const QByteArray &bytes,
                                                               const std::atomic_bool &stop)
{
    // Both shapes are accepted: the list under "data", or the array as the root. `args.pack` is
    // dereferenced without a check because getProjectVersions makes no request without a pack.
    auto versions = ReplyEntries::readList<QList<ModPlatform::IndexedVersion>>(
        bytes, {"data", true}, QStringLiteral("ResourceAPI::getProjectVersions"), &versionsArray,
        versionReader(std::move(api), args.type, args.pack->projectId), stop);
    if (!versions) {
        if (!stop) {
            qWarning().noquote() << "Error while parsing JSON response for getting versions:"
                                 << versions.error();
            qWarning().noquote() << bytes;
        }
        return versions;
    }
    // A version without a file id or an address cannot be downloaded, so it is not offered. The
    // dependency query is more lenient and keeps versions without an address.
    versions->removeIf([](const ModPlatform::IndexedVersion &version) {
        return !version.fileId.isValid() || version.downloadUrl.isEmpty();
    });
    sortNewestFirst(*versions);
    return versions;
}

Expected<ModPlatform::IndexedVersion> readDependencyReply(std::shared_ptr<const ResourceAPI> api,
                                                          const ResourceAPI::DependencySearchArgs &args,
                                                          const QByteArray &bytes,
                                                          const std::atomic_bool &stop)
{
    // A fixed version id is answered with that one version, read whole.
    const bool single = !args.dependency.versionId.isEmpty();
    // A single version is wrapped into a list of one, so that the filter, the sorting and the
    // choice below serve both cases. Any other shape is treated as a list of versions.
    const auto candidates = [single](const QJsonDocument &document) -> Expected<QJsonArray> {
        if (single && document.isObject())
            return QJsonArray{document.object()};
        return versionsArray(document);
    };
    // An empty ListPlace names no list, so readList goes straight to the whole reader. That path
    // then gets the cap for one record, 2 MiB, where a list gets 4 MiB.
    auto versions = ReplyEntries::readList<QList<ModPlatform::IndexedVersion>>(
        bytes, single ? Meta::OnDemand::ListPlace{} : Meta::OnDemand::ListPlace{"data", true},
        QStringLiteral("ResourceAPI::getDependencyVersions"), candidates,
        versionReader(std::move(api), ModPlatform::ResourceType::Mod, args.dependency.projectId), stop, {},
        single ? ReplyEntries::recordCap : ReplyEntries::untakenCap);
    if (!versions) {
        if (!stop) {
            qWarning().noquote() << "Error while parsing JSON response for getting dependency version:"
                                 << versions.error();
            qWarning().noquote() << bytes;
        }
        return Unexpected(versions.error());
    }
    // A version that names no loaders suits any. Otherwise one shared bit is enough: loaders 6
    // pass a request for 4 (6 & 4 = 4) and fail one for 1 (6 & 1 = 0). A request with no loaders
    // set drops each version that names some.
    versions->removeIf([&args](const ModPlatform::IndexedVersion &version) {
        return !version.fileId.isValid() || (version.loaders && !(version.loaders & args.loaders));
    });
    sortNewestFirst(*versions);
    // A file without an address is one its author lets only the platform's website give out:
    // the newest that can be downloaded is taken, and that one only when none can, so that
    // the caller can tell the user why the dependency is missing.
    const auto downloadable = std::find_if(versions->cbegin(), versions->cend(), [](const auto &version) {
        return !version.downloadUrl.isEmpty();
    });
    // Sorted newest first, with A lacking an address and the older B and C having one, B is taken.
    // If A is the only one left, A is returned. With nothing left the result is a default-made
    // version, which still counts as a success, so the caller has to tell it from a real one.
    return downloadable != versions->cend() ? *downloadable
           : versions->isEmpty()            ? ModPlatform::IndexedVersion()
                                            : versions->first();
}

} // namespace

NetJob::Ptr ResourceAPI::makeJob(const QString &name, int maxConcurrent)
{
    AppServices *services = AppServices::instance();
    // Without application services the job is still made, only with a null network.
    return makeShared<NetJob>(name, services ? services->network() : nullptr, maxConcurrent);
}

NetJob::Ptr ResourceAPI::refusedJob(const QString &name, const QString &reason)
{
    // Not started here: the failure arrives only once the caller starts the job, as with any
    // other.
    return NetJob::Ptr(new RefusedJob(name, reason));
}

ResourceAPI::BufferedJob ResourceAPI::makeBufferedGet(const QString &jobName, const QString &url)
{
    // The response buffer is returned beside the job because the bytes are left unparsed; it is to
    // be read after the job has succeeded.
    auto [request, response] = Net::Request::makeByteArrayDownload(QUrl(url), Net::Request::ApiHeaders);
    auto job = makeJob(jobName);
    job->addRequest(request);
    return {job, response, request};
}

NetJob::Ptr ResourceAPI::searchTask(const SearchArgs &args,
                                    ResultHandlers<QList<ModPlatform::IndexedPack::Ptr>> handlers) const
{
    // Without an address, onFail is called before this method returns and the job returned is
    // null. The caller must check for that before starting it, and must be ready for the handler
    // to run during the call.
    const auto url = searchUrl(args);
    if (!url) {
        handlers.onFail(apiTr("Failed to create search URL"), -1);
        return {};
    }
    // The worker reads through a clone that the lambda owns, so this object may be changed or
    // destroyed while a reply is still being read.
    auto [request, reading] = makeReadingRequest<QList<ModPlatform::IndexedPack::Ptr>>(
        QUrl(*url), [api = clone()](const QByteArray &bytes, const std::atomic_bool &stop) {
            return readSearchReply(*api, bytes, stop);
        });
    request->setSizeCap(searchReplyCap);
    auto job = makeJob(QStringLiteral("%1::Search").arg(logName()));
    job->addRequest(request);
    connectReading(job, reading, handlers, serviceName());
    return job;
}

NetJob::Ptr ResourceAPI::getProjectVersions(const VersionSearchArgs &args,
                                            ResultHandlers<QList<ModPlatform::IndexedVersion>> handlers) const
{
    // The pack is checked before versionsUrl() is asked, so a null pack ends in the same failure
    // as a missing address, and the code below can use `args.pack` freely.
    const auto url = args.pack ? versionsUrl(args) : std::nullopt;
    if (!url) {
        handlers.onFail(apiTr("Failed to create versions URL"), -1);
        return {};
    }
    // `args` is captured by value: the reply is read long after the caller's reference may have
    // ended.
    auto [request, reading] = makeReadingRequest<QList<ModPlatform::IndexedVersion>>(
        QUrl(*url), [api = clone(), args](const QByteArray &bytes, const std::atomic_bool &stop) {
            return readVersionsReply(api, args, bytes, stop);
        });
    auto job = makeJob(QStringLiteral("%1::Versions").arg(args.pack->name));
    job->addRequest(request);
    connectReading(job, reading, handlers, serviceName());
    return job;
}

NetJob::Ptr ResourceAPI::getDependencyVersions(const DependencySearchArgs &args,
                                               ResultHandlers<ModPlatform::IndexedVersion> handlers) const
{
    // Fails as the other queries do: onFail during the call, then a null job.
    const auto url = dependencyUrl(args);
    if (!url) {
        handlers.onFail(apiTr("Failed to create dependency URL"), -1);
        return {};
    }
    // Yields one version, not a list: the choice among the candidates is made on the worker, as
    // part of the reading.
    auto [request, reading] = makeReadingRequest<ModPlatform::IndexedVersion>(
        QUrl(*url), [api = clone(), args](const QByteArray &bytes, const std::atomic_bool &stop) {
            return readDependencyReply(api, args, bytes, stop);
        });
    auto job = makeJob(QStringLiteral("%1::Dependency").arg(args.dependency.projectId.toString()));
    job->addRequest(request);
    connectReading(job, reading, handlers, serviceName());
    return job;
}

ResourceAPI::ProjectInfo ResourceAPI::projectInfoTask(const QString &projectId, bool fetchExtraInfo,
                                                      bool askRetry) const
{
    const QString jobName = QStringLiteral("%1::GetProject").arg(projectId);
    // The request is null when the address is empty or invalid, or when the platform gave no
    // parser.
    auto [request, pack] = makeProjectRequest(getProject(projectId));
    // Unlike the queries above, this returns a real job that fails after its start. The pack
    // beside it is null, so it must not be touched on failure.
    if (!request)
        return {
            refusedJob(jobName, apiTr("%1 cannot look up the project \"%2\"").arg(serviceName(), projectId)),
            {}};
    auto job = makeJob(jobName, 1); // one at a time: the extra request completes what the first read
    job->setAskRetry(askRetry);
    job->addRequest(request);
    // Set before getProjectExtra() sees the pack: nothing has been fetched at this point, so the
    // id is all that method can rely on.
    pack->projectId = projectId;
    if (fetchExtraInfo) {
        if (const auto extra = getProjectExtra(pack)) {
            // An extra request that cannot be made is left out, and the project is still fetched
            // without it.
            if (auto extraRequest = makeExtraRequest(*extra, pack))
                job->addRequest(extraRequest);
        }
    }
    // Until the job has ended the pack holds little more than its id.
    return {job, pack};
}

namespace {

template <typename T>
std::pair<Net::Request::Ptr, std::shared_ptr<T>>
makeParsingRequest(const Net::Request::Spec &spec, std::function<Expected<T>(const QByteArray &)> parser,
                   std::shared_ptr<T> result, typename Net::RPC::Sink<T>::Parsing parsing)
{
    // The empty pair tells the callers that there is nothing to send; each tests the request for
    // null.
    if (!spec.url.isValid() || spec.url.isEmpty() || !parser)
        return {};
    Net::Request::Spec withOptions = spec;
    // Added to the options the spec already has, which stay in force.
    withOptions.options |= Net::Request::AutoRetry | Net::Request::ApiHeaders;
    Net::Request::Ptr request = makeShared<Net::Request>(withOptions);
    // The sink and the returned pair share `result`, so the caller finds the parsed value in the
    // object it already holds.
    auto sink = std::make_unique<Net::RPC::Sink<T>>(std::move(parser), result, parsing);
    request->setSink(std::move(sink));
    return {request, result};
}

} // namespace

std::pair<Net::Request::Ptr, ModPlatform::IndexedPack::Ptr>
ResourceAPI::makeProjectRequest(const ProjectRequest &request)
{
    return makeParsingRequest<ModPlatform::IndexedPack>(
        request.spec, request.parser, std::make_shared<ModPlatform::IndexedPack>(),
        Net::RPC::Sink<ModPlatform::IndexedPack>::Parsing::OnWorker);
}

// The parser does not touch the pack. It runs on a worker and yields a function, and that function
// fills the pack later, in the handler of the request's success. The first request's data and the
// extra data are therefore not written from two threads at once.
Net::Request::Ptr ResourceAPI::makeExtraRequest(const ExtraRequest &request, const ModPlatform::IndexedPack::Ptr &pack)
{
    auto [extraRequest, fill] = makeParsingRequest<ExtraFill>(request.spec, request.parser, std::make_shared<ExtraFill>(),
                                                              Net::RPC::Sink<ExtraFill>::Parsing::OnWorker);
    if (!extraRequest || !pack)
        return {};
    // Connected before the job connects its own: the pack is filled before the job hears of it.
    QObject::connect(extraRequest.get(), &Task::succeeded, extraRequest.get(), [fill = fill, pack] {
        // The parser may yield an empty function when there is nothing to add; calling that would
        // throw.
        if (*fill)
            (*fill)(*pack);
    });
    return extraRequest;
}

std::optional<ResourceAPI::ExtraRequest>
ResourceAPI::getProjectExtra(const ModPlatform::IndexedPack::Ptr &) const
{
    // The default for a platform whose first reply is complete: projectInfoTask then sends one
    // request.
    return std::nullopt;
}

ResourceAPI::BufferedJob ResourceAPI::projectsTask(const QStringList &) const
{
    // The buffer exists but stays empty, as no request fills it, so a caller may hold or read it
    // without a null check.
    return {refusedJob(QStringLiteral("%1::GetProjects").arg(logName()),
                       apiTr("%1 offers no lookup of several projects").arg(serviceName())),
            std::make_shared<QByteArray>()};
}

std::optional<QString> ResourceAPI::searchUrl(const SearchArgs &) const
{
    // No address makes searchTask report a failure, so a platform without a search need not
    // override anything.
    return std::nullopt;
}

std::optional<QString> ResourceAPI::versionsUrl(const VersionSearchArgs &) const
{
    // Makes getProjectVersions fail in the same way.
    return std::nullopt;
}

std::optional<QString> ResourceAPI::dependencyUrl(const DependencySearchArgs &) const
{
    // Likewise for getDependencyVersions.
    return std::nullopt;
}

ResourceAPI::BufferedJob ResourceAPI::categoriesTask() const
{
    // Fails once started, as projectsTask does, and also with an empty buffer in place of a null
    // one.
    return {refusedJob(QStringLiteral("%1::GetCategories").arg(logName()),
                       apiTr("%1 offers no categories").arg(serviceName())),
            std::make_shared<QByteArray>()};
}

QList<ModPlatform::Category> ResourceAPI::parseCategories(const QByteArray &) const
{
    // Goes with the refused job above: with no categories fetched, there are none to read,
    // whatever the bytes.
    return {};
}
