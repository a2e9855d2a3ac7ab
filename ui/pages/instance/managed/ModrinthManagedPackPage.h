#pragma once

#include "modplatform/ModIndex.h"
#include "modplatform/modrinth/ModrinthAPI.h"
#include "ui/pages/instance/managed/ManagedPackPage.h"

// The page of a pack installed from Modrinth: its versions with their Markdown changelogs.
class ModrinthManagedPackPage : public ManagedPackPage {
    Q_OBJECT

public:
    explicit ModrinthManagedPackPage(BaseInstance *instance);
    ~ModrinthManagedPackPage() override;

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
    ModrinthAPI m_api;
    Task::Ptr m_fetchJob;
    ModPlatform::IndexedPack::Ptr m_pack = std::make_shared<ModPlatform::IndexedPack>();
};
