#pragma once

#include "ui/pages/instance/StandInPage.h"

#include <QCoreApplication>

class BaseInstance;
class ShaderPackFolderModel;

// The page of the instance's shader packs; its body comes later.
class ShaderPackPage : public StandInPage {
public:
    ShaderPackPage(BaseInstance * /*instance*/, ShaderPackFolderModel * /*model*/)
        : StandInPage(QStringLiteral("shaderpacks"), QStringLiteral("shaderpacks"),
                      QStringLiteral("shader-packs"))
    {
    }

    QString displayName() const override
    {
        return QCoreApplication::translate("ShaderPackPage", "Shader Packs");
    }
};
