/*
 * Turns a component tree into HTML by recursion: toHtml branches on the JSON type, arrayToHtml
 * joins the parts, and objectToHtml wraps its own text and its children in the tags its members
 * ask for. Strings end in formattingCodesToHtml, which escapes them one character at a time.
 * Colours pass through the palette and then a pattern check before styleAttribute writes them.
 */
#include "minecraft/packs/TextComponent.h"

#include "net/WebUrl.h"

#include <QColor>
#include <QDebug>
#include <QRegularExpression>
#include <QStringList>

namespace {

struct GameColour {
    QLatin1String name;
    QLatin1String hex;
};

// The game's sixteen colours, in the order of the digits of their section-sign codes.
constexpr GameColour gameColours[] = {
    {QLatin1String("black"), QLatin1String("#000000")},
    {QLatin1String("dark_blue"), QLatin1String("#0000AA")},
    {QLatin1String("dark_green"), QLatin1String("#00AA00")},
    {QLatin1String("dark_aqua"), QLatin1String("#00AAAA")},
    {QLatin1String("dark_red"), QLatin1String("#AA0000")},
    {QLatin1String("dark_purple"), QLatin1String("#AA00AA")},
    {QLatin1String("gold"), QLatin1String("#FFAA00")},
    {QLatin1String("gray"), QLatin1String("#AAAAAA")},
    {QLatin1String("dark_gray"), QLatin1String("#555555")},
    {QLatin1String("blue"), QLatin1String("#5555FF")},
    {QLatin1String("green"), QLatin1String("#55FF55")},
    {QLatin1String("aqua"), QLatin1String("#55FFFF")},
    {QLatin1String("red"), QLatin1String("#FF5555")},
    {QLatin1String("light_purple"), QLatin1String("#FF55FF")},
    {QLatin1String("yellow"), QLatin1String("#FFFF55")},
    {QLatin1String("white"), QLatin1String("#FFFFFF")},
};

// The game paints its colour names with its own palette, not with the web colours some of
// them share a name with.
QString textComponentColour(const QString &colour)
{
    // A hex value, an unlisted name or an empty string comes back unchanged, so the result still
    // has to be checked before it goes into markup. "gold" becomes "#FFAA00".
    for (const GameColour &known : gameColours) {
        if (colour == known.name)
            return known.hex;
    }
    return colour;
}

// Only these can go into the style attribute as they are: a colour name holds letters only,
// and a hex value "#" and hex digits.
bool textComponentColourIsSafe(const QString &colour)
{
    static const QRegularExpression hex(QStringLiteral("^#(?:[0-9A-Fa-f]{3}|[0-9A-Fa-f]{6})$"));
    static const QRegularExpression name(QStringLiteral("^[A-Za-z]+$"));
    if (hex.match(colour).hasMatch())
        return true;
    // The letters-only test is needed beside isValidColorName, which also accepts "#" forms of
    // other lengths, such as eight digits. An empty string fails both patterns, so an object
    // without "color" gets no colour declaration.
    return name.match(colour).hasMatch() && QColor::isValidColorName(colour);
}

} // namespace

