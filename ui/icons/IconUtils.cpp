#include "ui/icons/IconUtils.h"

namespace Icons {

const QStringList imageSuffixes = {
    QStringLiteral("svg"), QStringLiteral("png"),  QStringLiteral("ico"),  QStringLiteral("gif"),
    QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp"),
};

} // namespace Icons
