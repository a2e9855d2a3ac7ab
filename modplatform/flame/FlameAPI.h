#pragma once

#include "modplatform/ResourceAPI.h"
#include "net/NetJob.h"

#include <QByteArray>

#include <atomic>
#include <memory>
#include <optional>

// The CurseForge web API. Its ids are numbers: any other id is refused before a request,
// which carries the API key, is made.
class FlameAPI : public ResourceAPI {
public:
    explicit FlameAPI(QString baseUrl = defaultBaseUrl());

    // The CurseForge API base of the platform services in use.
    static QString defaultBaseUrl();
    static bool isPlainId(const QString &id);

    // The class id of a resource type; 0 for a type CurseForge has no class for.
    static int getClassId(ModPlatform::ResourceType type);
    // CurseForge's number of one loader flag; 0 for a flag it has none for.
    static int getMappedModLoader(ModPlatform::ModLoaderType loader);
    // Whether any of the game versions is 1.6 or older: texture packs stop there.
    static bool anyVersionUpTo16(const QStringList &gameVersions);

    using FileInfo = BufferedJob;
    // The request for the record of one file of a project.
    FileInfo fileInfoTask(const QString &projectId, const QString &fileId) const;
    // The files matching the fingerprints (see Hashing), sent as unsigned decimal texts.
    BufferedJob matchFingerprintsTask(const QList<quint32> &fingerprints) const;
    // The records of several files at once.
    BufferedJob filesTask(const QStringList &fileIds) const;
    // The categories of one resource type.
    BufferedJob categoriesTask(ModPlatform::ResourceType type) const;
    // Read category by category; a reading given up through `stop` has no outcome anyone reads.
    static Expected<QList<ModPlatform::Category>> readCategories(const QByteArray &response);
    static Expected<QList<ModPlatform::Category>> readCategories(const QByteArray &response,
                                                                 const std::atomic_bool &stop);

    // A file's changelog, delivered by the job once it succeeded; a reply that cannot be read
    // fails the job. Nothing waits for it: the caller keeps the job and reads the text later.
    struct ChangelogJob {
        NetJob::Ptr job;
        std::shared_ptr<QString> changelog;
    };
    ChangelogJob fileChangelog(int projectId, int fileId) const;

    // The file to update to, newest first by date; with checkLoaders by the instance's loaders,
    // then the mod's own, then files naming no loader. Nothing when no file fits.
    static std::optional<ModPlatform::IndexedVersion>
    getLatestVersion(const QList<ModPlatform::IndexedVersion> &versions,
                     const QList<ModPlatform::ModLoaderType> &instanceLoaders, ModPlatform::ModLoaderTypes modLoaders,
                     bool checkLoaders, const QList<ModPlatform::IndexedVersionType> &releaseTypes);

    std::shared_ptr<const ResourceAPI> clone() const override { return std::make_shared<FlameAPI>(*this); }
    QList<SortOrder> sortingMethods() const override;
    BufferedJob projectsTask(const QStringList &projectIds) const override;
    ProjectRequest getProject(const QString &projectId) const override;
    std::optional<ExtraRequest> getProjectExtra(const ModPlatform::IndexedPack::Ptr &pack) const override;
    QString serviceName() const override { return QStringLiteral("CurseForge"); }
    std::optional<QString> searchUrl(const SearchArgs &args) const override;
    std::optional<QString> versionsUrl(const VersionSearchArgs &args) const override;
    std::optional<QString> dependencyUrl(const DependencySearchArgs &args) const override;
    Expected<void> readProject(ModPlatform::IndexedPack &pack, const QJsonObject &object) const override;
    Expected<ModPlatform::IndexedVersion> readVersion(const QJsonObject &object,
                                                      ModPlatform::ResourceType type) const override;
    const char *resultsMember() const override { return "data"; }
    Expected<QJsonArray> resultsArray(const QJsonDocument &document) const override;
    BufferedJob categoriesTask() const override;
    QList<ModPlatform::Category> parseCategories(const QByteArray &response) const override;

private:
    BufferedJob makePost(const QString &jobName, const QString &path, const QString &key,
                         const QStringList &values) const;

    QString m_baseUrl;
};
