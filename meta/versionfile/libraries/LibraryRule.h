#pragma once

#include "meta/versionfile/LaunchPlatform.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

enum class RuleAction { Allow = 0, Disallow = 1, Defer = 2 };

// One rule of a library's "rules" list: allow or disallow, on every platform or on the one its
// os name means. A list is read in order and the last rule that decides wins.
struct LibraryRule {
    struct Os {
        QString name;
        // Read and written back, never evaluated.
        QString version;

        bool operator==(const Os &) const = default;
    };

    RuleAction action = RuleAction::Defer;
    std::optional<Os> os;

    // Never fails: an unknown action defers, an os without a usable name constrains nothing.
    static LibraryRule fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    RuleAction actionFor(const LaunchPlatform &platform) const;
    // An empty list allows; otherwise the list must end up allowing on this platform.
    static bool evaluate(const QList<LibraryRule> &rules, const LaunchPlatform &platform);

    bool operator==(const LibraryRule &) const = default;
};
