#pragma once

#include "ui/pages/instance/StandInPage.h"
#include "minecraft/instances/BaseInstance.h"

#include <QCoreApplication>
#include <QPointer>

class TexturePackFolderModel;

// The page of the instance's texture packs (the format before resource packs); its body comes later.
// Listed only for game versions that take texture packs.
class TexturePackPage : public StandInPage {
public:
    TexturePackPage(BaseInstance *instance, TexturePackFolderModel * /*model*/)
        : StandInPage(QStringLiteral("texturepacks"), QStringLiteral("resourcepacks"),
                      QStringLiteral("Texture-packs"), [instance = QPointer<BaseInstance>(instance)] {
                          return instance &&
                                 instance->profileTraits().contains(QStringLiteral("texturepacks"));
                      })
    {
    }

    QString displayName() const override
    {
        return QCoreApplication::translate("TexturePackPage", "Texture packs");
    }
};
