// The mod folder model: its columns, the parse of each mod and the dependency relations.

#include "minecraft/mod/ModFolderModel.h"

#include "core/text/SafeHtml.h"
#include "minecraft/mod/LocalModParseTask.h"
#include "minecraft/mod/ModUtils.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QIcon>
#include <QtConcurrent>

#include <algorithm>

namespace {

QString modLoaderIconName(ModPlatform::ModLoaderTypes loaders)
{
    switch (loaders.toInt()) {
    case ModPlatform::NeoForge:
        return QStringLiteral("neoforged");
    case ModPlatform::Forge:
        return QStringLiteral("forge");
    case ModPlatform::LiteLoader:
        return QStringLiteral("liteloader");
    case ModPlatform::Fabric:
        return QStringLiteral("fabricmc");
    case ModPlatform::Quilt:
        return QStringLiteral("quiltmc");
    default:
        return QStringLiteral("loadermods");
    }
}

} // namespace

ModFolderModel::ModFolderModel(const QDir &dir, BaseInstance *instance, bool isIndexed, bool createFolder,
                               QObject *parent)
    : ResourceFolderModel(dir, instance, isIndexed, createFolder, parent)
{
    m_columnNames = {QStringLiteral("Enable"),       QStringLiteral("Name"),       QStringLiteral("Version"),
                     QStringLiteral("Last Modified"), QStringLiteral("Provider"),  QStringLiteral("Size"),
                     QStringLiteral("Side"),          QStringLiteral("Loaders"),   QStringLiteral("Minecraft Versions"),
                     QStringLiteral("Release Type"),  QStringLiteral("Requires"),  QStringLiteral("Required By"),
                     QStringLiteral("File Name"),     QStringLiteral("Update")};
    m_columnNamesTranslated = {QString(),          tr("Name"),         tr("Version"),    tr("Last Modified"),
                               tr("Provider"),     tr("Size"),         tr("Side"),       tr("Loaders"),
                               tr("Minecraft Versions"), tr("Release Type"), tr("Requires"), tr("Required By"),
                               tr("File Name"),    tr("Update")};
    m_columnSortKeys = {SortType::ENABLED,  SortType::NAME,        SortType::VERSION,      SortType::DATE,
                        SortType::PROVIDER, SortType::SIZE,        SortType::SIDE,         SortType::LOADERS,
                        SortType::MC_VERSIONS, SortType::RELEASE_TYPE, SortType::REQUIRES, SortType::REQUIRED_BY,
                        SortType::FILE_NAME, SortType::UPDATE};
    m_columnResizeModes = {ResizeMode::Fixed, ResizeMode::Stretch, ResizeMode::Interactive,
                           ResizeMode::ResizeToContents};
    for (int column = 4; column < NUM_COLUMNS; ++column)
        m_columnResizeModes.append(ResizeMode::Interactive);
    m_columnsHideable = {false, false};
    for (int column = 2; column < NUM_COLUMNS; ++column)
        m_columnsHideable.append(true);

    // Folders are no mods.
    m_dir.setFilter(QDir::Readable | QDir::NoDotAndDotDot | QDir::Files);
    // A logo is decoration, read as its row is painted: one reader is enough for the rows in
    // view, and leaves the processors to the interface while the user types. The reader keeps
    // the default priority: a thread of lower weight that is stopped while it holds a lock the
    // interface needs too, the allocator's among them, would keep the interface waiting for as
    // long as other programs keep the processors busy.
    m_iconPool.setMaxThreadCount(1);
    connect(this, &ResourceFolderModel::parseFinished, this, &ModFolderModel::onParseFinished);
    connect(&m_relationsRun, &QFutureWatcherBase::finished, this, &ModFolderModel::relationsBuilt);
}

ModFolderModel::~ModFolderModel()
{
    // The reads hold no pointer into the model; their watchers go with it unsignalled. Reads not
    // started yet are dropped: only the running ones are waited for.
    m_iconPool.clear();
    m_iconPool.waitForDone();
    // The build's result holds mods: they are let go here, not by the worker.
    // A result once taken leaves its run invalid, and then there is nothing to wait for.
    m_relationsRun.disconnect(this);
    if (QFuture<Relations> run = m_relationsRun.future(); run.isValid()) {
        run.waitForFinished();
        if (run.resultCount() > 0)
            run.takeResult();
    }
}

