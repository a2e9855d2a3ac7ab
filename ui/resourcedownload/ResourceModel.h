#pragma once

#include "core/tasks/ConcurrentTask.h"
#include "minecraft/modindex/ModIndex.h"
#include "modplatform/ResourceAPI.h"
#include "modplatform/ResourceDownloadTask.h"
#include "net/NetJob.h"
#include "ui/resourcedownload/ResourceLogoLoader.h"

#include <QAbstractListModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <optional>

class ResourceFolderModel;

namespace ResourceDownload {

// A picked version of a project, as the download pages, the dialog and the instance pages pass it.
using DownloadTaskPtr = ResourceDownloadTask::Ptr;

// The paged search of one platform for one kind of resource, as the download page shows it: the
// results as shared project records (the same objects the picks refer to), each row's versions
// and full project information loaded on demand, the logos fetched and cached, what is already
// installed in the instance, and the user's picks. Pages of 25 results are appended as the view
// scrolls; a "#<id>" term looks that one project up (a text search for the whole term when the
// platform has no such project). The kinds supply the search and version arguments.
class ResourceModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString search_term READ searchTerm WRITE setSearchTerm)

public:
    enum class SearchState : quint8 { Idle = 0, CanFetchMore = 1, ResetRequested = 2, Finished = 3 };
    // Besides decoration, tool tip, check state and size hint; ProjectItemDelegate reads 257 to 259.
    enum Role { PackRole = Qt::UserRole, TitleRole, DescriptionRole, InstalledRole };
    static constexpr int pageSize = 25;

    // Shows an error to the user: a critical box titled "Error" by default. Tests replace it.
    using ErrorReporter = std::function<void(const QString &text)>;
    static void setErrorReporter(ErrorReporter reporter);

    // baseModel: the instance's folder of this kind, not owned; api: a platform's API, not owned;
    // name: the platform's short name for log lines ("Modrinth", "Flame"); cacheBase: the download
    // cache base of its logos ("ModrinthPacks", "FlameMods").
    ResourceModel(ResourceFolderModel *baseModel, ResourceAPI &api, const QString &name,
                  const QString &cacheBase);
    ~ResourceModel() override;

    // "<name> (Model)".
    virtual QString logName() const { return m_logName; }
    // The download cache base under which the logos are kept.
    virtual QString cacheBase() const { return m_cacheBase; }
    // The version id (file id) of the installed resource of that project; invalid when none is.
    virtual QVariant installedVersionOf(const ModPlatform::IndexedPack::Ptr &pack) const;
    // A version the program cannot download at all.
    virtual bool isVersionBlocked(const ModPlatform::IndexedVersion &version) const;
    virtual bool acceptsPack(const ModPlatform::IndexedPack::Ptr &pack) const;
    virtual bool acceptsVersion(const ModPlatform::IndexedVersion &version) const;
    virtual bool isInstalled(const ModPlatform::IndexedPack::Ptr &pack) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Replaces the row's record with the pack pointer in value (any role); false for no row.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

    // An equal term (and null-ness) and sort index do nothing; otherwise both are kept and the
    // search starts over.
    void searchWithTerm(const QString &term, int sortIndex);
    QString searchTerm() const { return m_searchTerm; }
    int sortIndex() const { return m_sortIndex; }
    void setSortIndex(int index) { m_sortIndex = index; }
    SearchState searchState() const { return m_searchState; }
    int nextSearchOffset() const { return m_nextSearchOffset; }
    // The running search, for a progress widget; null when none runs.
    Task::Ptr runningSearchJob() const;
    // The sorting method of the API whose index is the sort index, if any.
    std::optional<ResourceAPI::SortOrder> currentSortingMethod() const;
    ResourceFolderModel *baseModel() const { return m_baseModel; }
    ResourceAPI &api() const { return m_api; }

    // Whether the model is alive: callbacks of jobs may arrive after it is gone.
    static bool isAlive(const ResourceModel *model);

