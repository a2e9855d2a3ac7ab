#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

// Removes user names and secrets from log text before it leaves the program (clipboard, paste
// upload). The rules are built before main and only read afterwards, so any thread may censor.
namespace LogCensor {

struct Rule {
    QRegularExpression expression;
    QString replacement;
};

// Applied in list order; every expression is case-insensitive.
extern const QList<Rule> rules;

// Replaces every match of every rule, in list order.
void censorLogText(QString &text);

} // namespace LogCensor
