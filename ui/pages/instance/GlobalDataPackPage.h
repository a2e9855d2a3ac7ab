#pragma once

#include "ui/pages/instance/StandInPage.h"
#include "minecraft/instances/BaseInstance.h"

#include <QCoreApplication>
#include <QPointer>

// The page of the data packs every world of the instance gets; its body comes later.
// Listed while the instance has data packs for all its worlds switched on.
class GlobalDataPackPage : public StandInPage {
public:
    explicit GlobalDataPackPage(BaseInstance *instance)
        : StandInPage(
              QStringLiteral("datapacks"), QStringLiteral("datapacks"), QStringLiteral("Data-packs"),
              [instance = QPointer<BaseInstance>(instance)] {
                  return instance &&
                         instance->settingsObject()->value(QStringLiteral("GlobalDataPacksEnabled")).toBool();
              })
    {
    }

    QString displayName() const override
    {
        return QCoreApplication::translate("GlobalDataPackPage", "Data Packs");
    }
};
