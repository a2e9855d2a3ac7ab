#include "minecraft/launch/steps/SrvResolver.h"
