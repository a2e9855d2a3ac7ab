#include "modplatform/ResourceAPI.h"

#include "core/AppServices.h"
#include "core/text/Json.h"
#include "net/sinks/RpcSink.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <algorithm>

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
    QPointer<NetJob> weak(job.get());
    QObject::connect(job.get(), &Task::failed, job.get(),
                     [weak, onFail = handlers.onFail](const QString &reason) {
                         int status = -1;
                         if (weak) {
                             const auto failed = weak->failedRequests();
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
    std::stable_sort(versions.begin(), versions.end(),
                     [](const ModPlatform::IndexedVersion &a, const ModPlatform::IndexedVersion &b) {
                         return a.date > b.date;
                     });
}

// A reply that holds a list of versions: the member "data" of an object, or the array itself.
Expected<QJsonArray> versionsArray(const QJsonDocument &document)
{
    if (document.isObject())
        return Json::arrayMemberOrError(document.object(), QStringLiteral("data"));
    return Json::documentArrayOrError(document, QStringLiteral("Document"));
}

} // namespace

NetJob::Ptr ResourceAPI::makeJob(const QString &name, int maxConcurrent)
{
    AppServices *services = AppServices::instance();
    return makeShared<NetJob>(name, services ? services->network() : nullptr, maxConcurrent);
}

NetJob::Ptr ResourceAPI::refusedJob(const QString &name, const QString &reason)
{
    return NetJob::Ptr(new RefusedJob(name, reason));
}

ResourceAPI::BufferedJob ResourceAPI::makeBufferedGet(const QString &jobName, const QString &url)
{
    auto [request, response] = Net::Request::makeByteArrayDownload(QUrl(url), Net::Request::ApiHeaders);
    auto job = makeJob(jobName);
    job->addRequest(request);
    return {job, response};
}

NetJob::Ptr ResourceAPI::searchTask(const SearchArgs &args,
                                    ResultHandlers<QList<ModPlatform::IndexedPack::Ptr>> handlers) const
{
    const auto url = searchUrl(args);
    if (!url) {
        handlers.onFail(apiTr("Failed to create search URL"), -1);
        return {};
    }
    auto [request, response] = Net::Request::makeByteArrayDownload(QUrl(*url), Net::Request::ApiHeaders);
    request->setSizeCap(searchReplyCap);
    auto job = makeJob(QStringLiteral("%1::Search").arg(logName()));
    job->addRequest(request);
    QObject::connect(job.get(), &Task::succeeded, job.get(), [this, response = response, handlers] {
        const auto document = Json::parseDocumentOrError(*response, QStringLiteral("ResourceAPI"));
        const auto results =
            document ? resultsArray(*document) : Expected<QJsonArray>(Unexpected(document.error()));
        if (!results) {
            qWarning().noquote() << "Error while parsing JSON response from" << logName() << ":"
                                 << results.error();
            qWarning().noquote() << *response;
            handlers.onFail(QStringLiteral("%1: %2").arg(serviceName(), results.error()), -1);
            return;
        }
        QList<ModPlatform::IndexedPack::Ptr> packs;
        for (const QJsonValue &entry : *results) {
            auto pack = std::make_shared<ModPlatform::IndexedPack>();
            if (const auto read = readProject(*pack, entry.toObject()); !read) {
                qWarning().noquote() << "Error while loading resource from " + logName() + ": " +
                                            read.error();
                continue;
            }
            packs.append(pack);
        }
        handlers.onSucceed(packs);
    });
    connectFailure(job, handlers);
    connectAbort(job, handlers);
    return job;
}

NetJob::Ptr ResourceAPI::getProjectVersions(const VersionSearchArgs &args,
                                            ResultHandlers<QList<ModPlatform::IndexedVersion>> handlers) const
{
    const auto url = args.pack ? versionsUrl(args) : std::nullopt;
    if (!url) {
        handlers.onFail(apiTr("Failed to create versions URL"), -1);
        return {};
    }
    auto [request, response] = Net::Request::makeByteArrayDownload(QUrl(*url), Net::Request::ApiHeaders);
    auto job = makeJob(QStringLiteral("%1::Versions").arg(args.pack->name));
    job->addRequest(request);
    QObject::connect(job.get(), &Task::succeeded, job.get(), [this, response = response, args, handlers] {
        const auto document =
            Json::parseDocumentOrError(*response, QStringLiteral("ResourceAPI::getProjectVersions"));
        const auto entries =
            document ? versionsArray(*document) : Expected<QJsonArray>(Unexpected(document.error()));
        if (!entries) {
            qWarning().noquote() << "Error while parsing JSON response for getting versions:"
                                 << entries.error();
            qWarning().noquote() << *response;
            handlers.onFail(QStringLiteral("%1: %2").arg(serviceName(), entries.error()), -1);
            return;
        }
        QList<ModPlatform::IndexedVersion> versions = readVersions(*entries, args.type, args.pack->projectId);
        versions.removeIf([](const ModPlatform::IndexedVersion &version) {
            return !version.fileId.isValid() || version.downloadUrl.isEmpty();
        });
        sortNewestFirst(versions);
        handlers.onSucceed(versions);
    });
    connectFailure(job, handlers);
    connectAbort(job, handlers);
    return job;
}

NetJob::Ptr ResourceAPI::getDependencyVersions(const DependencySearchArgs &args,
                                               ResultHandlers<ModPlatform::IndexedVersion> handlers) const
{
    const auto url = dependencyUrl(args);
    if (!url) {
        handlers.onFail(apiTr("Failed to create dependency URL"), -1);
        return {};
    }
    auto [request, response] = Net::Request::makeByteArrayDownload(QUrl(*url), Net::Request::ApiHeaders);
    auto job = makeJob(QStringLiteral("%1::Dependency").arg(args.dependency.projectId.toString()));
    job->addRequest(request);
    QObject::connect(job.get(), &Task::succeeded, job.get(), [this, response = response, args, handlers] {
        const auto document =
            Json::parseDocumentOrError(*response, QStringLiteral("ResourceAPI::getDependencyVersions"));
        // A fixed version id is answered with that one version.
        const bool single = document && document->isObject() && !args.dependency.versionId.isEmpty();
        const auto candidates = !document ? Expected<QJsonArray>(Unexpected(document.error()))
                                : single  ? Expected<QJsonArray>(QJsonArray{document->object()})
                                          : versionsArray(*document);
        if (!candidates) {
            qWarning().noquote() << "Error while parsing JSON response for getting dependency version:"
                                 << candidates.error();
            qWarning().noquote() << *response;
            handlers.onFail(QStringLiteral("%1: %2").arg(serviceName(), candidates.error()), -1);
            return;
        }
        QList<ModPlatform::IndexedVersion> versions =
            readVersions(*candidates, ModPlatform::ResourceType::Mod, args.dependency.projectId);
        versions.removeIf([&args](const ModPlatform::IndexedVersion &version) {
            return !version.fileId.isValid() || (version.loaders && !(version.loaders & args.loaders));
        });
        sortNewestFirst(versions);
        // A file without an address is one its author lets only the platform's website give out:
        // the newest that can be downloaded is taken, and that one only when none can, so that
        // the caller can tell the user why the dependency is missing.
        const auto downloadable = std::find_if(versions.cbegin(), versions.cend(), [](const auto &version) {
            return !version.downloadUrl.isEmpty();
        });
        ModPlatform::IndexedVersion chosen = downloadable != versions.cend() ? *downloadable
                                             : versions.isEmpty()            ? ModPlatform::IndexedVersion()
                                                                             : versions.first();
        handlers.onSucceed(chosen);
    });
    connectFailure(job, handlers);
    connectAbort(job, handlers);
    return job;
}

QList<ModPlatform::IndexedVersion> ResourceAPI::readVersions(const QJsonArray &entries,
                                                             ModPlatform::ResourceType type,
                                                             const QVariant &projectId) const
{
    QList<ModPlatform::IndexedVersion> versions;
    for (const QJsonValue &entry : entries) {
        auto version = readVersion(entry.toObject(), type);
        if (!version) {
            qWarning().noquote() << "Error while reading" << logName()
                                 << "resource version:" << version.error();
            continue;
        }
        if (!version->projectId.isValid())
            version->projectId = projectId;
        versions.append(*version);
    }
    return versions;
}

ResourceAPI::ProjectInfo ResourceAPI::projectInfoTask(const QString &projectId, bool fetchExtraInfo,
                                                      bool askRetry) const
{
    const QString jobName = QStringLiteral("%1::GetProject").arg(projectId);
    auto [request, pack] = makeProjectRequest(getProject(projectId));
    if (!request)
        return {
            refusedJob(jobName, apiTr("%1 cannot look up the project \"%2\"").arg(serviceName(), projectId)),
            {}};
    auto job = makeJob(jobName, 1); // one at a time: the extra request completes what the first read
    job->setAskRetry(askRetry);
    job->addRequest(request);
    pack->projectId = projectId;
    if (fetchExtraInfo) {
        if (const auto extra = getProjectExtra(pack)) {
            if (auto extraRequest = makeExtraRequest(*extra).first)
                job->addRequest(extraRequest);
        }
    }
    return {job, pack};
}

namespace {

template <typename T>
std::pair<Net::Request::Ptr, std::shared_ptr<T>>
makeParsingRequest(const Net::Request::Spec &spec, std::function<Expected<T>(const QByteArray &)> parser,
                   std::shared_ptr<T> result)
{
    if (!spec.url.isValid() || spec.url.isEmpty() || !parser)
        return {};
    Net::Request::Spec withOptions = spec;
    withOptions.options |= Net::Request::AutoRetry | Net::Request::ApiHeaders;
    Net::Request::Ptr request = makeShared<Net::Request>(withOptions);
    auto sink = std::make_unique<Net::RPC::Sink<T>>(std::move(parser), result);
    request->setSink(std::move(sink));
    return {request, result};
}

} // namespace

std::pair<Net::Request::Ptr, ModPlatform::IndexedPack::Ptr>
ResourceAPI::makeProjectRequest(const ProjectRequest &request)
{
    return makeParsingRequest<ModPlatform::IndexedPack>(request.spec, request.parser,
                                                        std::make_shared<ModPlatform::IndexedPack>());
}

std::pair<Net::Request::Ptr, std::shared_ptr<bool>> ResourceAPI::makeExtraRequest(const ExtraRequest &request)
{
    return makeParsingRequest<bool>(request.spec, request.parser, std::make_shared<bool>(false));
}

std::optional<ResourceAPI::ExtraRequest>
ResourceAPI::getProjectExtra(const ModPlatform::IndexedPack::Ptr &) const
{
    return std::nullopt;
}

ResourceAPI::BufferedJob ResourceAPI::projectsTask(const QStringList &) const
{
    return {refusedJob(QStringLiteral("%1::GetProjects").arg(logName()),
                       apiTr("%1 offers no lookup of several projects").arg(serviceName())),
            std::make_shared<QByteArray>()};
}

std::optional<QString> ResourceAPI::searchUrl(const SearchArgs &) const
{
    return std::nullopt;
}

std::optional<QString> ResourceAPI::versionsUrl(const VersionSearchArgs &) const
{
    return std::nullopt;
}

std::optional<QString> ResourceAPI::dependencyUrl(const DependencySearchArgs &) const
{
    return std::nullopt;
}

ResourceAPI::BufferedJob ResourceAPI::categoriesTask() const
{
    return {refusedJob(QStringLiteral("%1::GetCategories").arg(logName()),
                       apiTr("%1 offers no categories").arg(serviceName())),
            std::make_shared<QByteArray>()};
}

QList<ModPlatform::Category> ResourceAPI::parseCategories(const QByteArray &) const
{
    return {};
}
