/*
 * Creates the one signals object on the first call to instance().
 */
#include "ui/pages/global/GlobalSettingsSignals.h"

GlobalSettingsSignals &GlobalSettingsSignals::instance()
{
    static GlobalSettingsSignals signalsObject;
    return signalsObject;
}
