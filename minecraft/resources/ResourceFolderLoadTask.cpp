#include "minecraft/resources/ResourceFolderLoadTask.h"

#include "core/AppServices.h"
#include "core/files/FileCopy.h"
#include "core/files/FileSystem.h"
#include "core/files/SavePathRegistry.h"
#include "core/files/TSaveFile.h"
#include "minecraft/resources/ResourceReplacement.h"

#include <QDebug>
#include <QSet>

#include <utility>

ResourceFolderLoadTask::ResourceFolderLoadTask(const QDir &resourceDir, const QDir &indexDir, bool isIndexed,
                                               bool cleanOrphans, Factory factory)
    : Task(false),
      m_resourceDir(resourceDir),
      m_indexDir(indexDir),
      m_isIndexed(isIndexed),
      m_cleanOrphans(cleanOrphans),
      m_factory(std::move(factory)),
      m_result(std::make_shared<Result>()),
      m_threadAtConstruction(thread())
{
}

bool ResourceFolderLoadTask::abort()
{
    m_aborted.exchange(true);
    return true;
}

void ResourceFolderLoadTask::executeTask()
{
    // A task moved to a thread of its own ends that thread when it is done.
    if (thread() != m_threadAtConstruction)
        connect(this, &Task::finished, thread(), &QThread::quit);

    // A new version that was taking an old one's place when its program stopped; also where
    // records are no longer read, as the change began while they were.
    ResourceReplacement::recover(m_resourceDir.absolutePath(), m_indexDir);
    if (m_isIndexed)
        loadIndex();

    m_resourceDir.refresh();
    const QFileInfoList entries = m_resourceDir.entryInfoList();
    AppServices *services = AppServices::instance();
    QSet<QString> namesOnDisk;
    for (const QFileInfo &entry : entries) {
        namesOnDisk.insert(entry.fileName().toCaseFolded());
        // A file being saved right now is half written; the next scan sees it whole.
        if (services && services->savePaths().isSavePathBusy(entry.absoluteFilePath()))
            continue;
        addEntry(entry);
    }

    if (m_cleanOrphans) {
        for (auto it = m_result->resources.begin(); it != m_result->resources.end();) {
            if (it.value()->indexState() != IndexState::IndexOnly) {
                ++it;
                continue;
            }
            // A file that is there, only skipped while being saved or named in another case,
            // still has its record: it is not listed twice, and not stripped of it.
            if (namesOnDisk.contains(it.key().toCaseFolded())) {
                it = m_result->resources.erase(it);
                continue;
            }
            qDebug().noquote() << QStringLiteral("Destroying metadata for '%1' on purpose").arg(it.value()->displayName());
            it.value()->destroyMetadata(m_indexDir);
            it = m_result->resources.erase(it);
        }
    }

    if (m_aborted.load())
        emitAborted();
    else
        emitSucceeded();
}

void ResourceFolderLoadTask::loadIndex()
{
    m_indexDir.refresh();
    const QStringList names = m_indexDir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        // A record's save killed before its rename left its temporary file.
        if (TSaveFile::leftoverTarget(name).endsWith(QLatin1String(".pw.toml")))
            TSaveFile::removeLeftover(m_indexDir.filePath(name));
        if (!name.endsWith(QLatin1String(".pw.toml")))
            continue;
        const Packwiz::V1::Mod metadata = Packwiz::V1::loadMetadata(m_indexDir, name);
        if (!metadata.isValid() || metadata.filename.isEmpty())
            continue;
        // The record's file name is a plain name (the reader refuses others), so this stays in
        // the folder.
        const auto path = FS::confinedPath(m_resourceDir.absolutePath(), metadata.filename);
        if (!path)
            continue;
        Resource::Ptr resource = m_factory(QFileInfo(*path));
        resource->setMetadata(metadata);
        resource->setIndexState(IndexState::IndexOnly);
        m_result->resources.insert(resource->internalId(), resource);
    }
}

void ResourceFolderLoadTask::addEntry(const QFileInfo &entry)
{
    QFileInfo file = entry;
    const QString resolved = FS::resolveDisabledDuplicate(entry.absoluteFilePath());
    if (resolved != entry.absoluteFilePath()) {
        FS::movePath(entry.absoluteFilePath(), resolved);
        file = QFileInfo(resolved);
    }
    Resource::Ptr resource = m_factory(file);
    const QString key = resource->internalId();
    auto &resources = m_result->resources;

    if (resource->enabled()) {
        const auto existing = resources.constFind(key);
        if (existing != resources.constEnd())
            existing.value()->setIndexState(IndexState::Indexed);
        else {
            resource->setIndexState(IndexState::Unindexed);
            resources.insert(key, resource);
        }
        return;
    }

    const QString strippedKey = key.chopped(9);
    const auto enabledTwin = resources.constFind(strippedKey);
    if (enabledTwin == resources.constEnd()) {
        resource->setIndexState(IndexState::Unindexed);
        resources.insert(key, resource);
        return;
    }
    const Resource::Ptr twin = enabledTwin.value();
    resources.insert(key, resource);
    if (twin->metadata()) {
        resource->setMetadata(*twin->metadata());
        resource->setIndexState(IndexState::Indexed);
        resources.remove(strippedKey);
    }
}
