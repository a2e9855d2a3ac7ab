#pragma once

#include "ui/pages/modplatform/ModpackStandInPage.h"

#include <QCoreApplication>

// The FTB modpack browser of the new-instance dialog.
class FtbPage : public ModpackStandInPage {
    Q_DECLARE_TR_FUNCTIONS(FtbPage)

public:
    explicit FtbPage(NewInstanceDialog *dialog)
        : ModpackStandInPage(dialog, QStringLiteral("ftb"), tr("FTB"), QStringLiteral("ftb_logo"),
                             QStringLiteral("FTB-platform"))
    {
    }
};
