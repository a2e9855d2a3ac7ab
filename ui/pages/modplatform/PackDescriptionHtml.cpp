#include "ui/pages/modplatform/PackDescriptionHtml.h"

#include <QStringList>

namespace PackDescriptionHtml {

QString link(const QString &url, const QString &text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped());
}

QString titleAndAuthors(const ModPlatform::IndexedPack &pack, const QString &byText)
{
    QString text = pack.websiteUrl.isEmpty() ? pack.name.toHtmlEscaped() : link(pack.websiteUrl, pack.name);
    if (pack.authors.isEmpty())
        return text;
    QStringList authors;
    for (const ModPlatform::ProjectAuthor &author : pack.authors)
        authors.append(author.url.isEmpty() ? author.name.toHtmlEscaped() : link(author.url, author.name));
    return text + QStringLiteral("<br>") + byText + authors.join(QStringLiteral(", "));
}

bool versionAccepted(const ModFilterWidget::Filter *filter, const ModPlatform::IndexedVersion &version)
{
    if (!filter)
        return true;
    if (filter->loaders && version.loaders && !(filter->loaders & version.loaders))
        return false;
    if (!filter->releases.isEmpty() && !filter->releases.contains(version.releaseType))
        return false;
    return filter->matchesGameVersions(version.gameVersions);
}

} // namespace PackDescriptionHtml
