/*
 * Declares the logging categories so that several sources can share one definition.
 */
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(instanceProfileC)        // "launcher.instance.profile"
Q_DECLARE_LOGGING_CATEGORY(instanceProfileResolveC) // "launcher.instance.profile.resolve"
