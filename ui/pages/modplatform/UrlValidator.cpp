/*
 * Judges text as Acceptable or Intermediate, never Invalid, so no keystroke is refused for its
 * content.
 */
#include "ui/pages/modplatform/UrlValidator.h"

#include <QFileInfo>
#include <QUrl>

QValidator::State UrlValidator::validate(QString &input, int &) const
{
    const QUrl url(input, QUrl::TolerantMode);
    if (url.isValid() && !url.isRelative() && !url.isEmpty())
        return Acceptable;
    return QFileInfo::exists(input) ? Acceptable : Intermediate;
}
