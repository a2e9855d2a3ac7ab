#pragma once

#include "core/tasks/Task.h"
#include "minecraft/modindex/ModIndex.h"
#include "minecraft/resources/Resource.h"
#include "minecraft/resources/SortRanks.h"

#include <QAbstractListModel>
#include <QBrush>
#include <QDir>
#include <QFileSystemWatcher>
#include <QFuture>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QSet>
#include <QRegularExpression>
#include <QSize>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class BaseInstance;
class ResourceColumnView;

// The resources of one folder of an instance, one row each. The folder is scanned again on the
// global thread pool when update() asks for it or, while watched, when it changes; the result
// is merged into the rows without a reset. New resources are parsed on the model's own thread
// pool by the tasks createParseTask() makes, as many at once as the setting allows; a parse
// queued meanwhile starts as soon as one ends. Results come back through queued signals and are
// taken in batches, each told of in one change of rows. GUI thread only.
class ResourceFolderModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Column { ActiveColumn = 0, NameColumn, VersionColumn, DateColumn, ProviderColumn, SizeColumn,
                  FileNameColumn, UpdateColumn, NUM_COLUMNS };
    // How a view sizes a column; the values of the header view's modes.
    enum class ResizeMode : quint8 { Interactive = 0, Stretch = 1, Fixed = 2, ResizeToContents = 3 };
    // A status icon in front of a row's name.
    struct RowIcon {
        QIcon icon;
        QSize size;
    };
    // Asks whether to go on; answers true for yes. Installed by the program's windows.
    using Confirmation = std::function<bool(const QString &title, const QString &text)>;
    // Makes a resource of the model's kind; runs on a pool thread, so it carries what it needs
    // and never reaches into the model.
    using ResourceMaker = std::function<Resource::Ptr(const QFileInfo &)>;
    // A request for a CurseForge project's record: the job is not started yet, and the record is
    // filled once it succeeded.
    struct ProjectRequest {
        Task::Ptr job;
        ModPlatform::IndexedPack::Ptr pack;
    };
    // Makes the request for a CurseForge project id. The mod platforms sit above the resource
    // folders, so the application installs it.
    using FlameProjectLookup = std::function<ProjectRequest(const QString &projectId)>;

    // instance: the owner (not owned, may be null). isIndexed: the folder keeps metadata records
    // in its index folder. createFolder: a missing folder is made now.
    ResourceFolderModel(const QDir &dir, BaseInstance *instance, bool isIndexed, bool createFolder,
                        QObject *parent = nullptr);
    // Drops the queued parses and waits for the running ones and for a scan that is still
    // running; none touches the model afterwards.
    ~ResourceFolderModel() override;

    const QDir &dir() const { return m_dir; }
    BaseInstance *instance() const { return m_instance; }
    bool isIndexed() const { return m_isIndexed; }
    bool imagesVisible() const { return m_imagesVisible; }
    const QList<Resource::Ptr> &resources() const { return m_resources; }
    Resource &resourceAtRow(int row) const { return *m_resources.at(row); }
    QList<Resource *> listResources() const;

    const QList<SortType> &columnSortKeys() const { return m_columnSortKeys; }
    const QStringList &columnNames() const { return m_columnNames; }
    const QStringList &columnNamesTranslated() const { return m_columnNamesTranslated; }
    const QList<ResizeMode> &columnResizeModes() const { return m_columnResizeModes; }
    const QList<bool> &columnsHideable() const { return m_columnsHideable; }

    // "resource"; each kind of folder answers its own (the key of its column settings).
    virtual QString id() const { return QStringLiteral("resource"); }
    virtual bool startWatching();
    virtual bool stopWatching();
    virtual QDir indexDir() const;

    bool watchPaths(const QStringList &paths);
    bool unwatchPaths(const QStringList &paths);

    virtual bool installResource(QString path);
    // Writes the CurseForge project's metadata record first when the version names a project.
    virtual void installResourceWithFlameMetadata(QString path, const ModPlatform::IndexedVersion &version);
    virtual bool uninstallResource(const QString &fileName, bool keepMetadata = false);
    virtual bool deleteResources(const QModelIndexList &indexes);
    virtual void deleteMetadata(const QModelIndexList &indexes);
    virtual bool setResourceEnabled(const QModelIndexList &indexes, ToggleMode mode);
    bool setUpdateLock(const QModelIndexList &indexes, ToggleMode mode);
    QList<Resource *> resourcesAt(const QModelIndexList &indexes) const;

    // Starts a scan and answers true; while one runs, asks for one more after it and answers false.
    virtual bool update();
    virtual void resolveResource(const Resource::Ptr &resource);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    QBrush rowBackground(int row) const;
    virtual QList<RowIcon> rowDecorations(int row) const;
    virtual bool hasRowIcons() const { return false; }

    // The per-page column layout in the settings, applied to and read from a view.
    void setupColumnLayout(ResourceColumnView &view);
    void saveColumnLayout(const ResourceColumnView &view);
    void applyColumnVisibility(ResourceColumnView &view, const QVariant &value);
    // The layout setting behind the "Override Columns Visibility" menu entry.
    bool columnsOverridden() const;
    void setColumnsOverridden(bool overridden, const ResourceColumnView &view);
    void setImagesVisible(bool visible, const ResourceColumnView &view);

    // Asked before a resource of a running instance is enabled or disabled; without one the
    // change goes ahead.
    static void setToggleConfirmation(Confirmation confirmation);
    // What installs with metadata ask for the project; without one they install without it.
    static void setFlameProjectLookup(FlameProjectLookup lookup);

    class ProxyModel : public QSortFilterProxyModel {
    public:
        using QSortFilterProxyModel::QSortFilterProxyModel;

        // Shows the rows one of whose texts holds text as typed: "." or "[" match themselves.
        void setFilterText(const QString &text);
        void setSourceModel(QAbstractItemModel *model) override;

    protected:
        bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
        bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

    private:
        // Rows of the source changed: what was hidden of them is judged afresh, unless the
        // change cannot touch a searched text.
        void forgetChangedRows(int first, int last, const QList<int> &roles);
        // The order of two source rows as the resources compare them, read afresh.
        bool sourceLessThan(const QModelIndex &left, const QModelIndex &right) const;
        SortRanks::Less sourceLess(int column) const;
        void watchSortRanks(QAbstractItemModel *model);

        QString m_filterText;
        // The filter text folded (UTF-8) once for all the rows a keystroke judges.
        QByteArray m_foldedFilter;
        // The expression setFilterText set; another one set since is matched as a pattern.
        QRegularExpression m_textFilter;
        // What the text made of each source row: not judged yet, shown or hidden. A row is
        // judged again once it changes.
        enum class Verdict : char { Unjudged, Shown, Hidden };
        using Verdicts = std::vector<Verdict>;
        void forgetAllVerdicts();
        mutable Verdicts m_verdicts;
        // The verdicts of the texts typed before, the latest first: erasing back to one of them
        // judges no row again.
        std::deque<std::pair<QString, Verdicts>> m_earlierVerdicts;
        mutable SortRanks m_sortRanks;
        QObject m_sourceWatch;
    };

