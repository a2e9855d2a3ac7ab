#pragma once

#include <QLoggingCategory>

// The logging categories of the network layer. Each is one process-wide category, made on
// first use; the logging rules of the application may change what they let through. The
// categories of per-file lines (downloads, cache entries) start with their debug level off; the
// others with every level on.
Q_DECLARE_LOGGING_CATEGORY(taskNetLogC)          // "launcher.task.net"
Q_DECLARE_LOGGING_CATEGORY(taskDownloadLogC)     // "launcher.task.net.download"
Q_DECLARE_LOGGING_CATEGORY(taskUploadLogC)       // "launcher.task.net.upload"
Q_DECLARE_LOGGING_CATEGORY(taskMetaCacheLogC)    // "launcher.task.net.metacache"
Q_DECLARE_LOGGING_CATEGORY(taskHttpMetaCacheLogC) // "launcher.task.net.metacache.http"
