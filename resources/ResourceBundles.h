#pragma once

// The resource bundles compiled into the program.
namespace ResourceBundles {

// Registers every bundle with Qt's resource system, in the fixed order. Once per process.
void registerAll();

} // namespace ResourceBundles
