#pragma once

#include "ui/pages/instance/managed/PlatformManagedPackPage.h"

// The page of a pack installed from Modrinth: its versions with their Markdown changelogs.
class ModrinthManagedPackPage : public PlatformManagedPackPage {
    Q_OBJECT

public:
    explicit ModrinthManagedPackPage(BaseInstance *instance);

protected:
    void versionsRequested() override;
    bool isInstalled(const ModPlatform::IndexedVersion &version) const override;
    void showChangelog(const ModPlatform::IndexedVersion &version) override;
    QString recordedName(const ModPlatform::IndexedVersion &version) const override;
    QString packFileFilter() const override;
};
