#pragma once

#include "ui/pages/instance/resources/ModFolderPage.h"

// The core mods of the old Forge versions that load them from a folder of their own: listed
// only for a Forge instance whose game was released before Forge dropped that folder.
class CoreModFolderPage : public ModFolderPage {
    Q_OBJECT

public:
    CoreModFolderPage(BaseInstance *instance, ModFolderModel *model, QWidget *parent = nullptr);

    QString id() const override { return QStringLiteral("coremods"); }
    QString displayName() const override { return tr("Core Mods"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("coremods")); }
    QString helpPage() const override { return QStringLiteral("Core-mods"); }
    bool shouldDisplay() const override;
};
