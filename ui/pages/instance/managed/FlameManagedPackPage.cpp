/*
 * Fills the managed-pack page for CurseForge, matching files by numeric id and fetching the
 * changelog of the chosen file. One job at a time may report to the page: a new choice and the
 * destructor both go through dropChangelogJob() first.
 */
#include "ui/pages/instance/managed/FlameManagedPackPage.h"

#include "minecraft/instances/BaseInstance.h"
#include "modplatform/flame/FlameAPI.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

FlameManagedPackPage::FlameManagedPackPage(BaseInstance *instance)
    : PlatformManagedPackPage(instance, QStringLiteral("curseforge-managed-pack"), ModPlatform::ResourceProvider::FLAME,
                              std::make_unique<FlameAPI>())
{
}

FlameManagedPackPage::~FlameManagedPackPage()
{
    dropChangelogJob();
}

void FlameManagedPackPage::dropChangelogJob()
{
    if (!m_changelogJob)
        return;
    // Disconnecting comes before abort(), so the end of the dropped job cannot write into the
    // changelog view.
    m_changelogJob->disconnect(this);
    if (m_changelogJob->isRunning())
        m_changelogJob->abort();
}

bool FlameManagedPackPage::isInstalled(const ModPlatform::IndexedVersion &version) const
{
    bool ok = false;
    const int installed = m_instance ? m_instance->managedPackVersionId().toInt(&ok) : 0;
    // toInt() yields 0 for a recorded id that is no number; without ok, that would match a file
    // whose id is also 0.
    return ok && version.fileId.toInt() == installed;
}

void FlameManagedPackPage::showChangelog(const ModPlatform::IndexedVersion &version)
{
    // The changelog arrives later; the choice may have moved on by then.
    dropChangelogJob();
    m_changelog->setDescriptionHtml(QString());
    FlameAPI::ChangelogJob request = m_api.fileChangelog(m_instance->managedPackId().toInt(), version.fileId.toInt());
    m_changelogJob = request.job;
    if (!m_changelogJob)
        return;
    // The lambda holds the changelog text until the job succeeds. An empty text leaves the view as
    // cleared above.
    connect(m_changelogJob.get(), &Task::succeeded, this, [this, changelog = request.changelog] {
        if (!changelog->isEmpty())
            m_changelog->setDescriptionHtml(*changelog);
    });
    m_changelogJob->start();
}

QString FlameManagedPackPage::recordedName(const ModPlatform::IndexedVersion &) const
{
    return {};
}

QString FlameManagedPackPage::packFileFilter() const
{
    return tr("CurseForge pack") + QStringLiteral(" (*.zip)");
}
