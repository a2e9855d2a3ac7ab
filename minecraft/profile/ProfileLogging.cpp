/*
 * Defines the two logging categories, which Qt's logging rules can filter by name.
 */
#include "minecraft/profile/ProfileLogging.h"

Q_LOGGING_CATEGORY(instanceProfileC, "launcher.instance.profile")
Q_LOGGING_CATEGORY(instanceProfileResolveC, "launcher.instance.profile.resolve")
