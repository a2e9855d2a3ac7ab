#include "minecraft/packs/TextComponent.h"

#include "net/WebUrl.h"

#include <QColor>
#include <QDebug>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Only these can go into the style attribute as they are: a colour name holds letters only,
// and a hex value "#" and hex digits.
bool textComponentColourIsSafe(const QString &colour)
{
    static const QRegularExpression hex(QStringLiteral("^#(?:[0-9A-Fa-f]{3}|[0-9A-Fa-f]{6})$"));
    static const QRegularExpression name(QStringLiteral("^[A-Za-z]+$"));
    if (hex.match(colour).hasMatch())
        return true;
    return name.match(colour).hasMatch() && QColor::isValidColorName(colour);
}

} // namespace

namespace TextComponent {

QString toHtml(const QJsonValue &component, bool strikethrough, bool underline)
{
    switch (component.type()) {
    case QJsonValue::String:
        return component.toString().toHtmlEscaped();
    case QJsonValue::Bool:
        return component.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return QString::number(component.toDouble(), 'g', 6);
    case QJsonValue::Array:
        return arrayToHtml(component.toArray(), strikethrough, underline);
    case QJsonValue::Object:
        return objectToHtml(component.toObject(), strikethrough, underline);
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
    const bool ownUnderline = component.value(QLatin1String("underlined")).toBool(underline);
    const bool ownStrikethrough = component.value(QLatin1String("strikethrough")).toBool(strikethrough);

    QString html = component.value(QLatin1String("text")).toString().toHtmlEscaped();
    if (ownUnderline)
        html = QStringLiteral("<u>%1</u>").arg(html);
    if (ownStrikethrough)
        html = QStringLiteral("<s>%1</s>").arg(html);
    html += arrayToHtml(component.value(QLatin1String("extra")).toArray(), ownStrikethrough, ownUnderline);

    if (const QString style = styleAttribute(component); !style.isEmpty())
        html = QStringLiteral("<span %1>%2</span>").arg(style, html);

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

QString styleAttribute(const QJsonObject &component)
{
    QStringList declarations;
    const QString colour = component.value(QLatin1String("color")).toString();
    if (textComponentColourIsSafe(colour))
        declarations << QStringLiteral("color: %1;").arg(colour);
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
