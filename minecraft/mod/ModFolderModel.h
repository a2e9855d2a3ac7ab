#pragma once

#include "minecraft/mod/Mod.h"
#include "minecraft/resources/ResourceFolderModel.h"

#include <QFutureWatcher>
#include <QHash>
#include <QSet>

#include <functional>

// The mods of a mod folder ("mods", "coremods", "nilmods"), each row a Mod. Besides the base
// model it reads each mod's descriptor, shows fourteen columns, works out which installed mods
// require which, and enables and disables mods together with those they depend on. GUI thread
// only.
class ModFolderModel : public ResourceFolderModel {
    Q_OBJECT

public:
    enum Column { ActiveColumn = 0, NameColumn, VersionColumn, DateColumn, ProviderColumn, SizeColumn, SideColumn,
                  LoadersColumn, McVersionsColumn, ReleaseTypeColumn, RequiresColumn, RequiredByColumn,
                  FileNameColumn, UpdateColumn, NUM_COLUMNS };

    // The question asked when a toggle would leave mods without what they require.
    struct DependencyQuestion {
        QString title;
        QString text;
        QString detailedText;
        QString toggleRequiredText; // the "yes" button
        QString onlySelectedText;   // the "no" button, the default
    };
    enum class DependencyAnswer : quint8 { ToggleRequired, OnlySelected, Cancel };
    using DependencyPrompt = std::function<DependencyAnswer(const DependencyQuestion &)>;

    ModFolderModel(const QDir &dir, BaseInstance *instance, bool isIndexed, bool createFolder,
                   QObject *parent = nullptr);
    // Waits for the logo reads and the building of the relations still running.
    ~ModFolderModel() override;

    QString id() const override { return QStringLiteral("mods"); }

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QList<RowIcon> rowDecorations(int row) const override;
    bool hasRowIcons() const override { return true; }
    // The logo of the mod at row scaled to size, when the cache holds it or it is a loose file.
    // Otherwise null, and a logo in an archive is read on the pool: the row then tells of it
    // with a change of its Qt::DecorationRole.
    QPixmap logoAt(int row, QSize size) const;

    bool deleteResources(const QModelIndexList &indexes) override;
    bool setResourceEnabled(const QModelIndexList &indexes, ToggleMode mode) override;
    // The enabled mods that require one of the selected mods, directly or through others.
    QModelIndexList linkedModIndexes(const QModelIndexList &selected) const;

    // Installed by the program's windows; without one the selected mods alone are toggled.
    static void setDependencyPrompt(DependencyPrompt prompt);

public slots:
    void onParseFinished();

protected slots:
    void onParseSucceeded(int ticket, const QString &resourceId) override;

protected:
    ResourceMaker resourceMaker() const override;
    Task::Ptr createParseTask(Resource &resource) override;

private:
    // Membership by address; the pointer keeps a mod alive while a relation names it, so a scan
    // that drops the mod's row leaves nothing dangling.
    using ModSet = QHash<const Mod *, Mod::Ptr>;
    using Relation = QHash<QString, ModSet>;
    // What the relations are built from, read on the GUI thread: a worker reads only this.
    struct RelationSource {
        Mod::Ptr mod;
        QString key;
        QStringList dependencies;
        std::shared_ptr<const Packwiz::V1::Mod> metadata;
    };
    struct Relations {
        Relation requiresById;
        Relation requiredById;
    };
    static Relations buildRelations(const QList<RelationSource> &sources);
    QList<RelationSource> relationSources() const;
    // Builds the relations on the pool once the parses have ended; in a folder of thousands it
    // takes several keystrokes' time.
    void startRelations();
    void relationsBuilt();
    // The relations as of the last parse: built here and now when the worker has not brought
    // them yet, for an act that follows them.
    void ensureRelations();
    void takeRelations(Relations relations);

    static QString dependencyKey(const Mod &mod);
    Mod::Ptr modAtRow(int row) const;
    ModSet modsAt(const QModelIndexList &indexes) const;
    QModelIndexList columnZeroIndexes(const ModSet &mods) const;
    ModSet walk(const ModSet &start, const Relation &relation, QSet<QString> &visited, bool wantEnabled) const;
    // Brings every mod's counts in line with the relations.
    void updateCounts();
    DependencyAnswer askAboutDependencies(const ModSet &extraEnable, const ModSet &extraDisable) const;
    // A row painted before its logo was read shows the loader's icon, and its logo is read on
    // the pool: a keystroke in the filter must not wait for the archives of the rows it brings
    // into view. The row is painted again once the logo is there.
    void readIconLater(const Mod::Ptr &mod) const;
    void iconRead(const Mod::Ptr &mod, const QString &archivePath, const QString &iconFile, const QImage &image);

    Relation m_requiresById;
    Relation m_requiredById;
    QFutureWatcher<Relations> m_relationsRun;
    // The mods the running build reads, held here so that the worker never lets one go last:
    // a mod is let go on the GUI thread only.
    QList<RelationSource> m_relationSources;
    // The relations are older than the last parse's end.
    bool m_relationsDue = false;
    // Another build is due once the running one ends; its result is stale.
    bool m_relationsAgain = false;
    // Painting asks for the logos, and painting is const.
    mutable QSet<const Mod *> m_iconReads;
    mutable QThreadPool m_iconPool;
};
