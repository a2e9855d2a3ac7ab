#pragma once

#include "ui/pages/modplatform/ModpackStandInPage.h"

#include <QCoreApplication>

// The Modrinth modpack browser of the new-instance dialog.
class ModrinthPage : public ModpackStandInPage {
    Q_DECLARE_TR_FUNCTIONS(ModrinthPage)

public:
    explicit ModrinthPage(NewInstanceDialog *dialog)
        : ModpackStandInPage(dialog, QStringLiteral("modrinth"), tr("Modrinth"), QStringLiteral("modrinth"),
                             QStringLiteral("Modrinth-platform"))
    {
    }
};
