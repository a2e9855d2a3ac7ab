/*
 * Turns a library's rules into a yes or no for one launch platform, and converts a rule from and
 * to JSON. evaluate() runs the list through actionFor(), where a rule bound to another system
 * answers Defer and so leaves the earlier decision standing.
 */
#include "meta/versionfile/libraries/LibraryRule.h"

LibraryRule LibraryRule::fromJson(const QJsonObject &object)
{
    LibraryRule rule;
    const QString action = object.value(QStringLiteral("action")).toString();
    if (action == QLatin1String("allow"))
        rule.action = RuleAction::Allow;
    else if (action == QLatin1String("disallow"))
        rule.action = RuleAction::Disallow;

    // Members of "os" other than name and version (an architecture) are not understood;
    // an "os" without a name therefore applies everywhere.
    const QJsonValue os = object.value(QStringLiteral("os"));
    const QJsonValue name = os.toObject().value(QStringLiteral("name"));
    // A missing "version" gives an empty string here, which toJson() leaves out again.
    if (os.isObject() && name.isString() && !name.toString().isEmpty())
        rule.os = Os{name.toString(), os.toObject().value(QStringLiteral("version")).toString()};
    return rule;
}

QJsonObject LibraryRule::toJson() const
{
    QJsonObject object;
    // A Defer rule is written without "action", and fromJson() reads that back as Defer.
    if (action == RuleAction::Allow)
        object.insert(QStringLiteral("action"), QStringLiteral("allow"));
    else if (action == RuleAction::Disallow)
        object.insert(QStringLiteral("action"), QStringLiteral("disallow"));
    if (os) {
        QJsonObject osObject{{QStringLiteral("name"), os->name}};
        if (!os->version.isEmpty())
            osObject.insert(QStringLiteral("version"), os->version);
        object.insert(QStringLiteral("os"), osObject);
    }
    return object;
}

RuleAction LibraryRule::actionFor(const LaunchPlatform &platform) const
{
    if (!os || platform.matchesOsName(os->name))
        return action;
    return RuleAction::Defer;
}

bool LibraryRule::evaluate(const QList<LibraryRule> &rules, const LaunchPlatform &platform)
{
    if (rules.isEmpty())
        return true;
    // A list in which no rule decides therefore refuses. Allow everywhere followed by disallow on
    // one system goes Allow, then Disallow on that system (false), and stays Allow elsewhere
    // (true).
    RuleAction decision = RuleAction::Disallow;
    for (const LibraryRule &rule : rules) {
        if (const RuleAction action = rule.actionFor(platform); action != RuleAction::Defer)
            decision = action;
    }
    return decision == RuleAction::Allow;
}
