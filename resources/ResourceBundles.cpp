/*
 * Hands each compiled-in bundle to Qt; one that is refused is logged and the rest are still
 * registered.
 */
#include "resources/ResourceBundles.h"

#include "BundleList.h"

#include <QDebug>
#include <QResource>

namespace ResourceBundles {

void registerAll()
{
    for (const unsigned char *bundle : bundleList) {
        if (!QResource::registerResource(bundle))
            qWarning() << "A built-in resource bundle could not be registered";
    }
}

} // namespace ResourceBundles
