/*
 * Supplies the Modrinth answers to the hooks of PlatformManagedPackPage, which does the fetching,
 * listing and updating: the installed version is told by its name, and the changelog is the text
 * that came with the version.
 */
#include "ui/pages/instance/managed/ModrinthManagedPackPage.h"

#include "minecraft/instances/BaseInstance.h"
#include "modplatform/modrinth/ModrinthAPI.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

ModrinthManagedPackPage::ModrinthManagedPackPage(BaseInstance *instance)
    : PlatformManagedPackPage(instance, QStringLiteral("modrinth-managed-pack"), ModPlatform::ResourceProvider::MODRINTH,
                              std::make_unique<ModrinthAPI>())
{
}

void ModrinthManagedPackPage::versionsRequested()
{
    m_changelog->setPlainText(tr("Fetching changelogs..."));
}

bool ModrinthManagedPackPage::isInstalled(const ModPlatform::IndexedVersion &version) const
{
    // Compares the same field that recordedName() hands over with an update, so the two have to
    // change together. Without an instance no version counts as installed.
    return m_instance && version.name == m_instance->managedPackVersionName();
}

void ModrinthManagedPackPage::showChangelog(const ModPlatform::IndexedVersion &version)
{
    m_changelog->setDescription({.text = version.changelog, .format = RemoteText::Format::Markdown});
}

QString ModrinthManagedPackPage::recordedName(const ModPlatform::IndexedVersion &version) const
{
    return version.name;
}

QString ModrinthManagedPackPage::packFileFilter() const
{
    return tr("Modrinth pack") + QStringLiteral(" (*.mrpack *.zip)");
}
