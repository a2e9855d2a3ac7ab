#include "minecraft/mod/ModUtils.h"

namespace ModUtils {

const QRegularExpression lineBreakRegex(QStringLiteral("\r\n|\n|\r"));

} // namespace ModUtils
