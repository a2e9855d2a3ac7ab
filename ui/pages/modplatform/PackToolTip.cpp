/*
 * Cuts long descriptions at a line break or a space, so the result has at most 97 + 3 = 100
 * characters.
 */
#include "ui/pages/modplatform/PackToolTip.h"

namespace PackToolTip {

QString fromDescription(const QString &description)
{
    if (description.size() <= 100)
        return description;
    const QString head = description.left(97);
    QString kept = head;
    if (const qsizetype lineBreak = head.lastIndexOf(QLatin1String("<br>")); lineBreak >= 0)
        kept = head.left(lineBreak);
    // A space past the kept line break lies in text already dropped.
    if (const qsizetype space = head.lastIndexOf(QLatin1Char(' ')); space >= 0 && space < kept.size())
        kept.truncate(space);
    return kept + QLatin1String("...");
}

} // namespace PackToolTip
