#pragma once

#include <QString>

// One licence of a mod, as its descriptor gives it.
struct ModLicense {
    QString name;
    QString id;
    QString url;
    QString description;

    // A licence written as free text: a name, possibly with a web address, bare or in
    // parentheses ("MIT", "LGPL-3.0 (https://www.gnu.org/licenses/lgpl-3.0.html)").
    static ModLicense fromText(const QString &text);

    bool operator==(const ModLicense &) const = default;
};
