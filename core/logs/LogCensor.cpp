#include "core/logs/LogCensor.h"

namespace LogCensor {

namespace {

Rule makeRule(const QString &pattern, const QString &replacement)
{
    Rule rule{QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption), replacement};
    rule.expression.optimize();
    return rule;
}

} // namespace

// The look-behind of the home-folder rules names the two characters backslash and 'w', not a word
// character: a home path is censored whatever letter stands before it.
const QList<Rule> rules = {
    makeRule(QStringLiteral(R"(C:\\Users\\([^\\]+)\\)"), QStringLiteral(R"(C:\Users\********\)")),
    makeRule(QStringLiteral(R"(C:\/Users\/([^\/]+)\/)"), QStringLiteral("C:/Users/********/")),
    makeRule(QStringLiteral(R"((?<!\\w)\/home\/[^\/]+\/)"), QStringLiteral("/home/********/")),
    makeRule(QStringLiteral(R"((?<!\\w)\/Users\/[^\/]+\/)"), QStringLiteral("/Users/********/")),
    makeRule(QStringLiteral(R"(\(Session ID is [^\)]+\))"), QStringLiteral("(Session ID is <SESSION_TOKEN>)")),
    makeRule(QStringLiteral(R"(new refresh token: "[^"]+")"), QStringLiteral(R"(new refresh token: "<TOKEN>")")),
    makeRule(QStringLiteral(R"("device_code" :  "[^"]+")"), QStringLiteral(R"("device_code" :  "<DEVICE_CODE>")")),
};

void censorLogText(QString &text)
{
    for (const Rule &rule : rules)
        text.replace(rule.expression, rule.replacement);
}

} // namespace LogCensor
