#pragma once

#include "ui/pages/modplatform/ModpackStandInPage.h"

#include <QCoreApplication>

// The Technic modpack browser of the new-instance dialog.
class TechnicPage : public ModpackStandInPage {
    Q_DECLARE_TR_FUNCTIONS(TechnicPage)

public:
    explicit TechnicPage(NewInstanceDialog *dialog)
        : ModpackStandInPage(dialog, QStringLiteral("technic"), tr("Technic"), QStringLiteral("technic"),
                             QStringLiteral("Technic-platform"))
    {
    }
};
