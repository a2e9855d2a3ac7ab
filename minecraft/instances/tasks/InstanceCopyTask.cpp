#include "minecraft/instances/tasks/InstanceCopyTask.h"

#include "core/files/FileClone.h"
#include "core/files/FileCopy.h"
#include "core/files/links/FileLink.h"
#include "core/files/FileSystem.h"
#include "core/files/PathRules.h"
#include "core/files/RegularFile.h"
#include "core/settings/INISettingsObject.h"
#include "core/text/Filters.h"
#include "core/text/Json.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/NullInstance.h"

#include <QDebug>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <QtConcurrent>

namespace {

// Names inside the game folder ("minecraft" or ".minecraft") that each unchecked option leaves out.
QStringList excludedNames(const InstanceCopyOptions &options)
{
    QStringList names;
    if (!options.copySaves)
        names << QStringLiteral("saves");
    if (!options.copyGameOptions)
        names << QStringLiteral("options.txt");
    if (!options.copyResourcePacks)
        names << QStringLiteral("resourcepacks") << QStringLiteral("texturepacks");
    if (!options.copyShaderPacks)
        names << QStringLiteral("shaderpacks");
    if (!options.copyServers)
        names << QStringLiteral("servers.dat") << QStringLiteral("servers.dat_old")
              << QStringLiteral("server-resource-packs");
    if (!options.copyMods)
        names << QStringLiteral("coremods") << QStringLiteral("mods") << QStringLiteral("config");
    if (!options.copyScreenshots)
        names << QStringLiteral("screenshots");
    return names;
}

QString filterTextFor(const InstanceCopyOptions &options, bool linking)
{
    QStringList parts;
    for (const QString &name : excludedNames(options))
        parts << QStringLiteral("[.]?minecraft/") + name;
    // A linked "instance.cfg" would share the source's identity; the copy gets a fresh one.
    if (linking)
        parts << QStringLiteral("instance.cfg");
    return parts.join(QLatin1Char('|'));
}

// Once cancelled, the operations skip every further file, so a large tree ends at once.
FS::PathMatcher cancellable(FS::PathMatcher matcher, std::shared_ptr<std::atomic_bool> cancelled)
{
    return [matcher = std::move(matcher), cancelled = std::move(cancelled)](const QString &path) {
        return cancelled->load() || (matcher && matcher(path));
    };
}

} // namespace

// Counts on the worker and sends each new value to the task as a queued call: the task's
// members belong to its own thread. Calls left in the queue when the task goes are dropped.
class InstanceCopyTask::Progress {
public:
    explicit Progress(Task *task) : m_task(task) {}

    void addTotal(qint64 count)
    {
        m_total += count;
        m_current = 0;
        post();
    }
    void restart()
    {
        m_current = 0;
        post();
    }
    void step()
    {
        ++m_current;
        post();
    }

private:
    void post()
    {
        QMetaObject::invokeMethod(
            m_task, [task = m_task, current = m_current, total = m_total] { task->setProgress(current, total); },
            Qt::QueuedConnection);
    }

    Task *m_task; // not owned; waits for the worker before it goes
    qint64 m_current = 0;
    qint64 m_total = 0;
};

InstanceCopyTask::InstanceCopyTask(BaseInstance *source, const InstanceCopyOptions &options)
    : m_source(source), m_keepPlayTime(options.keepPlayTime), m_cancelled(std::make_shared<std::atomic_bool>(false))
{
    m_plan.useSymLinks = options.useSymLinks;
    m_plan.useHardLinks = options.useHardLinks && options.linkRecursively;
    m_plan.dontLinkSaves = options.dontLinkSaves && options.linkRecursively && options.copySaves;
    m_plan.linkRecursively = options.linkRecursively;
    m_plan.useClone = options.useClone;
    m_filterText = filterTextFor(options, m_plan.useSymLinks || m_plan.useHardLinks);
    qDebug() << "CopyFilters:" << m_filterText;
    if (!m_filterText.isEmpty())
        m_plan.matcher =
            Filters::regexp(QRegularExpression(m_filterText, QRegularExpression::CaseInsensitiveOption));
    connect(&m_watcher, &QFutureWatcher<bool>::finished, this, &InstanceCopyTask::copyFinished);
}

InstanceCopyTask::~InstanceCopyTask()
{
    stopWorker();
}

void InstanceCopyTask::stopWorker()
{
    m_cancelled->store(true);
    if (m_future.isRunning())
        m_future.waitForFinished();
}

bool InstanceCopyTask::abort()
{
    if (!m_future.isRunning())
        return false;
    // The worker stops at its next file; the task ends once it has, so whoever removes the
    // staging folder afterwards never races it.
    m_cancelled->store(true);
    return true;
}

void InstanceCopyTask::executeTask()
{
    setStatus(tr("Copying instance %1").arg(m_source->instanceName()));
    m_cancelled->store(false);

    Plan plan = m_plan;
    plan.source = m_source->instanceRoot();
    plan.destination = stagingPath();
    plan.sourceSaves = FS::joinPaths(m_source->gameFolder(), QStringLiteral("saves"));

    m_future = QtConcurrent::run([plan, cancelled = m_cancelled, task = this] {
        Progress progress(task);
        return copyWork(plan, cancelled, progress);
    });
    m_watcher.setFuture(m_future);
}

