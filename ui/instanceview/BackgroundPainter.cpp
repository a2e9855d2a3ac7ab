/*
 * Keeps one process-wide factory and makes background painters through it on request.
 */
#include "ui/instanceview/BackgroundPainter.h"

#include <utility>

namespace {

BackgroundPainter::Factory &installedFactory()
{
    // Built on first use and empty until a factory is set; there is no locking.
    static BackgroundPainter::Factory factory;
    return factory;
}

} // namespace

void BackgroundPainter::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}

BackgroundPainter *BackgroundPainter::create(QObject *parent)
{
    const Factory &factory = installedFactory();
    return factory ? factory(parent) : nullptr;
}
