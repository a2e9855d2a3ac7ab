#pragma once

#include "ui/pages/modplatform/PackSearchModel.h"

#include <QString>

#include <memory>

namespace Flame {

// The CurseForge modpacks of the page's search, sorted as the page's sort box says; a
// "#<digits>" term looks up that CurseForge project.
class ListModel : public PackSearchModel {
    Q_OBJECT

public:
    explicit ListModel(QObject *parent);

    // CurseForge's sort field is one more than sortIndex.
    void searchWithTerm(const QString &term, int sortIndex, std::shared_ptr<ModFilterWidget::Filter> filter,
                        bool filterChanged) override;

protected:
    QString projectIdOf(const QString &term) const override;
    ResourceAPI::SortOrder sortOrder() const override;

private:
    int m_currentSort = 0;
};

} // namespace Flame
