#pragma once

#include "modplatform/ResourceAPI.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>

// The Modrinth web API. Holds no state: every address starts at the Modrinth API base of the
// platform services in use (the build's, or a test's). Every request carries the platform
// headers, so the user's token goes with it: ids taken from replies, files or links are
// refused unless plain, and every value placed in an address is percent-encoded.
class ModrinthAPI : public ResourceAPI {
public:
    std::shared_ptr<const ResourceAPI> clone() const override { return std::make_shared<ModrinthAPI>(*this); }
    QList<SortOrder> sortingMethods() const override;
    BufferedJob projectsTask(const QStringList &projectIds) const override;
    ProjectRequest getProject(const QString &projectId) const override;
    QString serviceName() const override { return QStringLiteral("Modrinth"); }
    std::optional<QString> searchUrl(const SearchArgs &args) const override;
    std::optional<QString> versionsUrl(const VersionSearchArgs &args) const override;
    std::optional<QString> dependencyUrl(const DependencySearchArgs &args) const override;
    Expected<void> readProject(ModPlatform::IndexedPack &pack, const QJsonObject &object) const override;
    Expected<ModPlatform::IndexedVersion> readVersion(const QJsonObject &object,
                                                      ModPlatform::ResourceType type) const override;
    const char *resultsMember() const override { return "hits"; }
    Expected<QJsonArray> resultsArray(const QJsonDocument &document) const override;
    BufferedJob categoriesTask() const override;
    QList<ModPlatform::Category> parseCategories(const QByteArray &response) const override;

    // Versions of files by hash: an object keyed by hash.
    BufferedJob currentVersionsTask(const QStringList &hashes, const QString &hashType) const;
    // The newest version for each hash that fits the filters: an object keyed by hash.
    BufferedJob
    latestVersionsTask(const QStringList &hashes, const QString &hashType,
                       const std::optional<QList<Version>> &gameVersions,
                       const std::optional<ModPlatform::ModLoaderTypes> &loaders,
                       const std::optional<QList<ModPlatform::IndexedVersionType>> &releaseTypes) const;

    // The categories of that project type; what was read before an unreadable element. Read
    // category by category; a reading given up through `stop` has no outcome anyone reads.
    static QList<ModPlatform::Category> readCategories(const QByteArray &response,
                                                       const QString &projectType);
    static QList<ModPlatform::Category> readCategories(const QByteArray &response, const QString &projectType,
                                                       const std::atomic_bool &stop);
    // The pack of a "modrinth://modpack/<id>" link: the one non-empty part of the decoded path,
    // trimmed; empty for any other form.
    static QString modpackIdFromUrl(const QUrl &url);
    // "1.20 Pre-Release 1" → "1.20-pre1", "1.20.1 rc1" → "1.20.1-rc1".
    static QString gameVersionToModrinth(const Version &version);
    // The Modrinth loader names of the set; Modrinth has no Cauldron.
    static QStringList loaderNames(ModPlatform::ModLoaderTypes types);
    // Whether a project id, slug or version id may be sent: Modrinth's slug characters, at
    // most 64 of them, not "." or "..".
    static bool isPlainId(const QString &id);
    // The facets of a search, as the JSON array text sent.
    static QString searchFacets(const SearchArgs &args);

private:
    static QString apiBase();
};
