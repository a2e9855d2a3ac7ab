#pragma once

// Questions about the console the process writes to. The implementation is picked by CMake;
// callers hold no OS conditionals.
namespace Console {

// Whether the process's standard error reaches a terminal someone is watching, so that log
// lines may carry colour codes there.
bool consoleIsShared();

} // namespace Console
