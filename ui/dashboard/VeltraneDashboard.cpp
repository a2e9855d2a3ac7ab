// The dashboard's state: the home page, the selectors, the log preview and their formatting.

#include "ui/dashboard/VeltraneDashboard.h"

#include "client/ClientManager.h"
#include "client/ClientManifestFetchTask.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/launch/LaunchTask.h"
#include "minecraft/profile/PackProfile.h"
#include "ui/dashboard/VeltraneDashboardHost.h"
#include "ui/icons/IconList.h"
#include "ui/shell/VeltraneShellWidget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace {

const QString veltraneDashboardGameUid = QStringLiteral("net.minecraft");
const QString veltraneDashboardLoaderUid = QStringLiteral("net.fabricmc.fabric-loader");

QString veltraneDashboardComponent(BaseInstance *instance, const QString &uid)
{
    const auto *game = qobject_cast<MinecraftInstance *>(instance);
    return game ? game->packProfile()->versionOfComponent(uid) : QString();
}

} // namespace

VeltraneDashboard::VeltraneDashboard(const VeltraneDashboardServices &services, QObject *parent)
    : QObject(parent), m_services(services), m_clock([] { return QDateTime::currentDateTime(); })
{
    Q_ASSERT(services.host && services.shell && services.dialogs && services.instances && services.icons);
    m_clearBusyTimer.setSingleShot(true);
    m_clearBusyTimer.setInterval(1800);
    connect(&m_clearBusyTimer, &QTimer::timeout, this, &VeltraneDashboard::clearShellBusy);
    connect(&m_statFolders, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (BaseInstance *instance = m_services.host->selectedInstance())
            refreshFolderStats(instance);
    });
}

VeltraneDashboard::~VeltraneDashboard()
{
    for (const Task::Ptr &task : {m_clientTask, m_selectorFetch}) {
        if (!task)
            continue;
        disconnect(task.get(), nullptr, this, nullptr);
        if (task->isRunning())
            task->abort();
    }
}

QString VeltraneDashboard::relativeTimeText(qint64 stampMs) const
{
    if (stampMs <= 0)
        return tr("Never");
    const QDateTime now = m_clock();
    const qint64 seconds = std::max<qint64>(0, (now.toMSecsSinceEpoch() - stampMs) / 1000);
    if (seconds < 60)
        return tr("Just now");
    if (seconds < 3600)
        return tr("%1 min ago").arg(seconds / 60);
    if (seconds < 86400)
        return tr("%1 hr ago").arg(seconds / 3600);
    if (seconds < 172800)
        return tr("Yesterday");
    if (seconds < 604800)
        return tr("%1 days ago").arg(seconds / 86400);
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(stampMs).date(), QLocale::ShortFormat);
}

int VeltraneDashboard::countFolderEntries(const QString &path)
{
    const QDir folder(path);
    if (!folder.exists())
        return 0;
    return int(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted).size());
}

void VeltraneDashboard::refreshDashboard()
{
    refreshRecentInstances();
    BaseInstance *instance = m_services.host->selectedInstance();
    VeltraneShellWidget *shell = m_services.shell;
    if (instance) {
        refreshSelectedInstance(instance);
    } else {
        shell->setSelectedInstance({}, {}, {}, tr("Select an instance or press PLAY to create Veltrane Client."),
                                   false, false);
        watchFolders({});
        shell->setStats(QStringLiteral("0"), QStringLiteral("0"), tr("Never"));
        shell->setClientStatus({}, {}, tr("A managed Veltrane instance will be created on first play."));
    }
    refreshModuleStates(instance);
    refreshSelectors();
}

void VeltraneDashboard::refreshRecentInstances()
{
    QList<BaseInstance *> instances;
    InstanceList &list = *m_services.instances;
    for (int row = 0; row < list.rowCount(); ++row) {
        if (BaseInstance *instance = list.instanceAt(row))
            instances.append(instance);
    }
    std::sort(instances.begin(), instances.end(), [](BaseInstance *a, BaseInstance *b) {
        return a->lastLaunchStamp() > b->lastLaunchStamp();
    });
    QList<RecentInstanceEntry> entries;
    for (BaseInstance *instance : instances.first(std::min<qsizetype>(4, instances.size()))) {
        const QString game = veltraneDashboardComponent(instance, veltraneDashboardGameUid);
        QStringList parts;
        if (!game.isEmpty())
            parts << tr("Minecraft %1").arg(game);
        if (!veltraneDashboardComponent(instance, veltraneDashboardLoaderUid).isEmpty())
            parts << tr("Fabric");
        RecentInstanceEntry entry;
        entry.id = instance->id();
        entry.name = instance->instanceName();
        entry.subtitle = parts.isEmpty() ? tr("Minecraft instance") : parts.join(QStringLiteral("  \u2022  "));
        entry.lastPlayed = relativeTimeText(instance->lastLaunchStamp());
        entry.icon = m_services.icons->iconFor(instance->iconName()).pixmap(48, 48);
        entries.append(entry);
    }
    m_services.shell->setRecentInstances(entries);
}

void VeltraneDashboard::refreshSelectedInstance(BaseInstance *instance)
{
    VeltraneShellWidget *shell = m_services.shell;
    const QString detail = isManaged(instance)
                               ? tr("Veltrane managed profile \u2022 client files verified automatically")
                               : tr("Custom instance \u2022 use the Client page to convert/manage it with Veltrane");
    shell->setSelectedInstance(instance->instanceName(), veltraneDashboardComponent(instance, veltraneDashboardGameUid),
                               veltraneDashboardComponent(instance, veltraneDashboardLoaderUid), detail,
                               instance->canStartLaunch(), instance->isRunning());
    refreshFolderStats(instance);
    const QString installed = ClientManager::readState(instance).value(QStringLiteral("version")).toString();
    const QString channel = instance->settingsObject()->value(QStringLiteral("VeltraneChannel")).toString();
    shell->setClientStatus(installed, channel,
                           installed.isEmpty()
                               ? tr("Veltrane Client will install/update automatically before launch.")
                               : tr("Veltrane Client %1 is installed and tracked by the launcher.").arg(installed));
}

