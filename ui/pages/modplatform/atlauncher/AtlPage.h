#pragma once

#include "ui/pages/modplatform/ModpackStandInPage.h"

#include <QCoreApplication>

// The ATLauncher modpack browser of the new-instance dialog.
class AtlPage : public ModpackStandInPage {
    Q_DECLARE_TR_FUNCTIONS(AtlPage)

public:
    explicit AtlPage(NewInstanceDialog *dialog)
        : ModpackStandInPage(dialog, QStringLiteral("atl"), tr("ATLauncher"), QStringLiteral("atlauncher"),
                             QStringLiteral("ATLauncher-platform"))
    {
    }
};
