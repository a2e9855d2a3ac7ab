#pragma once

#include "core/Expected.h"
#include "core/tasks/Task.h"
#include "core/text/Version.h"
#include "minecraft/modindex/ModIndex.h"
#include "net/NetJob.h"
#include "net/Request.h"
#include "net/ReplyReading.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The one interface through which the rest of the program talks to a mod platform's web API.
// Implementations hold no state; one of each lives for the whole run. Every query is a job built
// here and handed over unstarted: the caller starts it and keeps it until it ends. Results reach
// the caller only through the handlers (or a reply buffer the job owns).
class ResourceAPI {
public:
    virtual ~ResourceAPI() = default;

    struct SortOrder {
        unsigned index = 0;   // the platform's number for it
        QString name;         // the text sent to the platform
        QString readableName; // translated, shown to the user
    };

    struct SearchArgs {
        ModPlatform::ResourceType type = ModPlatform::ResourceType::Mod;
        int offset = 0; // pages are 25 results long
        std::optional<QString> search;
        std::optional<SortOrder> sorting;
        std::optional<ModPlatform::ModLoaderTypes> loaders;
        std::optional<QList<Version>> versions;
        std::optional<ModPlatform::SideSupport> side;
        std::optional<QStringList> categoryIds;
        bool openSource = false;
        QList<ModPlatform::DisclosureType> excludedDisclosures;
    };

    struct VersionSearchArgs {
        ModPlatform::IndexedPack::Ptr pack;
        std::optional<QList<Version>> gameVersions;
        std::optional<ModPlatform::ModLoaderTypes> loaders;
        ModPlatform::ResourceType type = ModPlatform::ResourceType::Mod;
        bool includeChangelog = false;
    };

    struct DependencySearchArgs {
        ModPlatform::Dependency dependency;
        Version gameVersion;
        ModPlatform::ModLoaderTypes loaders;
        bool includeChangelog = false;
    };

    // All three must be set. Exactly one of them is called, once, for every job that was
    // returned; a query that returns no job has called onFail before it returned.
    template <typename T> struct ResultHandlers {
        std::function<void(T &)> onSucceed;
        std::function<void(const QString &reason, int httpStatus)> onFail; // status -1: none
        std::function<void()> onAbort;
    };

    // A job whose only request collects the reply; the buffer lives as long as the job and is
    // read after the job succeeded. A reply of any size is read with readOnWorker instead.
    struct BufferedJob {
        NetJob::Ptr job;
        std::shared_ptr<QByteArray> response;
        Net::Request::Ptr request; // the job's request; none when the job is refused
    };

    // What a worker read from a reply, and the reader that runs there (see net/ReplyReading.h).
    template <typename T> using ReplyReading = Net::ReplyReading<T>;
    template <typename T> using ReplyReader = Net::ReplyReader<T>;
    // A job whose reply is read on a worker before the job succeeds; the reading is complete
    // when it succeeded. An abort, or the job's end, stops the reading after the entry under way.
    template <typename T> struct ReadingJob {
        NetJob::Ptr job;
        std::shared_ptr<ReplyReading<T>> reading;
    };

    struct ProjectInfo {
        NetJob::Ptr job; // not started: the caller starts it
        ModPlatform::IndexedPack::Ptr
            pack; // filled when the job succeeds; null when no request could be made
    };

    // Runs on a worker: it touches nothing but its own copies.
    using ProjectParser = std::function<Expected<ModPlatform::IndexedPack>(const QByteArray &)>;
    // What an extra reply adds to the pack the project request read: run on the request's
    // thread once the extra request succeeded.
    using ExtraFill = std::function<void(ModPlatform::IndexedPack &)>;
    // Runs on a worker, touching nothing but its own copies: reads the reply into its fill.
    using ExtraParser = std::function<Expected<ExtraFill>(const QByteArray &)>;
    struct ProjectRequest {
        Net::Request::Spec spec;
        ProjectParser parser;
    };
    struct ExtraRequest {
        Net::Request::Spec spec;
        ExtraParser parser;
    };

