#pragma once

#include "ui/pages/instance/StandInPage.h"

#include <QCoreApplication>

// The page of the screenshots in the folder; its body comes later.
class ScreenshotsPage : public StandInPage {
public:
    explicit ScreenshotsPage(const QString & /*screenshotsFolder*/)
        : StandInPage(QStringLiteral("screenshots"), QStringLiteral("screenshots"),
                      QStringLiteral("Screenshots-management"))
    {
    }

    QString displayName() const override
    {
        return QCoreApplication::translate("ScreenshotsPage", "Screenshots");
    }
};
