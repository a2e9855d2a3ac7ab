#pragma once

#include "modplatform/ModIndex.h"
#include "modplatform/flame/FlameAPI.h"
#include "ui/pages/instance/managed/ManagedPackPage.h"

// The page of a pack installed from CurseForge: its files, whose changelogs are fetched as one is chosen.
class FlameManagedPackPage : public ManagedPackPage {
    Q_OBJECT

public:
    explicit FlameManagedPackPage(BaseInstance *instance);
    ~FlameManagedPackPage() override;

public slots:
    void suggestVersion() override;
    void update() override;
    void updateFromFile() override;

protected:
    void parseManagedPack() override;
    QString packWebsiteUrl() const override;

private:
    void fillVersions(const QList<ModPlatform::IndexedVersion> &versions);

    // The jobs it makes call back into it: it lives as long as the page.
    FlameAPI m_api;
    Task::Ptr m_fetchJob;
    Task::Ptr m_changelogJob;
    ModPlatform::IndexedPack::Ptr m_pack = std::make_shared<ModPlatform::IndexedPack>();
};
