#include "net/NewsEntry.h"

#include "net/WebUrl.h"

#include <QDomElement>
#include <QDomNodeList>

namespace {

// The text of the first element of that name anywhere below the entry, in document order.
QString firstText(const QDomElement &element, const QString &tagName, const QString &fallback)
{
    const QDomNodeList found = element.elementsByTagName(tagName);
    return found.isEmpty() ? fallback : found.item(0).toElement().text();
}

} // namespace

NewsEntry::NewsEntry() : title(tr("Untitled")), content(tr("No content.")) {}

bool NewsEntry::readAtomEntry(const QDomElement &element, NewsEntry *entry, QString *errorMsg)
{
    Q_UNUSED(errorMsg)
    entry->title = firstText(element, QStringLiteral("title"), tr("Untitled"));
    entry->content = firstText(element, QStringLiteral("content"), tr("No content."));
    // The link is opened on a click: an id that is no web address (an Atom "urn:", a "file:")
    // leaves the entry without one.
    entry->link = WebUrl::fromText(firstText(element, QStringLiteral("id"), QString())).toString();
    return true;
}
