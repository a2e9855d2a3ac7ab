#pragma once

#include "ui/pages/modplatform/PackSearchModel.h"

#include <QString>
#include <QStringList>

#include <memory>

class BasePage;
namespace Modrinth {

// The Modrinth modpacks of the page's search, sorted by the key of the page's sort box; a
// "#<id>" term looks up that Modrinth project.
class ModpackListModel : public PackSearchModel {
    Q_OBJECT

public:
    // ownerPage: the page that shows the list, not owned; its name goes into messages.
    ModpackListModel(BasePage *ownerPage, QObject *parent);

    // An unknown sortIndex searches nothing.
    void searchWithTerm(const QString &term, int sortIndex, std::shared_ptr<ModFilterWidget::Filter> filter,
                        bool filterChanged) override;

    // The sort keys in the order of the page's sort box.
    static QStringList sortKeys();

protected:
    QString projectIdOf(const QString &term) const override;
    ResourceAPI::SortOrder sortOrder() const override;
    QString failureMessage(const QString &reason, int status) const override;

private:
    BasePage *m_ownerPage; // not owned
    QString m_currentSort;
};

} // namespace Modrinth
