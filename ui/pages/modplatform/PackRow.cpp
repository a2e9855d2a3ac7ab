/*
 * Answers the roles that need nothing but a pack's name and description, and catches indexes
 * outside the list. An empty optional passes the question on: the rows model asks outside first,
 * then common, then answers its own roles.
 */
#include "ui/pages/modplatform/PackRow.h"

#include "core/text/SafeHtml.h"
#include "ui/pages/modplatform/PackToolTip.h"
#include "ui/widgets/projects/ProjectItemDelegate.h"

#include <QSize>

namespace PackRow {

std::optional<QVariant> outside(const QModelIndex &index, qsizetype count)
{
    if (index.isValid() && index.row() < count)
        return std::nullopt;
    // In a list of 5 rows, row 5 gives "INVALID INDEX 5"; a default index has row -1.
    return QVariant(QStringLiteral("INVALID INDEX %1").arg(index.row()));
}

std::optional<QVariant> common(int role, const QString &name, const QString &description)
{
    switch (role) {
    case ProjectItemDelegate::TitleRole:
        return name;
    case Qt::ToolTipRole:
        // Qt shows a tool tip that looks like HTML as HTML, loading what its images name.
        return SafeHtml::fromPlainText(PackToolTip::fromDescription(description));
    case Qt::SizeHintRole:
        return QSize(0, 58);
    case ProjectItemDelegate::DescriptionRole:
        return description;
    case ProjectItemDelegate::InstalledRole:
        return false;
    default:
        return std::nullopt;
    }
}

} // namespace PackRow
