/*
 * Sets the category's default threshold to info, which silences its qCDebug lines.
 */
#include "core/archive/ArchiveLogging.h"

Q_LOGGING_CATEGORY(archiveEntryLogC, "launcher.archive.entry", QtInfoMsg)
