#include "modplatform/export/PackExportTask.h"

#include "core/archive/ArchiveOperations.h"
#include "core/archive/ExportToZipTask.h"
#include "core/tasks/TaskStepProgress.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/resources/Resource.h"

#include <QCoreApplication>

#include <memory>

PackExportTask::PackExportTask(MinecraftInstance *instance, QString outputPath, Filter filter)
    : Task(true), m_instance(instance), m_gameDir(instance->gameFolder()), m_outputPath(std::move(outputPath)),
      m_filter(std::move(filter))
{
}

PackExportTask::~PackExportTask()
{
    // The subtask would otherwise report to a task that is gone; the creator still hears the end.
    if (m_subtask)
        disconnect(m_subtask.get(), nullptr, this, nullptr);
    if (isRunning()) {
        if (m_subtask)
            m_subtask->abort();
        emitAborted();
    }
}

bool PackExportTask::abort()
{
    if (!m_subtask)
        return false;
    m_subtask->abort();
    return true;
}

void PackExportTask::scanFiles()
{
    setAbortable(false);
    QCoreApplication::processEvents();

    m_files.clear();
    // The export holds exactly what the file tree offers: hidden files too, and nothing that a
    // link leads to outside the instance.
    ZLRZip::FileListOptions options;
    options.includeHidden = true;
    options.confineTo = QDir(m_instance->instanceRoot()).canonicalPath();
    if (!ZLRZip::collectFileList(m_gameDir.absolutePath(), QString(), &m_files, m_filter, options)) {
        emitFailed(tr("Could not search for files"));
        return;
    }

    // One rescan only: a later updateFinished (another rescan asked for meanwhile) must not start
    // a second archive into the same file. A rescan asked for while one runs is run after it,
    // and only that one's end is announced, so the first announcement is ours.
    ResourceFolderModel *mods = m_instance->modsModel();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(mods, &ResourceFolderModel::updateFinished, this, [this, connection] {
        disconnect(*connection);
        hashFiles();
    });
    mods->update();
}

void PackExportTask::runSubtask(const Task::Ptr &task, std::function<void()> onSucceeded,
                                std::function<void(const QString &)> onFailed)
{
    m_subtask = task;
    connect(task.get(), &Task::succeeded, this, [this, onSucceeded = std::move(onSucceeded)] {
        releaseSubtask();
        onSucceeded();
    });
    connect(task.get(), &Task::failed, this, [this, onFailed = std::move(onFailed)](const QString &reason) {
        releaseSubtask();
        if (onFailed)
            onFailed(reason);
        else
            emitFailed(reason);
    });
    connect(task.get(), &Task::aborted, this, [this] {
        releaseSubtask();
        emitAborted();
    });
    task->start();
}

void PackExportTask::releaseSubtask()
{
    if (!m_subtask)
        return;
    disconnect(m_subtask.get(), nullptr, this, nullptr);
    // The job may still be inside its own ending signal; it goes once that returned.
    Task::Ptr ending = std::move(m_subtask);
    QMetaObject::invokeMethod(this, [ending] {}, Qt::QueuedConnection);
}

void PackExportTask::writeArchive(const QHash<QString, QByteArray> &generated, const QStringList &skipped)
{
    setStatus(tr("Adding files..."));
    auto archive = makeShared<ZLRZip::ExportToZipTask>(m_outputPath, m_gameDir, m_files, QStringLiteral("overrides/"),
                                                       true);
    for (auto it = generated.cbegin(); it != generated.cend(); ++it)
        archive->addGeneratedFile(it.key(), it.value());
    archive->setSkippedPaths(skipped);

    reportAsStep(archive.get());
    runSubtask(archive, [this] { emitSucceeded(); });
}

// The subtask's progress, status and end show as one step record of this export.
void PackExportTask::reportAsStep(Task *task)
{
    auto record = std::make_shared<TaskStepProgress>();
    connect(task, &Task::progress, this, [this, record](qint64 current, qint64 total) {
        record->update(current, total);
        emit stepProgress(*record);
    });
    connect(task, &Task::status, this, [this, record](const QString &text) {
        record->status = text;
        emit stepProgress(*record);
    });
    connect(task, &Task::failed, this, [this, record] {
        record->state = TaskStepState::Failed;
        emit stepProgress(*record);
    });
    // Before the export's own handlers, which let go of the subtask.
    connect(task, &Task::succeeded, this, [this, record] {
        record->state = TaskStepState::Succeeded;
        emit stepProgress(*record);
    });
    connect(task, &Task::stepProgress, this, [this](const TaskStepProgress &step) { propagateStepProgress(step); });
}

QString PackExportTask::relativePath(const QFileInfo &file) const
{
    return m_gameDir.relativeFilePath(file.absoluteFilePath());
}

Resource *PackExportTask::resourceOf(const QFileInfo &file, const QList<Resource *> &resources) const
{
    for (Resource *resource : resources) {
        if (resource->fileinfo() == file)
            return resource;
    }
    return nullptr;
}
