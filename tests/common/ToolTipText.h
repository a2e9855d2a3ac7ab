#pragma once

#include <QString>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextFormat>
#include <QVariant>

// What a tool tip or a message box shows of its text: Qt reads text that merely looks like HTML
// as HTML, images and all. Needs Qt GUI in the test program.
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

// A model's tool tip role as the user reads it.
inline QString shown(const QVariant &toolTip)
{
    return shown(toolTip.toString());
}

// A description that, rendered, would make the interface thread read a local file (one that is
// not there: a test must not hang when the text is rendered after all).
inline QString hostile()
{
    return QStringLiteral("<img src=\"file:///nonexistent/logo.png\">Fast & <b>free</b>");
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
