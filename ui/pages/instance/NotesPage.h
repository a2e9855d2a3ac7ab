#pragma once

#include "ui/pages/instance/StandInPage.h"

#include <QCoreApplication>

class BaseInstance;

// The page of the instance's notes; its body comes later.
class NotesPage : public StandInPage {
public:
    explicit NotesPage(BaseInstance * /*instance*/)
        : StandInPage(QStringLiteral("notes"), QStringLiteral("notes"), QStringLiteral("Notes"))
    {
    }

    QString displayName() const override { return QCoreApplication::translate("NotesPage", "Notes"); }
};
