#pragma once

#include <QString>

// Where Java runtimes are looked for.
class JavaUtils {
public:
    // The executable looked for inside runtime folders.
    static const QString javaBinaryName;
};
