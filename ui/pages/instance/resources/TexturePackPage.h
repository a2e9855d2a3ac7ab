#pragma once

#include "ui/pages/instance/resources/ExternalPackPage.h"

class TexturePackFolderModel;

// The instance's texture packs, the format before resource packs. Listed only for game versions
// that take texture packs.
class TexturePackPage : public ExternalPackPage {
    Q_OBJECT

public:
    // instance: not owned, may be null; model: the instance's texture pack model (not owned).
    TexturePackPage(BaseInstance *instance, TexturePackFolderModel *model);

    QString id() const override { return QStringLiteral("texturepacks"); }
    QString displayName() const override { return tr("Texture packs"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("resourcepacks")); }
    QString helpPage() const override { return QStringLiteral("Texture-packs"); }
    bool shouldDisplay() const override;

public slots:
    void updateFrame(const QModelIndex &current, const QModelIndex &previous) override;
    void downloadTexturePacks();
    void downloadDialogFinished(int result);
    void updateTexturePacks();
    void deleteTexturePackMetadata();
    void changeTexturePackVersion();

protected:
    Texts packTexts() const override;
};
