#pragma once

#include "ui/pages/instance/resources/ExternalPackPage.h"

class ResourcePackFolderModel;

// The instance's resource packs. Listed unless the game takes texture packs instead, or no packs
// at all.
class ResourcePackPage : public ExternalPackPage {
    Q_OBJECT

public:
    // instance: not owned, may be null; model: the instance's resource pack model (not owned).
    ResourcePackPage(BaseInstance *instance, ResourcePackFolderModel *model);

    QString id() const override { return QStringLiteral("resourcepacks"); }
    QString displayName() const override { return tr("Resource Packs"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("resourcepacks")); }
    QString helpPage() const override { return QStringLiteral("Resource-packs"); }
    bool shouldDisplay() const override;

public slots:
    void updateFrame(const QModelIndex &current, const QModelIndex &previous) override;
    void downloadResourcePacks();
    void downloadDialogFinished(int result);
    void updateResourcePacks();
    void deleteResourcePackMetadata();
    void changeResourcePackVersion();

protected:
    Texts packTexts() const override;
};
