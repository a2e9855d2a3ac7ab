#pragma once

#include "ui/pages/instance/StandInPage.h"
#include "minecraft/mod/ModFolderModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

class BaseInstance;

// The page of the instance's nil mods; its body comes later.
// Listed when the folder exists.
class NilModFolderPage : public StandInPage {
public:
    NilModFolderPage(BaseInstance * /*instance*/, ModFolderModel *model)
        : StandInPage(QStringLiteral("nilmods"), QStringLiteral("coremods"), QStringLiteral("Nilmods"),
                      [folder = model ? model->dir().absolutePath() : QString()] {
                          return !folder.isEmpty() && QFileInfo(folder).isDir();
                      })
    {
    }

    QString displayName() const override
    {
        return QCoreApplication::translate("NilModFolderPage", "Nilmods");
    }
};
