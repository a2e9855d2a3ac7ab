/*
 * Produces the text of a launcher file and reads the command back out of one. The Exec value
 * passes through two layers: execLine() quotes the arguments, then escapeValue() escapes the whole
 * value. readExecLine() undoes them in the opposite order, so a change to either layer needs the
 * matching change in its reverse.
 */
#include "platform/linux/DesktopEntry.h"

#include <QFileInfo>

namespace DesktopEntry {

// Only the first leading blank is replaced: once "\s" stands in front, the blanks after it are no
// longer at the edge and survive trimming.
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

// The quotes are added even when nothing needs them, so an empty argument stays visible as "" and
// splitQuotedArguments() can insist on them. For example, 50% becomes "50%%".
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
    // completeBaseName() cuts only the last suffix, so "My.Pack.desktop" gives "My.Pack".
    const QString name = shortcut.name.isEmpty() ? QFileInfo(shortcut.path).completeBaseName() : shortcut.name;
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    text += QStringLiteral("Name=%1\n").arg(escapeValue(name));
    // Both layers double a backslash, so a single one in an argument ends up as four in the file.
    text += QStringLiteral("Exec=%1\n").arg(escapeValue(execLine(shortcut.target, shortcut.arguments)));
    text += QStringLiteral("Path=%1\n").arg(escapeValue(shortcut.workingFolder));
    if (!shortcut.icon.isEmpty())
        text += QStringLiteral("Icon=%1\n").arg(escapeValue(shortcut.icon));
    text += QStringLiteral("Terminal=false\n");
    return text.toUtf8();
}

namespace {

// The reverse of escapeValue.
QString unescapeValue(const QString &value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A lone backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == value.size()) {
            text += c;
            continue;
        }
        // Advancing past the escaped character keeps it from being read again: two backslashes
        // followed by n give a backslash and an n, not a line break.
        switch (value.at(++i).unicode()) {
        case u's': text += QLatin1Char(' '); break;
        case u'n': text += QLatin1Char('\n'); break;
        case u't': text += QLatin1Char('\t'); break;
        case u'r': text += QLatin1Char('\r'); break;
        // Covers the doubled backslash; an unknown escape just loses its backslash.
        default: text += value.at(i);
        }
    }
    return text;
}

// The reverse of execLine: quoted arguments separated by single blanks, nothing else.
std::optional<QStringList> splitQuotedArguments(const QString &line)
{
    QStringList arguments;
    qsizetype i = 0;
    while (i < line.size()) {
        // Each argument after the first needs exactly one blank before it; a second blank fails
        // the quote check below.
        if (!arguments.isEmpty()) {
            if (line.at(i) != u' ')
                return std::nullopt;
            ++i;
        }
        if (i >= line.size() || line.at(i) != u'"')
            return std::nullopt;
        QString argument;
        bool closed = false;
        // The increment still runs after the closing quote is found, so i ends just past it, where
        // the outer loop expects the separator or the end.
        for (++i; i < line.size() && !closed; ++i) {
            const QChar c = line.at(i);
            if (c == u'"') {
                closed = true;
            } else if (c == u'\\' || c == u'%') {
                if (i + 1 == line.size())
                    return std::nullopt;
                const QChar next = line.at(++i);
                // Accepts only the pairs quoteArgument() writes. A field code such as %f therefore
                // rejects the whole line instead of passing as literal text.
                const bool escapable = c == u'%' ? next == u'%'
                                                 : next == u'"' || next == u'`' || next == u'$' || next == u'\\';
                if (!escapable)
                    return std::nullopt;
                argument += next;
            } else {
                argument += c;
            }
        }
        if (!closed)
            return std::nullopt;
        arguments.append(argument);
    }
    if (arguments.isEmpty())
        return std::nullopt;
    return arguments;
}

} // namespace

std::optional<QStringList> readExecLine(const QByteArray &content)
{
    const QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
    bool inEntry = false;
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header switches this off, so an Exec key of another group is not
            // taken.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry || !line.startsWith(QLatin1String("Exec")))
            continue;
        const QString rest = line.mid(4).trimmed();
        // The prefix test also matches longer keys that begin with Exec; those have no '=' here
        // and are skipped. The first real Exec key decides the result.
        if (!rest.startsWith(QLatin1Char('=')))
            continue;
        return splitQuotedArguments(unescapeValue(rest.mid(1).trimmed()));
    }
    return std::nullopt;
}

} // namespace DesktopEntry
