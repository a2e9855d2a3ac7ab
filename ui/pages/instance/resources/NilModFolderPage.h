#pragma once

#include "ui/pages/instance/resources/ModFolderPage.h"

// The mods of the instance's "nilmods" folder; listed only while that folder exists.
class NilModFolderPage : public ModFolderPage {
    Q_OBJECT

public:
    NilModFolderPage(BaseInstance *instance, ModFolderModel *model, QWidget *parent = nullptr);

    QString id() const override { return QStringLiteral("nilmods"); }
    QString displayName() const override { return tr("Nilmods"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("coremods")); }
    QString helpPage() const override { return QStringLiteral("Nilmods"); }
    bool shouldDisplay() const override;
};
