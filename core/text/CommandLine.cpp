#include "core/text/CommandLine.h"

#include <algorithm>
#include <utility>

namespace {

bool isVariableNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Expands the reference whose dollar sign is at pos and appends the outcome to out. Returns
// where scanning goes on.
qsizetype expandBracedReference(const QString &text, qsizetype pos,
                                const QProcessEnvironment &environment, QString &out)
{
    const qsizetype close = text.indexOf(u'}', pos + 2);
    if (close < 0) {
        out += QStringView(text).mid(pos);
        return text.size();
    }
    const QString value = environment.value(text.mid(pos + 2, close - pos - 2));
    if (value.isEmpty())
        out += QStringView(text).mid(pos, close + 1 - pos);
    else
        out += value;
    return close + 1;
}

qsizetype expandBareReference(const QString &text, qsizetype pos,
                              const QProcessEnvironment &environment, QString &out)
{
    qsizetype end = pos + 1;
    while (end < text.size() && isVariableNameChar(text[end]))
        ++end;
    const QString value = environment.value(text.mid(pos + 1, end - pos - 1));
    if (!value.isEmpty()) {
        out += value;
        return end;  // the character that ended the name is looked at again
    }
    // Left as written, and the character that ended the name is taken over unexamined:
    // with A unset, "$A$B" stays "$A$B".
    const qsizetype next = std::min(end + 1, text.size());
    out += QStringView(text).mid(pos, next - pos);
    return next;
}

// Splits the line into arguments; with an environment, the references of each run of text up
// to a quote are expanded, unless the run is in apostrophes.
QStringList splitWords(const QString &line, const QProcessEnvironment *environment)
{
    QStringList arguments;
    QString current; // the argument so far, expanded
    QString run;     // its text since the last quote, not yet expanded
    QChar quote;
    bool escaped = false;
    // As in a shell, nothing in apostrophes is expanded: a command like sh -c '... "$INST_NAME"'
    // leaves the value to the shell, which reads it from its environment as data. Pasted into
    // the script instead, a pack's name would run as code. A quote also ends a name.
    const auto endRun = [&] {
        if (environment && quote != u'\'')
            current += StringUtils::expandVariables(run, *environment);
        else
            current += run;
        run.clear();
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (escaped) {
            run += c;
            escaped = false;
        } else if (!quote.isNull()) {
            const QChar next = i + 1 < line.size() ? line[i + 1] : QChar();
            if (c == u'\\' && (next == quote || next == u'\\')) {
                escaped = true;
            } else if (c == quote) {
                endRun();
                quote = QChar();
            } else {
                run += c;
            }
        } else if (c.isSpace()) {
            endRun();
            // Expansion never empties a text, so an empty argument had no text at all.
            if (!current.isEmpty())
                arguments.append(std::exchange(current, QString()));
        } else if (c == u'"' || c == u'\'') {
            endRun();
            quote = c;
        } else {
            run += c;
        }
    }
    endRun();
    if (!current.isEmpty())
        arguments.append(current);
    return arguments;
}

} // namespace

namespace StringUtils {

QStringList splitArguments(const QString &line)
{
    return splitWords(line, nullptr);
}

QString expandVariables(const QString &text, const QProcessEnvironment &environment)
{
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        if (text[pos] != u'$') {
            out += text[pos++];
            continue;
        }
        if (pos + 1 >= text.size()) {
            out += text[pos++];
            continue;
        }
        const QChar next = text[pos + 1];
        if (next == u'{') {
            pos = expandBracedReference(text, pos, environment, out);
        } else if (isVariableNameChar(next)) {
            pos = expandBareReference(text, pos, environment, out);
        } else {
            // Not a reference; the character after the dollar sign (another one included)
            // does not start one either.
            out += QStringView(text).mid(pos, 2);
            pos += 2;
        }
    }
    return out;
}

QStringList splitAndExpandArguments(const QString &line, const QProcessEnvironment &environment)
{
    return splitWords(line, &environment);
}

} // namespace StringUtils
