#include "platform/JavaPlatform.h"

namespace JavaPlatform {

QString binaryName()
{
    return QStringLiteral("java");
}

} // namespace JavaPlatform
