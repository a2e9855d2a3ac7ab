#pragma once

#include "ui/pages/modplatform/ModpackStandInPage.h"

#include <QCoreApplication>

namespace FTBImportAPP {

// The FTB App Import modpack browser of the new-instance dialog.
class ImportFTBPage : public ModpackStandInPage {
    Q_DECLARE_TR_FUNCTIONS(FTBImportAPP::ImportFTBPage)

public:
    explicit ImportFTBPage(NewInstanceDialog *dialog)
        : ModpackStandInPage(dialog, QStringLiteral("import_ftb"), tr("FTB App Import"),
                             QStringLiteral("ftb_logo"), QStringLiteral("FTB-import"))
    {
    }
};

} // namespace FTBImportAPP
