/*
 * Keeps the rows of a PageModel whose page wants to be shown and that also pass the base class
 * filter.
 */
#include "ui/pages/PageEntryFilterModel.h"

#include "ui/pages/BasePage.h"
#include "ui/pages/PageModel.h"

bool PageEntryFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const auto *pages = qobject_cast<const PageModel *>(sourceModel());
    // at() below needs a row in range.
    if (!pages || sourceParent.isValid() || sourceRow < 0 || sourceRow >= pages->rowCount())
        return false;
    return pages->pages().at(sourceRow)->shouldDisplay() &&
           QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}
