#pragma once

#include "ui/pages/instance/StandInPage.h"

#include <QCoreApplication>

class BaseInstance;
class ModFolderModel;

// The page of the instance's loader mods; its body comes later.
class ModFolderPage : public StandInPage {
public:
    ModFolderPage(BaseInstance * /*instance*/, ModFolderModel * /*model*/)
        : StandInPage(QStringLiteral("mods"), QStringLiteral("loadermods"), QStringLiteral("Loader-mods"))
    {
    }

    QString displayName() const override { return QCoreApplication::translate("ModFolderPage", "Mods"); }

    // The file picker's filter; "%1" stands for the page's name.
    void setFilter(const QString &filter) { m_fileSelectFilter = filter; }
    QString fileSelectFilter() const { return m_fileSelectFilter; }

private:
    QString m_fileSelectFilter;
};
