#pragma once

// What main() does around the one Application: attach to the parent's console, run the
// start-up, turn its status into the exit code (registering the resource bundles and running
// the event loop only when start-up left the program running) and release the console.
namespace ProgramEntry {

int run(int &argc, char **argv);

} // namespace ProgramEntry
