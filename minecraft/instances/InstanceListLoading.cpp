// The instance list's load in the background: the files are read on a pool thread, the objects
// are made here, a step at a time.

#include "minecraft/instances/InstanceList.h"

#include "core/files/FileSystem.h"
#include "core/settings/INISettingsObject.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/discovery/InstanceListLoader.h"

#include <QDebug>
#include <QFileInfo>

#include <utility>

namespace {

// Instances made per step of the interface thread: each step stays short enough for the window
// to paint between two of them.
constexpr int adoptionStep = 32;

} // namespace

void InstanceList::loadInBackground()
{
    if (m_loader)
        return;
    if (!m_groupFileRead)
        readGroupFile();
    QSet<QString> listed;
    for (const InstancePtr &instance : m_instances)
        listed.insert(instance->id());
    m_loader = std::make_unique<InstanceListLoader>(m_instanceRoots, listed);
    connect(m_loader.get(), &InstanceListLoader::discovered, this, &InstanceList::takeDiscovery);
    connect(m_loader.get(), &InstanceListLoader::readyRead, this, &InstanceList::adoptLoaded);
}

void InstanceList::takeDiscovery(const QStringList &ids, const QHash<QString, QString> &rootOfId)
{
    m_rootOfInstance = rootOfId;
    m_instancesKnown = true;
    QHash<QString, int> rowOfId = rowsById();
    for (const QString &id : ids) {
        if (rowOfId.remove(id) > 0)
            qInfo() << "Should keep and soft-reload" << id;
    }
    dropRows(rowOfId.values());
}

void InstanceList::adoptLoaded()
{
    if (!m_loader)
        return;
    std::vector<InstanceListLoader::Entry> entries = m_loader->take(adoptionStep);
    std::vector<InstancePtr> added;
    for (InstanceListLoader::Entry &entry : entries) {
        const QString settingsPath = FS::joinPaths(entry.instanceRoot, QStringLiteral("instance.cfg"));
        // Removed or renamed since it was read: an instance made now would write its settings
        // back into the folder the user took away. The reload that follows the change lists
        // what is there instead.
        if (!QFileInfo::exists(settingsPath))
            continue;
        auto settings = std::make_unique<INISettingsObject>(settingsPath, std::move(entry.settings));
        if (InstancePtr instance = openInstance(entry.id, entry.instanceRoot, std::move(settings)))
            added.push_back(std::move(instance));
    }
    appendInstances(std::move(added));
    // Whoever reacted to the new rows may have reloaded the list, which ends the load.
    if (!m_loader)
        return;
    if (m_loader->isDone())
        finishLoading();
    else if (int(entries.size()) == adoptionStep)
        QMetaObject::invokeMethod(this, &InstanceList::adoptLoaded, Qt::QueuedConnection);
}

void InstanceList::finishLoading()
{
    m_loader.reset();
    // A folder that came or went while the load ran, which the load may have missed.
    if (m_changesPending) {
        m_loadCutShort = true;
        reloadInstances();
        return;
    }
    migratePlayTime();
    emit instancesLoaded();
}

bool InstanceList::stopLoading()
{
    if (!m_loader)
        return false;
    m_loader.reset();
    return true;
}