namespace TextComponent {

QString toHtml(const QJsonValue &component, bool strikethrough, bool underline)
{
    switch (component.type()) {
    case QJsonValue::String:
        return formattingCodesToHtml(component.toString());
    case QJsonValue::Bool:
        return component.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Six significant digits: 1.5 gives "1.5", but 1234567 gives "1.23457e+06".
        return QString::number(component.toDouble(), 'g', 6);
    case QJsonValue::Array:
        return arrayToHtml(component.toArray(), strikethrough, underline);
    case QJsonValue::Object:
        return objectToHtml(component.toObject(), strikethrough, underline);
    // Null and undefined land here, so a description that is absent yields empty text and this
    // warning.
    default:
        qWarning() << "Invalid component type!";
        return {};
    }
}

QString arrayToHtml(const QJsonArray &components, bool strikethrough, bool underline)
{
    QString html;
    for (const QJsonValue &component : components)
        html += toHtml(component, strikethrough, underline);
    return html;
}

QString objectToHtml(const QJsonObject &component, bool strikethrough, bool underline)
{
    // The inherited value is the default, used when the member is missing or is no boolean; an
    // explicit false switches the line off for this object and its children.
    const bool ownUnderline = component.value(QLatin1String("underlined")).toBool(underline);
    const bool ownStrikethrough = component.value(QLatin1String("strikethrough")).toBool(strikethrough);

    QString html = formattingCodesToHtml(component.value(QLatin1String("text")).toString());
    if (ownUnderline)
        html = QStringLiteral("<u>%1</u>").arg(html);
    if (ownStrikethrough)
        html = QStringLiteral("<s>%1</s>").arg(html);
    // Children go behind the closing u and s tags and draw their own lines. Inside those tags, a
    // child with "underlined": false would still show its parent's line.
    html += arrayToHtml(component.value(QLatin1String("extra")).toArray(), ownStrikethrough, ownUnderline);

    // The span, unlike u and s, encloses the children too: they inherit colour, weight and slant
    // through it, and a span of their own overrides it.
    if (const QString style = styleAttribute(component); !style.isEmpty())
        html = QStringLiteral("<span %1>%2</span>").arg(style, html);

    // The link is wrapped last, so text, style and children all lie inside it. The address and the
    // HTML go in through one two-argument arg call: an address may hold "%20", which a second
    // chained call would take for a place marker.
    if (component.contains(QLatin1String("clickEvent"))) {
        const QJsonObject click = component.value(QLatin1String("clickEvent")).toObject();
        const QString action = click.value(QLatin1String("action")).toString();
        const QString value = click.value(QLatin1String("value")).toString();
        // Rich-text views open links; one that is not a web address could run something here.
        if (action == QLatin1String("open_url") && WebUrl::isWeb(QUrl(value, QUrl::StrictMode)))
            html = QStringLiteral("<a href=\"%1\">%2</a>").arg(value.toHtmlEscaped(), html);
    }
    return html;
}

QString formattingCodesToHtml(const QString &text)
{
    static const QString codes = QStringLiteral("0123456789abcdef");
    const QChar section(0x00A7);

    QString html;
    // Names of the tags still open, innermost last; closing from the end keeps the nesting valid.
    // "§cA§lB§rC" becomes a red span around A and a bold B, both closed before C.
    QStringList open;
    const auto closeAll = [&html, &open] {
        while (!open.isEmpty())
            html += QStringLiteral("</%1>").arg(open.takeLast());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A section sign at the very end has no code after it and is kept as text.
        if (text[i] != section || i + 1 == text.size()) {
            html += QString(text[i]).toHtmlEscaped();
            continue;
        }
        const QChar code = text[++i];
        // The position in codes is also the index into gameColours, so the two must keep the same
        // order: 'a' is at 10, which is green, "#55FF55". Capital letters are not found and fall
        // through to the last branch.
        const qsizetype colour = codes.indexOf(code);
        // Bold, strike-through, underline, italic.
        const qsizetype styleIndex = QStringLiteral("lmno").indexOf(code);
        if (colour >= 0) {
            html += QStringLiteral("<span style=\"color: %1;\">").arg(gameColours[colour].hex);
            open.append(QStringLiteral("span"));
        } else if (styleIndex >= 0) {
            // "bsui" runs parallel to "lmno": 'm' is at index 1 and gives the s tag.
            const QString tag(QStringLiteral("bsui").at(styleIndex));
            html += QStringLiteral("<%1>").arg(tag);
            open.append(tag);
        } else if (code == QLatin1Char('r')) {
            closeAll();
        } else {
            // An unknown code stays visible together with its section sign.
            html += section + QString(code).toHtmlEscaped();
        }
    }
    closeAll();
    return html;
}

QString styleAttribute(const QJsonObject &component)
{
    QStringList declarations;
    const QString colour = textComponentColour(component.value(QLatin1String("color")).toString());
    if (textComponentColourIsSafe(colour))
        declarations << QStringLiteral("color: %1;").arg(colour);
    // Presence is tested, not truth: an explicit false must write "normal", or the text would stay
    // bold inside a bold parent's span. Italic works the same way.
    if (component.contains(QLatin1String("bold")))
        declarations << QStringLiteral("font-weight: %1;")
                            .arg(component.value(QLatin1String("bold")).toBool() ? QStringLiteral("bold")
                                                                                 : QStringLiteral("normal"));
    if (component.contains(QLatin1String("italic")))
        declarations << QStringLiteral("font-style: %1;")
                            .arg(component.value(QLatin1String("italic")).toBool()
                                     ? QStringLiteral("italic")
                                     : QStringLiteral("normal"));
    if (declarations.isEmpty())
        return {};
    return QStringLiteral("style=\"%1\"").arg(declarations.join(QLatin1Char(' ')));
}

} // namespace TextComponent
