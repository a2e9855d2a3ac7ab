#pragma once

#include "ui/pages/modplatform/ModpackStandInPage.h"

#include <QCoreApplication>

// The CurseForge modpack browser of the new-instance dialog.
class FlamePage : public ModpackStandInPage {
    Q_DECLARE_TR_FUNCTIONS(FlamePage)

public:
    explicit FlamePage(NewInstanceDialog *dialog)
        : ModpackStandInPage(dialog, QStringLiteral("flame"), tr("CurseForge"), QStringLiteral("flame"),
                             QStringLiteral("Flame-platform"))
    {
    }
};