    // A copy for the workers that read the replies: they may still run after the caller's
    // object is gone.
    virtual std::shared_ptr<const ResourceAPI> clone() const = 0;
    virtual QList<SortOrder> sortingMethods() const = 0;
    virtual NetJob::Ptr searchTask(const SearchArgs &args,
                                   ResultHandlers<QList<ModPlatform::IndexedPack::Ptr>> handlers) const;
    virtual BufferedJob projectsTask(const QStringList &projectIds) const;
    virtual NetJob::Ptr getDependencyVersions(const DependencySearchArgs &args,
                                              ResultHandlers<ModPlatform::IndexedVersion> handlers) const;
    virtual ProjectRequest getProject(const QString &projectId) const = 0;
    // The request completing `pack` with its extra information; none when the project reply
    // already holds it.
    virtual std::optional<ExtraRequest> getProjectExtra(const ModPlatform::IndexedPack::Ptr &pack) const;
    virtual QString logName() const { return QStringLiteral("External resource API"); }
    // The platform's name as failure messages give it.
    virtual QString serviceName() const = 0;
    virtual std::optional<QString> searchUrl(const SearchArgs &args) const;
    virtual std::optional<QString> versionsUrl(const VersionSearchArgs &args) const;
    virtual std::optional<QString> dependencyUrl(const DependencySearchArgs &args) const;
    virtual Expected<void> readProject(ModPlatform::IndexedPack &pack, const QJsonObject &object) const = 0;
    virtual Expected<ModPlatform::IndexedVersion> readVersion(const QJsonObject &object,
                                                              ModPlatform::ResourceType type) const = 0;
    // The member of a search reply's root object that holds the results.
    virtual const char *resultsMember() const = 0;
    // The result list of a search reply; an error when the reply has none.
    virtual Expected<QJsonArray> resultsArray(const QJsonDocument &document) const = 0;
    virtual BufferedJob categoriesTask() const;
    virtual QList<ModPlatform::Category> parseCategories(const QByteArray &response) const;

    NetJob::Ptr getProjectVersions(const VersionSearchArgs &args,
                                   ResultHandlers<QList<ModPlatform::IndexedVersion>> handlers) const;
    // The job that reads one project, and with fetchExtraInfo its extra information; askRetry
    // lets the job offer the user to retry. A project id that makes no request gives a job that
    // fails when started, and no pack.
    ProjectInfo projectInfoTask(const QString &projectId, bool fetchExtraInfo = false,
                                bool askRetry = true) const;

    static std::pair<Net::Request::Ptr, ModPlatform::IndexedPack::Ptr>
    makeProjectRequest(const ProjectRequest &request);
    // The buffered job, its reply read by `read` on a worker instead of handed over as bytes.
    template <typename T> static ReadingJob<T> readOnWorker(const BufferedJob &buffered, ReplyReader<T> read);

    // The extra request, which fills `pack` when it succeeded; none when it cannot be made.
    static Net::Request::Ptr makeExtraRequest(const ExtraRequest &request, const ModPlatform::IndexedPack::Ptr &pack);

protected:
    // A job for the application's network with the default number of parallel requests.
    static NetJob::Ptr makeJob(const QString &name, int maxConcurrent = -1);
    // A job that fails with the reason as soon as it is started.
    static NetJob::Ptr refusedJob(const QString &name, const QString &reason);
    // One GET with the platform headers, collected into a buffer.
    static BufferedJob makeBufferedGet(const QString &jobName, const QString &url);
};

template <typename T>
ResourceAPI::ReadingJob<T> ResourceAPI::readOnWorker(const BufferedJob &buffered, ReplyReader<T> read)
{
    auto reading = std::make_shared<ReplyReading<T>>();
    if (buffered.request)
        Net::readReplyOnWorker(*buffered.request, std::move(read), reading);
    return {buffered.job, reading};
}
