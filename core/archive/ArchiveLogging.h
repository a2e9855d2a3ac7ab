#pragma once

#include <QLoggingCategory>

// Debug lines per archive entry (written, skipped): off unless the logging rules enable them,
// as a mod pack of thousands of files would otherwise write thousands of lines.
Q_DECLARE_LOGGING_CATEGORY(archiveEntryLogC) // "launcher.archive.entry"
