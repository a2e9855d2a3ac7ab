/*
 * Maps the CurseForge page's search term and sort box onto a query; PackSearchModel runs the
 * search itself.
 */
#include "ui/pages/modplatform/flame/FlameModel.h"

#include "modplatform/flame/FlameAPI.h"

#include <QRegularExpression>

namespace Flame {

ListModel::ListModel(QObject *parent)
    : PackSearchModel(std::make_unique<FlameAPI>(), QStringLiteral("FlamePacks"), QStringLiteral("Flame"), parent)
{
}

void ListModel::searchWithTerm(const QString &term, int sortIndex, std::shared_ptr<ModFilterWidget::Filter> filter,
                               bool filterChanged)
{
    // Must be worked out before m_currentSort is overwritten, or a new order would pass as
    // unchanged.
    const bool sortChanged = sortIndex != m_currentSort;
    m_currentSort = sortIndex;
    search(term, sortChanged, std::move(filter), filterChanged);
}

QString ListModel::projectIdOf(const QString &term) const
{
    // "#1234" gives "1234"; "#12a" or "1234" gives a null string.
    static const QRegularExpression projectId(QStringLiteral("^#[0-9]+$"));
    return projectId.match(term).hasMatch() ? term.mid(1) : QString();
}

ResourceAPI::SortOrder ListModel::sortOrder() const
{
    return ResourceAPI::SortOrder{unsigned(m_currentSort + 1), QString(), {}};
}

} // namespace Flame
