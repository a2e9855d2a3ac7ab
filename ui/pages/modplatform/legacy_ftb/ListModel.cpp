/*
 * Holds the rows of one pack list, adds warning colours to what the base model provides, and
 * builds the logos' addresses under the distribution's download base.
 */
#include "ui/pages/modplatform/legacy_ftb/ListModel.h"

#include "core/AppServices.h"

#include <QColor>
#include <QUrl>

namespace LegacyFTB {

ListModel::ListModel(QObject *parent)
    : PackRowsModel(QStringLiteral("FTBPacks"), QStringLiteral("FTB"), parent)
{
}

QVariant ListModel::moreData(const Modpack &pack, int role) const
{
    if (role != Qt::ForegroundRole)
        return {};
    // Tested before bugged, so a pack with both marks is red.
    if (pack.broken)
        return QColor(255, 0, 50);
    if (pack.bugged)
        return QColor(244, 229, 66);
    return {};
}

void ListModel::fill(const ModpackList &modpacks)
{
    beginResetModel();
    m_modpacks = modpacks;
    endResetModel();
}

void ListModel::addPack(const Modpack &modpack)
{
    // A full reset for one row: attached views lose their selection when a pack arrives.
    beginResetModel();
    m_modpacks.append(modpack);
    endResetModel();
}

void ListModel::remove(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    m_modpacks.removeAt(row);
    endRemoveRows();
}

// A slash in the name is encoded too: "a/b.png" becomes "a%2Fb.png".
QString ListModel::logoUrl(const QString &logo)
{
    // The logo's name comes from the pack list: it stays one file name under "static/".
    return AppServices::platformServicesInUse().legacyFtbDownloadBase + QStringLiteral("static/") +
           QString::fromLatin1(QUrl::toPercentEncoding(logo));
}

void ListModel::getLogo(const QString &logo, const std::function<void(const QString &)> &callback)
{
    PackRowsModel::getLogo(logo, logoUrl(logo), callback);
}

} // namespace LegacyFTB