bool InstanceCopyTask::copyWork(const Plan &plan, const std::shared_ptr<std::atomic_bool> &cancelled,
                                Progress &progress)
{
    const FS::PathMatcher matcher = cancellable(plan.matcher, cancelled);
    if (plan.useClone) {
        FS::clone cloner(plan.source, plan.destination);
        cloner.setMatcher(matcher);
        cloner.runAt(QString(), true);
        progress.addTotal(cloner.cloned());
        QObject::connect(&cloner, &FS::clone::fileCloned, [&progress] { progress.step(); });
        return cloner.runAt(QString(), false);
    }
    if (plan.useSymLinks || plan.useHardLinks)
        return linkWork(plan, cancelled, progress);

    FS::copy copier(plan.source, plan.destination);
    copier.setMatcher(matcher);
    copier.run(true);
    progress.addTotal(copier.copied());
    QObject::connect(&copier, &FS::copy::fileCopied, [&progress] { progress.step(); });
    return copier.run(false);
}

bool InstanceCopyTask::linkWork(const Plan &plan, const std::shared_ptr<std::atomic_bool> &cancelled,
                                Progress &progress)
{
    FS::PathMatcher linkMatcher = plan.matcher;
    std::unique_ptr<FS::copy> savesCopy;
    if (plan.dontLinkSaves) {
        // Decided before any link exists, so it names the folder the new instance will use.
        const QString savesTarget =
            FS::joinPaths(MinecraftInstance::gameFolderIn(plan.destination), QStringLiteral("saves"));
        savesCopy = std::make_unique<FS::copy>(QDir::cleanPath(plan.sourceSaves), QDir::cleanPath(savesTarget));
        savesCopy->setMatcher(cancellable({}, cancelled));
        savesCopy->run(true);
        progress.addTotal(savesCopy->copied());
        QObject::connect(savesCopy.get(), &FS::copy::fileCopied, [&progress] { progress.step(); });
        // Linked saves would stand where the copy writes: copying onto a link fails, and
        // writing through one would change the source's worlds.
        const QRegularExpression saves(QStringLiteral("^[.]?minecraft/saves(/|$)"),
                                       QRegularExpression::CaseInsensitiveOption);
        linkMatcher = [matcher = plan.matcher, saves](const QString &path) {
            return (matcher && matcher(path)) || saves.match(path).hasMatch();
        };
    }

    FS::create_link linker(plan.source, plan.destination);
    linker.setRecursive(true);
    linker.setMaxDepth(plan.linkRecursively ? -1 : 0);
    linker.setUseHardLinks(plan.useHardLinks);
    linker.setMatcher(cancellable(linkMatcher, cancelled));
    linker.run(QString(), true);
    progress.addTotal(linker.linksToMake().size());
    QObject::connect(&linker, &FS::create_link::fileLinked, [&progress] { progress.step(); });

    if (linker.run(QString(), false))
        return !savesCopy || savesCopy->run(false);
    // Hard links need no rights beyond the files' own: a privileged run would fail the same way.
    if (plan.useHardLinks || cancelled->load())
        return false;

    progress.restart();
    qDebug() << "EXPECTED: Link failure, Windows requires permissions for symlinks";
    qDebug() << "attempting to run with privelage";
    const bool linked = linker.waitForPrivileged(QString());
    return linked && (!savesCopy || savesCopy->run(false));
}

void InstanceCopyTask::copyFinished()
{
    if (m_cancelled->load()) {
        emitFailed(tr("Instance folder copy has been aborted."));
        return;
    }
    if (!m_future.result()) {
        emitFailed(tr("Instance folder copy failed."));
        return;
    }

    const QString destination = stagingPath();
    NullInstance copy(globalSettings(),
                      std::make_unique<INISettingsObject>(FS::joinPaths(destination, QStringLiteral("instance.cfg"))),
                      destination);
    copy.assignName(composedName());
    copy.assignIcon(iconKey());
    copy.regenerateUuid();
    if (!m_keepPlayTime)
        copy.resetPlayTime();
    if (m_plan.useSymLinks)
        recordLinkedSource(copy);
    emitSucceeded();
}

void InstanceCopyTask::recordLinkedSource(BaseInstance &copy)
{
    QStringList linked = copy.linkedInstanceIds();
    linked.append(m_source->id());
    copy.settingsObject()->setValue(QStringLiteral("linkedInstances"), Json::stringListToText(linked));

    // The game reads the list from its own folder.
    const QString gameFolder = MinecraftInstance::gameFolderIn(stagingPath());
    if (QFileInfo(gameFolder).isSymLink()) {
        // Linked as a whole, the folder is the source's: writing there would change the source.
        qWarning() << "Not writing allowed_symlinks.txt: the game folder" << gameFolder << "is a link";
        return;
    }
    const QString path = FS::joinPaths(gameFolder, QStringLiteral("allowed_symlinks.txt"));
    const QFileInfo info(path);
    QByteArray content;
    if (FS::entryExists(path)) {
        auto read = FS::readRegularFile(path);
        if (!read) {
            // What could not be read is not replaced by a list that lacks it.
            qCritical() << "Failed to read symlink" << read.error();
            return;
        }
        content = *read;
        if (!content.isEmpty() && !content.endsWith('\n'))
            content.append('\n');
    }
    content.append(m_source->gameFolder().toUtf8());
    content.append('\n');
    // A linked list is the source's file; the copy gets a file of its own.
    if (info.isSymLink())
        FS::removePath(path);
    if (auto written = FS::writeBytes(path, content); !written)
        qCritical() << "Failed to write symlink :" << written.error();
}
