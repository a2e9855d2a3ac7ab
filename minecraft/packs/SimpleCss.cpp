/*
 * Collects declarations in two passes: ruleRegex cuts the text into selector and body, then
 * declarationRegex runs over each body, and the values are listed under "selector.property".
 * lastValue picks the final entry of a list, so a later declaration wins over an earlier one.
 */
#include "minecraft/packs/SimpleCss.h"

namespace SimpleCss {

const QRegularExpression ruleRegex(QStringLiteral(R"re([#.]?(@?\w+?)\s*\{(.*?)\})re"),
                                   QRegularExpression::DotMatchesEverythingOption);

const QRegularExpression declarationRegex(
    QStringLiteral(R"re((\S+?)\s*:\s*(?:\"(.*?)(?<!\\)\"|'(.*?)(?<!\\)'|(\S+?))\s*(?:;|$))re"));

namespace {

QString valueOf(const QRegularExpressionMatch &declaration)
{
    // At most one of the three value groups takes part in a match; the others start at -1. Testing
    // the start instead of the text keeps a quoted empty value as an empty string.
    for (int group = 2; group <= 4; ++group) {
        if (declaration.capturedStart(group) >= 0)
            return declaration.captured(group);
    }
    return {};
}

} // namespace

Declarations parse(const QString &text)
{
    Declarations declarations;
    auto rules = ruleRegex.globalMatch(text);
    while (rules.hasNext()) {
        const QRegularExpressionMatch rule = rules.next();
        const QString selector = rule.captured(1);
        // The body is matched on its own so that '$' stands for the end of the block.
        auto body = declarationRegex.globalMatch(rule.captured(2));
        while (body.hasNext()) {
            const QRegularExpressionMatch declaration = body.next();
            // Repeats append: "#mod{id: a; id: b;}" lists a and b under "mod.id".
            declarations[selector + QLatin1Char('.') + declaration.captured(1)].append(valueOf(declaration));
        }
    }
    return declarations;
}

std::optional<QString> lastValue(const Declarations &declarations, const QString &key)
{
    const auto found = declarations.constFind(key);
    if (found == declarations.cend() || found->isEmpty())
        return std::nullopt;
    return found->last();
}

} // namespace SimpleCss