ResourceFolderModel::ResourceMaker ModFolderModel::resourceMaker() const
{
    return [](const QFileInfo &file) -> Resource::Ptr { return std::make_shared<Mod>(file); };
}

Task::Ptr ModFolderModel::createParseTask(Resource &resource)
{
    // The ticket resolveResource is about to hand out with this task.
    return Task::Ptr(new LocalModParseTask(m_nextResolutionTicket.load(), resource.fileinfo(), resource.metadata()));
}

int ModFolderModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : NUM_COLUMNS;
}

Mod::Ptr ModFolderModel::modAtRow(int row) const
{
    return std::dynamic_pointer_cast<Mod>(m_resources.at(row));
}

QString ModFolderModel::dependencyKey(const Mod &mod)
{
    return mod.details().modId.isEmpty() ? mod.Resource::displayName() : mod.details().modId;
}

QVariant ModFolderModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.model() != this
        || index.row() >= m_resources.size())
        return {};
    const int row = index.row();
    const int column = index.column();
    const Mod::Ptr mod = modAtRow(row);
    if (!mod)
        return ResourceFolderModel::data(index, role);

    if (role == Qt::DisplayRole) {
        switch (column) {
        case VersionColumn:
            return mod->type() == ResourceFileKind::SINGLEFILE ? tr("File") : mod->version();
        case SideColumn:
            return mod->sideText();
        case LoadersColumn:
            return mod->loadersText();
        case McVersionsColumn:
            return mod->gameVersions().join(QStringLiteral(", "));
        case ReleaseTypeColumn:
            return mod->releaseTypeText();
        case RequiresColumn:
            return mod->requiresCount();
        case RequiredByColumn:
            return mod->requiredByCount();
        default:
            break;
        }
    } else if (role == Qt::ToolTipRole && (column == RequiresColumn || column == RequiredByColumn)) {
        const Relation &relation = column == RequiresColumn ? m_requiresById : m_requiredById;
        QStringList names;
        for (const Mod::Ptr &other : relation.value(dependencyKey(*mod)))
            names.append(other->displayName());
        if (names.isEmpty())
            return {};
        // Names come from the mods' files; a tool tip would read one that looks like HTML as HTML.
        return SafeHtml::fromPlainText(names.join(QLatin1Char('\n')));
    } else if (role == Qt::ToolTipRole && column == NameColumn && !mod->readError().isEmpty()) {
        // Shown whatever the issue setting: without it the user cannot tell why the mod is invalid.
        return ResourceFolderModel::data(index, role).toString() + QLatin1Char('\n')
               + tr("This file could not be read as a mod: %1").arg(mod->readError());
    } else if (role == Qt::BackgroundRole) {
        return rowBackground(row);
    } else if (role == Qt::CheckStateRole) {
        if (column != ActiveColumn)
            return {};
        return mod->enabled() ? Qt::Checked : Qt::Unchecked;
    } else if (role == Qt::UserRole) {
        if (column != UpdateColumn)
            return {};
        return mod->updateLockFlag();
    }

    switch (column) {
    case ActiveColumn:
    case NameColumn:
    case DateColumn:
    case ProviderColumn:
    case SizeColumn:
        return ResourceFolderModel::data(this->index(row, column), role);
    case FileNameColumn:
        return ResourceFolderModel::data(this->index(row, ResourceFolderModel::FileNameColumn), role);
    default:
        return {};
    }
}

QVariant ModFolderModel::headerData(int section, Qt::Orientation, int role) const
{
    if (section < 0 || section >= NUM_COLUMNS)
        return {};
    if (role == Qt::DisplayRole)
        return m_columnNamesTranslated.value(section);
    if (role != Qt::ToolTipRole)
        return {};
    switch (section) {
    case ActiveColumn:
        return tr("Is the mod enabled?");
    case NameColumn:
        return tr("The name of the mod.");
    case VersionColumn:
        return tr("The version of the mod.");
    case DateColumn:
        return tr("The date and time this mod was last changed (or added).");
    case ProviderColumn:
        return tr("The source provider of the mod.");
    case SizeColumn:
        return tr("The size of the mod.");
    case SideColumn:
        return tr("On what environment the mod is running.");
    case LoadersColumn:
        return tr("The mod loader.");
    case McVersionsColumn:
        return tr("The supported minecraft versions.");
    case ReleaseTypeColumn:
        return tr("The release type.");
    case RequiresColumn:
        return tr("For each mod, the number of other mods it depends on.");
    case RequiredByColumn:
        return tr("For each mod, the number of other mods which depend on it.");
    case FileNameColumn:
        return tr("The file name of the mod.");
    default:
        return tr("Should this mod be updated?");
    }
}

