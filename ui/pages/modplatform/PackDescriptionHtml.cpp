/*
 * Builds HTML fragments for a pack's description and decides which of its versions a filter lets
 * through. Names, addresses and authors from the platform are escaped as they are put in, while
 * the translated texts around them carry their own markup. The functions keep no state, and the
 * larger pieces build their anchors with link or with a translated format.
 */
#include "ui/pages/modplatform/PackDescriptionHtml.h"

#include <QCoreApplication>
#include <QStringList>

#include <utility>

namespace PackDescriptionHtml {

QString link(const QString &url, const QString &text)
{
    // Both values go into one arg call, which replaces the places in a single pass. With two
    // chained calls, a "%2" inside the address would be taken for the place of the text.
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

QString extraInfo(const ModPlatform::ProjectExtraInfo &extra)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("PackDescriptionHtml", text); };
    QString text;
    if (extra.status == QLatin1String("archived"))
        text += QStringLiteral("<br><br>") +
                tr("<b>This project has been archived. It will not receive any further updates unless the "
                   "author decides to unarchive the project.</b>");
    if (!extra.donationLinks.isEmpty()) {
        QStringList donations;
        for (const ModPlatform::DonationLink &donation : extra.donationLinks)
            donations.append(link(donation.url, donation.platform));
        text += QStringLiteral("<br><br>") + tr("Donate information: ") + donations.join(QStringLiteral(", "));
    }
    if (!extra.issuesUrl.isEmpty() || !extra.sourceUrl.isEmpty() || !extra.wikiUrl.isEmpty() ||
        !extra.discordUrl.isEmpty())
        text += QStringLiteral("<br><br>") + tr("External links:") + QStringLiteral("<br>");
    // The formats are only marked for translation in this table and translated by tr in the loop,
    // so the table keeps the source texts that serve as lookup keys. Its order is the order of the
    // lines shown.
    const std::pair<QString, const char *> links[] = {
        {extra.issuesUrl, QT_TRANSLATE_NOOP("PackDescriptionHtml", "Issues: <a href=\"%1\">%1</a>")},
        {extra.wikiUrl, QT_TRANSLATE_NOOP("PackDescriptionHtml", "Wiki: <a href=\"%1\">%1</a>")},
        {extra.sourceUrl, QT_TRANSLATE_NOOP("PackDescriptionHtml", "Source code: <a href=\"%1\">%1</a>")},
        {extra.discordUrl, QT_TRANSLATE_NOOP("PackDescriptionHtml", "Discord: <a href=\"%1\">%1</a>")},
    };
    for (const auto &[url, format] : links) {
        // One arg call fills both "%1" places, the address and the visible text.
        if (!url.isEmpty())
            text += QStringLiteral("- ") + tr(format).arg(url.toHtmlEscaped()) + QStringLiteral("<br>");
    }
    return text;
}

bool versionAccepted(const ModFilterWidget::Filter *filter, const ModPlatform::IndexedVersion &version)
{
    if (!filter)
        return true;
    // Loaders are compared as bits: a filter of 5 accepts a version of 4 (5 & 4 is 4) but not one
    // of 2 (5 & 2 is 0). A side with no loader set rules nothing out.
    if (filter->loaders && version.loaders && !(filter->loaders & version.loaders))
        return false;
    if (!filter->releases.isEmpty() && !filter->releases.contains(version.releaseType))
        return false;
    return filter->matchesGameVersions(version.gameVersions);
}

} // namespace PackDescriptionHtml
