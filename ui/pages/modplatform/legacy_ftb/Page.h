#pragma once

#include "ui/pages/modplatform/ModpackStandInPage.h"

#include <QCoreApplication>

namespace LegacyFTB {

// The FTB Legacy modpack browser of the new-instance dialog.
class Page : public ModpackStandInPage {
    Q_DECLARE_TR_FUNCTIONS(LegacyFTB::Page)

public:
    explicit Page(NewInstanceDialog *dialog)
        : ModpackStandInPage(dialog, QStringLiteral("legacy_ftb"), tr("FTB Legacy"),
                             QStringLiteral("ftb_logo"), QStringLiteral("FTB-legacy"))
    {
    }
};

} // namespace LegacyFTB
