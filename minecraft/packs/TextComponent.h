#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The game's text components (the "description" of a "pack.mcmeta") as an HTML fragment for
// rich-text views. The component comes from a downloaded file: every text is escaped, a link is
// kept only when it is a web address, and a colour only when it is a colour name or hex value,
// so a component can style its text but never inject markup. Stateless; any thread.
namespace TextComponent {

// Strikethrough and underline pass down to the children that do not set their own.
QString toHtml(const QJsonValue &component, bool strikethrough = false, bool underline = false);
QString arrayToHtml(const QJsonArray &components, bool strikethrough, bool underline);
QString objectToHtml(const QJsonObject &component, bool strikethrough, bool underline);
// The text escaped, with the game's section-sign codes (colours 0-9 and a-f, bold l,
// strike-through m, underline n, italic o, reset r) as HTML; what they open closes at its end.
QString formattingCodesToHtml(const QString &text);
// The style attribute of an object's colour, bold and italic; empty when it sets none.
QString styleAttribute(const QJsonObject &component);

} // namespace TextComponent
