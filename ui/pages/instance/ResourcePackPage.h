#pragma once

#include "ui/pages/instance/StandInPage.h"
#include "minecraft/instances/BaseInstance.h"

#include <QCoreApplication>
#include <QPointer>

class ResourcePackFolderModel;

// The page of the instance's resource packs; its body comes later.
// Listed unless the game takes texture packs instead, or no packs at all.
class ResourcePackPage : public StandInPage {
public:
    ResourcePackPage(BaseInstance *instance, ResourcePackFolderModel * /*model*/)
        : StandInPage(QStringLiteral("resourcepacks"), QStringLiteral("resourcepacks"),
                      QStringLiteral("Resource-packs"), [instance = QPointer<BaseInstance>(instance)] {
                          const QSet<QString> traits = instance ? instance->profileTraits() : QSet<QString>();
                          return !traits.contains(QStringLiteral("no-texturepacks")) &&
                                 !traits.contains(QStringLiteral("texturepacks"));
                      })
    {
    }

    QString displayName() const override
    {
        return QCoreApplication::translate("ResourcePackPage", "Resource Packs");
    }
};
