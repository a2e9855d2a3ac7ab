/*
 * Shows pack resources under a column list chosen by the caller, while the base model still
 * answers for most cells. The constructor fills parallel lists with one entry per column,
 * including the base's number for that column, and data() uses that number to redirect its
 * question. The pack format column is answered here, and a pack image or fallback icon is put
 * before the base's row icons.
 */
#include "minecraft/packs/PackFolderModel.h"

#include "minecraft/packs/datapacks/DataPack.h"
#include "minecraft/packs/texturepacks/TexturePack.h"

namespace {

// A name's position here is passed to the base as its column number, so the order must match the
// base's own columns.
const QStringList packBaseColumnNames = {QStringLiteral("Enable"),    QStringLiteral("Name"),
                                         QStringLiteral("Version"),   QStringLiteral("Last Modified"),
                                         QStringLiteral("Provider"),  QStringLiteral("Size"),
                                         QStringLiteral("File Name"), QStringLiteral("Update")};
const QString packFormatColumn = QStringLiteral("Pack Format");
const QString packUpdateColumn = QStringLiteral("Update");

} // namespace

PackFolderModel::PackFolderModel(const QDir &dir, BaseInstance *instance, bool isIndexed, bool createFolder,
                                 const QList<Column> &columns, const QString &fallbackIcon,
                                 bool updateUserRoleOnly, QObject *parent)
    : ResourceFolderModel(dir, instance, isIndexed, createFolder, parent), m_fallbackIcon(fallbackIcon),
      m_updateUserRoleOnly(updateUserRoleOnly)
{
    // Emptied first so that entry n of every list describes column n; leftover entries would shift
    // them against each other.
    m_columnNames.clear();
    m_columnNamesTranslated.clear();
    m_columnSortKeys.clear();
    m_columnResizeModes.clear();
    m_columnsHideable.clear();
    for (const Column &column : columns) {
        m_columnNames << column.name;
        m_columnNamesTranslated << column.header;
        m_columnSortKeys << column.sortKey;
        m_columnResizeModes << column.resizeMode;
        m_columnsHideable << column.hideable;
        m_toolTips << column.toolTip;
        // "Name" gives 1; a column the base does not have, such as "Pack Format", gives -1.
        m_baseColumns << int(packBaseColumnNames.indexOf(column.name));
    }
}

int PackFolderModel::columnCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no columns.
    return parent.isValid() ? 0 : int(m_columnNames.size());
}

QVariant PackFolderModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    const int column = index.column();
    if (!index.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    // Answered before the column is looked at, so the colour covers the whole row, the pack format
    // cell included.
    if (role == Qt::BackgroundRole)
        return rowBackground(row);
    const QString &name = m_columnNames.at(column);
    if (name == packFormatColumn) {
        const auto *pack = dynamic_cast<const DataPack *>(&resourceAtRow(row));
        if (role == Qt::DisplayRole)
            return pack ? pack->formatRangeText() : QString();
        if (role == Qt::ToolTipRole)
            return m_toolTips.at(column);
        return {};
    }
    // With this setting the update column shows nothing itself; only Qt::UserRole still reaches
    // the base.
    if (name == packUpdateColumn && m_updateUserRoleOnly && role != Qt::UserRole)
        return {};
    const int baseColumn = m_baseColumns.at(column);
    if (baseColumn < 0)
        return {};
    // The base answers by its own column numbers; a fewer-column model cannot make an index of
    // the base's last columns through index().
    return ResourceFolderModel::data(createIndex(row, baseColumn), role);
}

QVariant PackFolderModel::headerData(int section, Qt::Orientation, int role) const
{
    if (section < 0 || section >= m_columnNames.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columnNamesTranslated.at(section);
    if (role == Qt::ToolTipRole)
        return m_toolTips.at(section);
    return {};
}

QPixmap PackFolderModel::rowImage(int row) const
{
    // The casts pick the pack type at run time; any other resource gives a null pixmap, which
    // rowDecorations replaces with the fallback icon.
    Resource &resource = resourceAtRow(row);
    if (auto *pack = dynamic_cast<DataPack *>(&resource))
        return pack->packImage(QSize(32, 32), Qt::KeepAspectRatio);
    if (auto *pack = dynamic_cast<TexturePack *>(&resource))
        return pack->packImage(QSize(32, 32), Qt::KeepAspectRatio);
    return {};
}

QList<ResourceFolderModel::RowIcon> PackFolderModel::rowDecorations(int row) const
{
    QList<RowIcon> icons = ResourceFolderModel::rowDecorations(row);
    if (!m_imagesVisible)
        return icons;
    const QPixmap image = rowImage(row);
    // Prepended so the pack image stands before the base's icons.
    icons.prepend({image.isNull() ? QIcon::fromTheme(m_fallbackIcon) : QIcon(image), QSize(32, 32)});
    return icons;
}
