#include "net/NetLogging.h"

Q_LOGGING_CATEGORY(taskNetLogC, "launcher.task.net")
// Debug lines per downloaded file: off unless the logging rules enable them (a job of a
// thousand files would otherwise write thousands of lines).
Q_LOGGING_CATEGORY(taskDownloadLogC, "launcher.task.net.download", QtInfoMsg)
Q_LOGGING_CATEGORY(taskUploadLogC, "launcher.task.net.upload")
Q_LOGGING_CATEGORY(taskMetaCacheLogC, "launcher.task.net.metacache", QtInfoMsg)
Q_LOGGING_CATEGORY(taskHttpMetaCacheLogC, "launcher.task.net.metacache.http")
