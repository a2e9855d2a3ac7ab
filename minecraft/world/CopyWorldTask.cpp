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
    auto copied = std::make_shared<bool>(false);
    startJob(
        tr("Copying world..."), m_newName,
        [copied, path = m_source.filePath(), target = m_targetFolder, newName = m_newName] {
            World world{QFileInfo(path)};
            if (!world.isValid())
                return;
            const auto installed = world.installInto(target, newName);
            if (!installed)
                qWarning() << "Cannot copy the world" << path << ":" << installed.error();
            *copied = bool(installed);
        },
        [this, copied] {
            if (!*copied) {
                emitFailed(tr("Failed to copy world."));
                return;
            }
            if (m_list)
                m_list->reload();
            setProgress(1, 1);
            emitSucceeded();
        });
}
