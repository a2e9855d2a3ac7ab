#pragma once

#include "core/Expected.h"
#include "core/settings/IniStore.h"
#include "modplatform/modpacks/OldPackFiles.h"

#include <QString>

#include <optional>

class InstanceTask;

// What an install of a Modrinth or CurseForge pack over an instance made from an older version
// keeps from its start until its commit: the older version's files with what they held when
// placed, which of them may go, and the instance's settings as the update found them.
class PackUpdate {
public:
    OldPackFiles &oldFiles() { return m_oldFiles; }
    const OldPackFiles &oldFiles() const { return m_oldFiles; }
    void setJudged(const OldPackFiles::Judged &judged) { m_judged = judged; }

    // Copies the instance's settings file into the staging folder (PackContent::keepInstanceSettings).
    Expected<void> keepInstanceSettings(const QString &instanceRoot, const QString &stagingPath);
    // For InstanceTask::prepareCommit: carries the settings the update changed into the
    // instance's file as it is now, and leaves task the removals whose files did not change since
    // they were judged.
    Expected<void> prepareCommit(InstanceTask &task, const QString &instanceRoot, const QString &stagingPath);

private:
    OldPackFiles m_oldFiles;
    OldPackFiles::Judged m_judged;
    std::optional<IniStore> m_settingsAtStart;
    // The settings as the update wrote them, read at the first attempt to commit: a later
    // attempt (the system refused a step) finds the staged file merged already.
    std::optional<IniStore> m_settingsOfUpdate;
};
