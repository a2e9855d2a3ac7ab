#pragma once

#include "ui/pages/instance/StandInPage.h"

#include <QCoreApplication>

class BaseInstance;

// The page of the instance's server list; its body comes later.
class ServersPage : public StandInPage {
public:
    explicit ServersPage(BaseInstance * /*instance*/)
        : StandInPage(QStringLiteral("servers"), QStringLiteral("server"),
                      QStringLiteral("Servers-management"))
    {
    }

    QString displayName() const override { return QCoreApplication::translate("ServersPage", "Servers"); }
};