public slots:
    void fetchMore(const QModelIndex &parent) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    // Replaces the term without searching.
    void setSearchTerm(const QString &term) { m_searchTerm = term; }

    virtual ResourceAPI::SearchArgs createSearchArguments() = 0;
    virtual ResourceAPI::VersionSearchArgs createVersionsArguments(const QModelIndex &index) = 0;
    ModPlatform::IndexedPack::Ptr createInfoArguments(const QModelIndex &index) const;

    virtual void search();
    // Loads what the row still lacks: its versions (versionListUpdated) and its full project
    // information (projectInfoUpdated).
    virtual void loadEntry(const QModelIndex &index);
    // Aborts what runs and starts the search over from the first page.
    void refresh();

    // The logo when it is at hand; otherwise its download starts (once: a failed logo is never
    // asked for again) and the row's decoration changes when it arrives.
    std::optional<QIcon> getIcon(const QModelIndex &index, const QUrl &url);

    // Records a pick: marks the version selected (the caller's record, normally in the pack's
    // list) and appends a download of it into packs. Nothing is deduplicated here.
    void addPack(const ModPlatform::IndexedPack::Ptr &pack, ModPlatform::IndexedVersion &version,
                 ResourceFolderModel *packs, bool isIndexed, const QString &downloadReason,
                 const QString &dependentOn);
    void addPack(const ModPlatform::IndexedPack::Ptr &pack, ModPlatform::IndexedVersion &version,
                 ResourceFolderModel *packs, bool isIndexed, const QString &downloadReason);
    void addPack(const ModPlatform::IndexedPack::Ptr &pack, ModPlatform::IndexedVersion &version,
                 ResourceFolderModel *packs, bool isIndexed);
    void addPack(const ModPlatform::IndexedPack::Ptr &pack, ModPlatform::IndexedVersion &version,
                 ResourceFolderModel *packs);
    // Drops every pick of that project (same provider and project id) and clears the selected
    // marks of its row's versions. Two projects that share a name are two projects.
    void removePack(ModPlatform::ResourceProvider provider, const QVariant &projectId);
    QList<DownloadTaskPtr> selectedPacks() const { return m_selected; }

signals:
    void versionListUpdated(const QModelIndex &index);
    void projectInfoUpdated(const QModelIndex &index);

protected:
    // The same project on the same platform (ids compared as text).
    static bool sameProject(const ModPlatform::IndexedPack &left, const ModPlatform::IndexedPack &right);
    // The common search arguments of every kind: offset, term and sorting.
    ResourceAPI::SearchArgs baseSearchArguments(ModPlatform::ResourceType type) const;
    // The common version query: the row's project, no game versions or loaders, no changelog.
    ResourceAPI::VersionSearchArgs baseVersionsArguments(const QModelIndex &index,
                                                         ModPlatform::ResourceType type) const;

    int m_nextSearchOffset = 0;

private:
    void startLookup(const QString &projectId);
    void startPageSearch();
    void searchRequestFinished(const QList<ModPlatform::IndexedPack::Ptr> &packs);
    void searchRequestFailed(int httpStatus);
    void searchRequestAborted();
    void searchForOneFinished(const ModPlatform::IndexedPack &pack);
    // Clears the rows and searches again from the first page.
    void restartSearch();
    void queueInfoJob(const Task::Ptr &job);
    void versionRequestFinished(const QList<ModPlatform::IndexedVersion> &versions, const QString &projectId,
                                const QPersistentModelIndex &index);
    void infoRequestFinished(const ModPlatform::IndexedPack::Ptr &pack, const QPersistentModelIndex &index);
    void loadVersions(const QModelIndex &index, const ModPlatform::IndexedPack::Ptr &pack);
    void loadInfo(const QModelIndex &index, const ModPlatform::IndexedPack::Ptr &pack);
    static void reportError(const QString &text);

    QString m_logName;
    QString m_cacheBase;
    SearchState m_searchState = SearchState::Idle;
    QString m_searchTerm;
    int m_sortIndex = 0;
    ResourceFolderModel *m_baseModel; // not owned
    ResourceAPI &m_api;               // not owned: the platform APIs live for the whole run
    Task::Ptr m_searchJob;
    // A lookup of "#<id>" that found nothing is searched again as text.
    bool m_termAsText = false;
    // Tells the handlers of the current search from those of searches replaced since.
    quint64 m_searchSerial = 0;
    ConcurrentTask::Ptr m_infoJobs;
    ResourceLogoLoader m_logos;
    QList<ModPlatform::IndexedPack::Ptr> m_packs;
    QList<DownloadTaskPtr> m_selected;
};

} // namespace ResourceDownload
