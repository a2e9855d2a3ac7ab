#pragma once

#include <QStringList>

// A widget theme that wraps one Qt style of the platform.
class SystemTheme {
public:
    // Ids of the styles that follow the platform's own look: a theme with such an id keeps the
    // palette the application started with. Compared case-sensitively.
    static const QStringList nativeStyleIds;
};
