#pragma once

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

// Every link address of a rich-text document, in document order.
inline QStringList linksOf(const QTextDocument *document)
{
    QStringList links;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QString href = it.fragment().charFormat().anchorHref(); !href.isEmpty())
                links << href;
    return links;
}
