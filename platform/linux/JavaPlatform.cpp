/*
 * Gives the fixed Linux answers as constant strings, with no lookup.
 */
#include "platform/JavaPlatform.h"

namespace JavaPlatform {

QString binaryName()
{
    return QStringLiteral("java");
}

QString systemName()
{
    return QStringLiteral("linux");
}

} // namespace JavaPlatform
