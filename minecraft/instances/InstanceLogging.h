#pragma once

#include <QLoggingCategory>

// Debug lines written once per instance while the instance list loads (found, opened, its
// settings registered): off unless the logging rules enable them, as hundreds of instances
// would otherwise write hundreds of lines at every start.
Q_DECLARE_LOGGING_CATEGORY(instanceLoadLogC) // "launcher.instance.load"
