#pragma once

#include "modplatform/flame/FlameAPI.h"
#include "ui/pages/instance/managed/PlatformManagedPackPage.h"

// The page of a pack installed from CurseForge: its files, whose changelogs are fetched as one is chosen.
class FlameManagedPackPage : public PlatformManagedPackPage {
    Q_OBJECT

public:
    explicit FlameManagedPackPage(BaseInstance *instance);
    ~FlameManagedPackPage() override;

protected:
    bool isInstalled(const ModPlatform::IndexedVersion &version) const override;
    void showChangelog(const ModPlatform::IndexedVersion &version) override;
    QString recordedName(const ModPlatform::IndexedVersion &version) const override;
    QString packFileFilter() const override;

private:
    void dropChangelogJob();

    FlameAPI m_api;
    Task::Ptr m_changelogJob;
};