QList<ResourceFolderModel::RowIcon> ModFolderModel::rowDecorations(int row) const
{
    QList<RowIcon> icons = ResourceFolderModel::rowDecorations(row);
    if (!m_imagesVisible)
        return icons;
    const Mod::Ptr mod = modAtRow(row);
    if (!mod)
        return icons;
    const QPixmap pixmap = logoAt(row, QSize(32, 32));
    const QIcon icon = pixmap.isNull() ? QIcon::fromTheme(modLoaderIconName(mod->details().loaders)) : QIcon(pixmap);
    icons.prepend({icon, QSize(32, 32)});
    return icons;
}

QPixmap ModFolderModel::logoAt(int row, QSize size) const
{
    const Mod::Ptr mod = row >= 0 && row < m_resources.size() ? modAtRow(row) : nullptr;
    if (!mod)
        return {};
    QPixmap pixmap = mod->cachedIconPixmap(size);
    if (pixmap.isNull() && mod->iconReadDue()) {
        if (mod->type() == ResourceFileKind::ZIPFILE)
            readIconLater(mod);
        else
            pixmap = mod->iconPixmap(size);
    }
    return pixmap;
}

void ModFolderModel::readIconLater(const Mod::Ptr &mod) const
{
    if (m_iconReads.contains(mod.get()))
        return;
    m_iconReads.insert(mod.get());
    const QString archivePath = mod->fileinfo().filePath();
    const QString iconFile = mod->details().iconFile;
    auto *self = const_cast<ModFolderModel *>(this);
    auto *watcher = new QFutureWatcher<QImage>(self);
    connect(watcher, &QFutureWatcherBase::finished, self, [self, watcher, mod, archivePath, iconFile] {
        watcher->deleteLater();
        self->m_iconReads.remove(mod.get());
        self->iconRead(mod, archivePath, iconFile, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&m_iconPool, [archivePath, iconFile] {
        return ModUtils::readIconImage(archivePath, iconFile);
    }));
}

void ModFolderModel::iconRead(const Mod::Ptr &mod, const QString &archivePath, const QString &iconFile,
                              const QImage &image)
{
    // Renamed, or parsed again naming another logo, meanwhile: the next paint asks again.
    if (mod->fileinfo().filePath() != archivePath || mod->details().iconFile != iconFile) {
        mod->resetIconReadAttempt();
        return;
    }
    mod->noteIconRead();
    if (image.isNull()) {
        // Read again here for the reason in the log and the state of a logo that cannot be read.
        QPixmap ignored;
        ModUtils::loadIcon(*mod, ignored);
    } else {
        ModUtils::storeIcon(*mod, image);
    }
    const auto row = m_resourcesIndex.constFind(mod->internalId());
    if (row != m_resourcesIndex.cend() && *row < m_resources.size() && m_resources.at(*row).get() == mod.get())
        emit dataChanged(index(*row, NameColumn), index(*row, NameColumn), {Qt::DecorationRole});
}

void ModFolderModel::onParseSucceeded(int ticket, const QString &resourceId)
{
    const Task::Ptr task = m_activeParseTasks.value(ticket);
    if (!task || !m_resourcesIndex.contains(resourceId))
        return;
    const int row = m_resourcesIndex.value(resourceId);
    const Mod::Ptr mod = modAtRow(row);
    // A rescan may have put a newer file under the same name, with a parse of its own: the
    // result of the older one is not its.
    if (!mod || mod->internalId() != resourceId || mod->resolutionTicket() != ticket)
        return;
    const auto *parse = qobject_cast<LocalModParseTask *>(task.get());
    if (!parse)
        return;
    const LocalModParseTask::ResultPtr result = parse->result();
    mod->setResolving(false, ticket);
    mod->setResolved(true);
    parse->applyTo(*mod);
    if (!result->details.iconFile.isEmpty())
        mod->resetIconReadAttempt();
    noteRowParsed(row);
}

void ModFolderModel::onParseFinished()
{
    if (!m_activeParseTasks.isEmpty())
        return;
    m_relationsDue = true;
    startRelations();
}

QList<ModFolderModel::RelationSource> ModFolderModel::relationSources() const
{
    QList<RelationSource> sources;
    sources.reserve(m_resources.size());
    for (const Resource::Ptr &resource : std::as_const(m_resources)) {
        if (Mod::Ptr mod = std::dynamic_pointer_cast<Mod>(resource)) {
            RelationSource &source = sources.emplace_back();
            source.key = dependencyKey(*mod);
            source.dependencies = mod->details().dependencies;
            source.metadata = mod->metadata();
            source.mod = std::move(mod);
        }
    }
    return sources;
}

ModFolderModel::Relations ModFolderModel::buildRelations(const QList<RelationSource> &sources)
{
    // Mods sharing a key: the first in row order answers for it.
    QHash<QString, const RelationSource *> byKey;
    for (auto it = sources.crbegin(); it != sources.crend(); ++it)
        byKey.insert(it->key, &*it);

    Relations relations;
    const auto relate = [&relations](const RelationSource &from, const RelationSource &to) {
        relations.requiresById[from.key].insert(to.mod.get(), to.mod);
        relations.requiredById[to.key].insert(from.mod.get(), from.mod);
    };
    for (const RelationSource &source : sources) {
        for (const QString &id : source.dependencies) {
            if (const RelationSource *required = byKey.value(id))
                relate(source, *required);
        }
        if (!source.metadata)
            continue;
        for (const ModPlatform::Dependency &dependency : source.metadata->dependencies) {
            if (dependency.kind != ModPlatform::DependencyKind::REQUIRED)
                continue;
            for (const RelationSource &other : sources) {
                const auto &record = other.metadata;
                if (record && record->provider == source.metadata->provider
                    && record->projectId == dependency.projectId) {
                    relate(source, other);
                    break;
                }
            }
        }
    }
    return relations;
}

void ModFolderModel::startRelations()
{
    if (m_relationsRun.isRunning()) {
        m_relationsAgain = true;
        return;
    }
    m_relationsAgain = false;
    m_relationSources = relationSources();
    // The worker reads the sources in place and copies no mod out of them but into its result,
    // which is taken out of the run below: no mod is let go on the worker.
    const QList<RelationSource> *sources = &m_relationSources;
    m_relationsRun.setFuture(QtConcurrent::run(&m_parsePool, [sources] { return buildRelations(*sources); }));
}

void ModFolderModel::relationsBuilt()
{
    QFuture<Relations> run = m_relationsRun.future();
    if (!run.isValid() || run.resultCount() == 0)
        return;
    const Relations built = run.takeResult();
    m_relationSources.clear();
    if (m_relationsAgain) {
        startRelations();
        return;
    }
    if (m_relationsDue)
        takeRelations(built);
}

void ModFolderModel::ensureRelations()
{
    if (m_relationsDue)
        takeRelations(buildRelations(relationSources()));
}

void ModFolderModel::takeRelations(Relations relations)
{
    m_relationsDue = false;
    m_requiresById = std::move(relations.requiresById);
    m_requiredById = std::move(relations.requiredById);
    updateCounts();
}

void ModFolderModel::updateCounts()
{
    // One change over the rows whose counts moved: a view re-measures its contents-sized
    // columns at each change it is told of, and a folder of thousands of mods would have it do
    // so thousands of times in one go.
    int first = int(m_resources.size());
    int last = -1;
    for (int row = 0; row < m_resources.size(); ++row) {
        const Mod::Ptr mod = modAtRow(row);
        if (!mod)
            continue;
        const QString key = dependencyKey(*mod);
        const int requiredBy = int(m_requiredById.value(key).size());
        const int requires_ = int(m_requiresById.value(key).size());
        if (mod->requiredByCount() == requiredBy && mod->requiresCount() == requires_)
            continue;
        mod->setRequiredByCount(requiredBy);
        mod->setRequiresCount(requires_);
        first = std::min(first, row);
        last = row;
    }
    if (last >= 0)
        emit dataChanged(index(first, RequiresColumn), index(last, RequiredByColumn),
                         {Qt::DisplayRole, Qt::ToolTipRole});
}
