/*
 * Copies a world into a target folder under a new name by giving startJob two functions: one does
 * the copying, the other reports the outcome and reloads the world list. They share one result
 * object, which carries success or the reason for failure from the first to the second.
 */
#include "minecraft/world/CopyWorldTask.h"

#include "minecraft/world/World.h"
#include "minecraft/world/WorldList.h"

#include <QDebug>

#include <memory>

CopyWorldTask::CopyWorldTask(WorldList *list, QFileInfo source, QString targetFolder, QString newName)
    : WorldTask(list), m_source(std::move(source)), m_targetFolder(std::move(targetFolder)),
      m_newName(std::move(newName))
{
}

void CopyWorldTask::executeTask()
{
    // Starts as a failure without a text, so the early return for an invalid world still fails the
    // task, with just the general message.
    auto copied = std::make_shared<Expected<void>>(Unexpected(QString()));
    startJob(
        tr("Copying world..."), m_newName,
        [copied, path = m_source.filePath(), target = m_targetFolder, newName = m_newName] {
            World world{QFileInfo(path)};
            if (!world.isValid())
                return;
            *copied = world.installInto(target, newName);
            if (!*copied)
                qWarning() << "Cannot copy the world" << path << ":" << copied->error();
        },
        [this, copied] {
            if (!*copied) {
                // The reason names the disk when it was full.
                const QString reason = copied->error();
                emitFailed(reason.isEmpty() ? tr("Failed to copy world.")
                                            : tr("Failed to copy world.") + QLatin1Char(' ') + reason);
                return;
            }
            // The copy counts as a success even when there is no list left to reload.
            if (m_list)
                m_list->reload();
            setProgress(1, 1);
            emitSucceeded();
        });
}