void VeltraneDashboard::refreshFolderStats(BaseInstance *instance)
{
    const QString gameFolder = instance->gameFolder();
    const QString mods = instance->modsFolder();
    const QString resourcePacks = QDir(gameFolder).filePath(QStringLiteral("resourcepacks"));
    // Their parents too: a folder made later (with the first mod of a new instance) is seen there.
    watchFolders({mods, resourcePacks, gameFolder, instance->instanceRoot()});
    m_services.shell->setStats(QString::number(countFolderEntries(mods)),
                               QString::number(countFolderEntries(resourcePacks)),
                               relativeTimeText(instance->lastLaunchStamp()));
}

void VeltraneDashboard::watchFolders(const QStringList &folders)
{
    QStringList wanted;
    for (const QString &folder : folders) {
        if (QFileInfo(folder).isDir())
            wanted << QFileInfo(folder).absoluteFilePath();
    }
    const QStringList watched = m_statFolders.directories();
    for (const QString &folder : watched) {
        if (!wanted.contains(folder))
            m_statFolders.removePath(folder);
    }
    for (const QString &folder : std::as_const(wanted)) {
        if (!watched.contains(folder))
            m_statFolders.addPath(folder);
    }
}

void VeltraneDashboard::refreshModuleStates(BaseInstance *instance)
{
    const auto on = [instance](const char *id, bool fallback) {
        return ClientManager::modulePreference(instance, QString::fromLatin1(id), fallback);
    };
    m_services.shell->setModuleStates(on("optimizers", true), on("fullbright", true), on("keystrokes", false),
                                      on("discord_rpc", true));
}

void VeltraneDashboard::fetchManifestForSelectors()
{
    // A Play or repair that fetches it shows its own result.
    if (m_selectorFetchTried || clientTaskRunning() || !ClientManager::manifestNeedsFetch())
        return;
    m_selectorFetchTried = true;
    m_selectorFetch = makeShared<ClientManifestFetchTask>();
    Task *task = m_selectorFetch.get();
    connect(task, &Task::finished, this, [this, task] {
        const bool ok = task->wasSuccessful();
        const QString reason = task->failReason();
        m_selectorFetch.reset();
        if (ok)
            refreshSelectors();
        else if (!clientTaskRunning())
            m_services.shell->setClientStatus({}, QString(), reason);
    });
    task->start();
}

void VeltraneDashboard::refreshSelectors()
{
    // Shown once it is there; until then the selectors hold what the instance says.
    fetchManifestForSelectors();
    QString error;
    const QList<ClientChannelInfo> channels = ClientManager::listChannels(&error);
    QStringList versions;
    QList<QPair<QString, QString>> entries;
    for (const ClientChannelInfo &channel : channels) {
        if (!versions.contains(channel.minecraft))
            versions.append(channel.minecraft);
        entries.append({channel.id, channel.version.isEmpty()
                                        ? channel.name
                                        : QStringLiteral("%1  \u2022  %2").arg(channel.name, channel.version)});
    }
    BaseInstance *instance = m_services.host->selectedInstance();
    QString currentVersion = instance ? veltraneDashboardComponent(instance, veltraneDashboardGameUid) : QString();
    QString currentChannel =
        instance ? instance->settingsObject()->value(QStringLiteral("VeltraneChannel")).toString() : QString();
    if (currentChannel.isEmpty())
        currentChannel = ClientManager::defaultChannelId();
    if (currentVersion.isEmpty() && !versions.isEmpty())
        currentVersion = versions.first();
    if (versions.isEmpty() && !currentVersion.isEmpty())
        versions.append(currentVersion);
    if (entries.isEmpty())
        entries.append({QStringLiteral("stable"), tr("Veltrane Stable")});
    m_services.shell->setSelectors(versions, entries, currentVersion, currentChannel);
    // A manifest that cannot be read is the news of the client status line.
    if (!error.isEmpty() && !m_selectorFetch)
        m_services.shell->setClientStatus({}, currentChannel, error);
}

void VeltraneDashboard::refreshLogPreview()
{
    VeltraneShellWidget *shell = m_services.shell;
    BaseInstance *instance = m_services.host->selectedInstance();
    if (!instance) {
        shell->setLogText(tr("Select an instance to view its latest Minecraft log."));
        return;
    }
    QFile log(QDir(instance->gameFolder()).filePath(QStringLiteral("logs/latest.log")));
    if (!log.open(QIODevice::ReadOnly)) {
        shell->setLogText(tr("No Minecraft log is available yet for %1. Launch it once, then logs will appear here.")
                              .arg(instance->instanceName()));
        return;
    }
    // The game keeps writing while this reads: the size read now is the end that is shown.
    const qint64 size = log.size();
    const qint64 start = std::max<qint64>(0, size - logPreviewBytes);
    if (start > 0)
        log.seek(start);
    QString text = QString::fromUtf8(log.read(size - start));
    if (text.isEmpty()) {
        shell->setLogText(tr("The current Minecraft log is empty."));
        return;
    }
    // The log page hides the session's secrets; the file is the same game's output.
    if (LaunchTask *launch = instance->launchTask())
        text = launch->censorPrivateInfo(text);
    shell->setLogText(text);
}
