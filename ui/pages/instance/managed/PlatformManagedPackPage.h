#pragma once

#include "minecraft/modindex/ModIndex.h"
#include "modplatform/ResourceAPI.h"
#include "ui/pages/instance/managed/ManagedPackPage.h"

#include <memory>

// The page of a pack installed from a platform that lists the pack's versions: the versions,
// the chosen one's changelog, and the update to it or to a pack file. Each platform says how it
// tells the installed version, where the changelog comes from and what its pack files are.
class PlatformManagedPackPage : public ManagedPackPage {
    Q_OBJECT

public:
    ~PlatformManagedPackPage() override;

public slots:
    void suggestVersion() override;
    void update() override;
    void updateFromFile() override;

protected:
    PlatformManagedPackPage(BaseInstance *instance, const QString &helpPageId, ModPlatform::ResourceProvider provider,
                            std::unique_ptr<ResourceAPI> api);

    void parseManagedPack() override;
    QString packWebsiteUrl() const override;

    // The versions are being fetched; a platform may say so in the changelog meanwhile.
    virtual void versionsRequested() {}
    // Whether the instance holds this version.
    virtual bool isInstalled(const ModPlatform::IndexedVersion &version) const = 0;
    virtual void showChangelog(const ModPlatform::IndexedVersion &version) = 0;
    // The version name recorded with an update to this version; empty keeps none.
    virtual QString recordedName(const ModPlatform::IndexedVersion &version) const = 0;
    // The file dialog's filter for pack files of the platform.
    virtual QString packFileFilter() const = 0;

private:
    void fillVersions(const QList<ModPlatform::IndexedVersion> &versions);
    // The version chosen in the box; null when there is none.
    const ModPlatform::IndexedVersion *chosenVersion() const;

    ModPlatform::ResourceProvider m_provider;
    // The jobs it makes call back into it: it lives as long as the page.
    std::unique_ptr<ResourceAPI> m_api;
    Task::Ptr m_fetchJob;
    ModPlatform::IndexedPack::Ptr m_pack = std::make_shared<ModPlatform::IndexedPack>();
};
