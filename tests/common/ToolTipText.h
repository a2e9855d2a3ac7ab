#pragma once

#include <QString>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextFormat>

// What a tool tip shows of its text: the tool tip's label reads text that merely looks like
// HTML as HTML, images and all. Needs Qt GUI in the test program.
namespace ToolTipText {

inline void load(QTextDocument &document, const QString &toolTip)
{
    if (Qt::mightBeRichText(toolTip))
        document.setHtml(toolTip);
    else
        document.setPlainText(toolTip);
}

// The text the user reads.
inline QString shown(const QString &toolTip)
{
    QTextDocument document;
    load(document, toolTip);
    return document.toPlainText();
}

// Whether showing it would load an image (a local file, say).
inline bool hasImage(const QString &toolTip)
{
    QTextDocument document;
    load(document, toolTip);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (fragment.fragment().charFormat().isImageFormat())
                return true;
        }
    }
    return false;
}

} // namespace ToolTipText
