#include "modplatform/flame/FlamePackExportTask.h"

const QStringList FlamePackExportTask::lookupSuffixes = {
    QStringLiteral("jar"),
    QStringLiteral("zip"),
};

const QString FlamePackExportTask::modListItemTemplate =
    QStringLiteral("<li><a href=\"{url}\">{name}{authors}</a></li>\n");
