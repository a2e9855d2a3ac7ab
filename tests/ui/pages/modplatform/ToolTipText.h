#pragma once

#include <QString>
#include <QTextDocument>
#include <QVariant>

// What a tool tip or a message box shows: Qt renders text that looks like HTML as HTML, images
// and all.
namespace ToolTipText {

inline QString shown(const QVariant &toolTip)
{
    const QString text = toolTip.toString();
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// A description that, rendered, would make the interface thread read a local file (one that is
// not there: a test must not hang when the text is rendered after all).
inline QString hostile()
{
    return QStringLiteral("<img src=\"file:///nonexistent/logo.png\">Fast & <b>free</b>");
}

} // namespace ToolTipText
