#pragma once

#include "ui/pages/BasePage.h"

#include <QString>

// A page of the new-instance dialog that browses one modpack platform. The dialog carries the
// search text from one such page to the next.
class ModpackProviderBasePage : public BasePage {
public:
    virtual void setSearchTerm(const QString &term) = 0;
    virtual QString searchTerm() const = 0;
};
