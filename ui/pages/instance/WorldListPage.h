#pragma once

#include "ui/pages/instance/StandInPage.h"

#include <QCoreApplication>

class BaseInstance;
class WorldList;

// The page of the instance's worlds; its body comes later.
class WorldListPage : public StandInPage {
public:
    WorldListPage(BaseInstance * /*instance*/, WorldList * /*worlds*/)
        : StandInPage(QStringLiteral("worlds"), QStringLiteral("worlds"), QStringLiteral("Worlds"))
    {
    }

    QString displayName() const override { return QCoreApplication::translate("WorldListPage", "Worlds"); }
};
