/*
 * Defines the instance loading log category once; its QtInfoMsg threshold keeps debug lines off by
 * default.
 */
#include "minecraft/instances/InstanceLogging.h"

Q_LOGGING_CATEGORY(instanceLoadLogC, "launcher.instance.load", QtInfoMsg)
