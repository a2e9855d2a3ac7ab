#include "platform/linux/DesktopEntry.h"

#include <QFileInfo>

namespace DesktopEntry {

QString escapeValue(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\': escaped += QLatin1String("\\\\"); break;
        case u'\n': escaped += QLatin1String("\\n"); break;
        case u'\t': escaped += QLatin1String("\\t"); break;
        case u'\r': escaped += QLatin1String("\\r"); break;
        default: escaped += c;
        }
    }
    // Readers drop blanks around the '='; an escaped one survives.
    if (escaped.startsWith(QLatin1Char(' ')))
        escaped.replace(0, 1, QLatin1String("\\s"));
    return escaped;
}

QString quoteArgument(const QString &argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += QLatin1Char('\\');
        else if (c == u'%')
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

QString execLine(const QString &program, const QStringList &arguments)
{
    QStringList parts{quoteArgument(program)};
    for (const QString &argument : arguments)
        parts.append(quoteArgument(argument));
    return parts.join(QLatin1Char(' '));
}

QByteArray launcher(const ShellLinkWriter::Shortcut &shortcut)
{
    const QString name = shortcut.name.isEmpty() ? QFileInfo(shortcut.path).completeBaseName() : shortcut.name;
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    text += QStringLiteral("Name=%1\n").arg(escapeValue(name));
    text += QStringLiteral("Exec=%1\n").arg(escapeValue(execLine(shortcut.target, shortcut.arguments)));
    text += QStringLiteral("Path=%1\n").arg(escapeValue(shortcut.workingFolder));
    if (!shortcut.icon.isEmpty())
        text += QStringLiteral("Icon=%1\n").arg(escapeValue(shortcut.icon));
    text += QStringLiteral("Terminal=false\n");
    return text.toUtf8();
}

} // namespace DesktopEntry
