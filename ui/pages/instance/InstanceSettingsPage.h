#pragma once

#include "ui/pages/instance/StandInPage.h"

#include <QCoreApplication>

class BaseInstance;

// The page of the instance's own settings; its body comes later.
class InstanceSettingsPage : public StandInPage {
public:
    explicit InstanceSettingsPage(BaseInstance * /*instance*/)
        : StandInPage(QStringLiteral("settings"), QStringLiteral("instance-settings"),
                      QStringLiteral("Instance-settings"))
    {
    }

    QString displayName() const override
    {
        return QCoreApplication::translate("InstanceSettingsPage", "Settings");
    }
};