signals:
    // A scan has ended and the rows show it (after the last of several asked-for scans).
    void updateFinished();
    void parseFinished();
    void sizeHintChanged();

protected slots:
    void directoryChanged(const QString &path);
    virtual void onUpdateSucceeded();
    virtual void onUpdateFailed() {}
    virtual void onParseSucceeded(int ticket, const QString &resourceId);
    virtual void onParseFailed(int ticket, const QString &resourceId);

protected:
    // A step run before each scan, on the scan's pool thread, ending inside its start.
    virtual Task::Ptr createPreUpdateTask() { return nullptr; }
    virtual ResourceMaker resourceMaker() const;
    Resource::Ptr createResource(const QFileInfo &file) const { return resourceMaker()(file); }
    virtual Task::Ptr createParseTask(Resource &) { return nullptr; }
    // The model's own pointer to a resource it holds, for a parse task to keep it alive.
    Resource::Ptr sharedResource(const Resource &resource) const;
    Task::Ptr createUpdateTask();
    void applyUpdates(const QSet<QString> &currentSet, const QSet<QString> &newSet,
                      QMap<QString, Resource::Ptr> &newResources);
    bool showIssues() const;
    // The column of that untranslated name; -1 when there is none.
    int columnOfName(const QString &name) const;

    bool m_imagesVisible = true;
    QList<SortType> m_columnSortKeys;
    QStringList m_columnNames;
    QStringList m_columnNamesTranslated;
    QList<ResizeMode> m_columnResizeModes;
    QList<bool> m_columnsHideable;

    QDir m_dir;
    BaseInstance *m_instance = nullptr; // not owned: the owner
    QFileSystemWatcher m_watcher;
    bool m_watching = false;
    bool m_isIndexed = false;
    bool m_firstFolderLoad = true;

    Task::Ptr m_currentUpdateTask;
    Task::Ptr m_preUpdateTask;
    QFuture<void> m_currentUpdateRun;
    bool m_updateScheduled = false;

    QList<Resource::Ptr> m_resources;
    QMap<QString, int> m_resourcesIndex;

    // Every parse not yet ended, queued or started, by ticket; an ended one until its result is
    // taken.
    QMap<int, Task::Ptr> m_activeParseTasks;
    QList<int> m_queuedParses;
    QSet<int> m_startedParses;
    int m_parseLimit = 6;
    QThreadPool m_parsePool;
    std::atomic<int> m_nextResolutionTicket = 0;

    // Called by onParseSucceeded for the row whose resource took its parse's result: the rows of
    // one batch of results are told of in one change.
    void noteRowParsed(int row);

private:
    // A parse whose task has ended on the pool, its result not taken yet.
    struct EndedParse {
        int ticket = 0;
        Resource::Ptr resource;
    };

    void startUpdateTask(const Task::Ptr &task);
    void updateEnded();
    void abortParse(const Resource &resource);
    void startQueuedParses();
    void parseRan(int ticket, const Resource::Ptr &resource);
    void takeEndedParses();
    void parseEnded(int ticket);

    // Inserts the next slice of the rows the last scan added, and ends the scan after the last.
    void insertAddedRows();

    QList<EndedParse> m_endedParses;
    QTimer m_endedParsesTimer;
    // Rows the last scan added that are not in yet, in their order.
    QList<Resource::Ptr> m_addedRows;
    QTimer m_addedRowsTimer;
    // The rows the next slice takes in, by the time the last one took.
    qsizetype m_addedRowsSlice = 0;
    // The scan's end came before its last rows were in.
    bool m_updateEndWaits = false;
    // The rows that took a result since the last change told of.
    int m_parsedFirst = -1;
    int m_parsedLast = -1;
    bool toggleUpdateLock(int row, bool locked);
    void rebuildIndex();
};

Q_DECLARE_METATYPE(ResourceFolderModel::RowIcon)
