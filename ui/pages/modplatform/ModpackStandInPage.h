#pragma once

#include "ui/pages/modplatform/ModpackProviderBasePage.h"

#include <QWidget>

class NewInstanceDialog;

// A modpack platform's page whose browser is not built yet: it has its id, name and place in the
// new-instance dialog and keeps the search text it is handed, but is not listed, since it has
// nothing to offer. The named platform pages derive from it until they are built.
class ModpackStandInPage : public QWidget, public ModpackProviderBasePage {
public:
    ModpackStandInPage(NewInstanceDialog *dialog, const QString &pageId, const QString &name,
                       const QString &iconName, const QString &helpPageId);

    QString id() const override { return m_id; }
    QString displayName() const override { return m_name; }
    QIcon icon() const override { return QIcon::fromTheme(m_iconName); }
    QString helpPage() const override { return m_helpPage; }
    bool shouldDisplay() const override { return false; }
    void setSearchTerm(const QString &term) override { m_searchTerm = term; }
    QString searchTerm() const override { return m_searchTerm; }

protected:
    NewInstanceDialog *m_dialog; // not owned

private:
    QString m_id;
    QString m_name;
    QString m_iconName;
    QString m_helpPage;
    QString m_searchTerm;
};
