#pragma once

#include "ui/pages/instance/StandInPage.h"

#include <QCoreApplication>

class BaseInstance;
class ModFolderModel;

// The page of the instance's core mods; its body comes later.
// Listed only for the Forge versions that load core mods from their own folder, which
// this page cannot tell yet: hidden.
class CoreModFolderPage : public StandInPage {
public:
    CoreModFolderPage(BaseInstance * /*instance*/, ModFolderModel * /*model*/)
        : StandInPage(QStringLiteral("coremods"), QStringLiteral("coremods"), QStringLiteral("Core-mods"),
                      [] { return false; })
    {
    }

    QString displayName() const override
    {
        return QCoreApplication::translate("CoreModFolderPage", "Core Mods");
    }
};
