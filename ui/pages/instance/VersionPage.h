#pragma once

#include "ui/pages/instance/StandInPage.h"

#include <QCoreApplication>

class BaseInstance;

// The page of the instance's components; its body comes later.
class VersionPage : public StandInPage {
public:
    explicit VersionPage(BaseInstance * /*instance*/)
        : StandInPage(QStringLiteral("version"), QStringLiteral("minecraft"),
                      QStringLiteral("Instance-Version"))
    {
    }

    QString displayName() const override { return QCoreApplication::translate("VersionPage", "Version"); }
};
