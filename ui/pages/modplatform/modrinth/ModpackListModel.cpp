/*
 * Fits the general pack search to Modrinth. searchWithTerm() turns the index of the sort box into
 * a sort key, keeps it in m_currentSort and leaves the search itself to the base class. The
 * overrides supply what is special to Modrinth: the project id in a term, the sort order and the
 * message for an outdated API.
 */
#include "ui/pages/modplatform/modrinth/ModpackListModel.h"

#include "core/BuildInfo.h"
#include "modplatform/modrinth/ModrinthAPI.h"
#include "ui/pages/BasePage.h"

namespace Modrinth {

ModpackListModel::ModpackListModel(BasePage *ownerPage, QObject *parent)
    : PackSearchModel(std::make_unique<ModrinthAPI>(), QStringLiteral("ModrinthModpacks"), QStringLiteral("Modrinth"),
                      parent),
      m_ownerPage(ownerPage)
{
}

QStringList ModpackListModel::sortKeys()
{
    return {QStringLiteral("relevance"), QStringLiteral("downloads"), QStringLiteral("follows"),
            QStringLiteral("newest"),    QStringLiteral("updated"),   QStringLiteral("relevance")};
}

void ModpackListModel::searchWithTerm(const QString &term, int sortIndex,
                                      std::shared_ptr<ModFilterWidget::Filter> filter, bool filterChanged)
{
    const QStringList keys = sortKeys();
    if (sortIndex < 0 || sortIndex >= keys.size())
        return;
    const QString &sort = keys.at(sortIndex);
    // Keys are compared, not indexes: 0 and 5 both stand for "relevance", so going from one to the
    // other is no change. The new key is stored before search() runs, as sortOrder() reads it from
    // m_currentSort.
    const bool sortChanged = sort != m_currentSort;
    m_currentSort = sort;
    search(term, sortChanged, std::move(filter), filterChanged);
}

QString ModpackListModel::projectIdOf(const QString &term) const
{
    if (!term.startsWith(QLatin1Char('#')))
        return {};
    // Spaces around the id are dropped: "# abc " gives "abc".
    const QString id = term.mid(1).trimmed();
    // What cannot be a Modrinth id names no project: it is searched as text.
    return ModrinthAPI::isPlainId(id) ? id : QString();
}

ResourceAPI::SortOrder ModpackListModel::sortOrder() const
{
    return ResourceAPI::SortOrder{0, m_currentSort, {}};
}

QString ModpackListModel::failureMessage(const QString &reason, int status) const
{
    if (status != 409)
        return PackSearchModel::failureMessage(reason, status);
    return QStringLiteral("%1 %2").arg(m_ownerPage ? m_ownerPage->displayName() : QStringLiteral("Modrinth"),
                                       tr("API version too old!\nPlease update %1!").arg(BuildInfo::current().displayName));
}

} // namespace Modrinth
