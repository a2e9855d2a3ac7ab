#pragma once

#include "ui/pages/instance/resources/ExternalPackPage.h"

class ShaderPackFolderModel;

// The instance's shader packs; always listed.
class ShaderPackPage : public ExternalPackPage {
    Q_OBJECT

public:
    // instance: not owned, may be null; model: the instance's shader pack model (not owned).
    ShaderPackPage(BaseInstance *instance, ShaderPackFolderModel *model);

    QString id() const override { return QStringLiteral("shaderpacks"); }
    QString displayName() const override { return tr("Shader Packs"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("shaderpacks")); }
    QString helpPage() const override { return QStringLiteral("shader-packs"); }
    bool shouldDisplay() const override { return true; }

public slots:
    void downloadShaderPack();
    void downloadDialogFinished(int result);
    void updateShaderPacks();
    void deleteShaderPackMetadata();
    void changeShaderPackVersion();

protected:
    Texts packTexts() const override;
};
