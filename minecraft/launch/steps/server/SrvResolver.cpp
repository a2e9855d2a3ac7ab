#include "minecraft/launch/steps/server/SrvResolver.h"
