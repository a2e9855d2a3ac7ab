#pragma once

// The console of the process that started ours, for programs built without a console of their
// own.
namespace ParentConsole {

// Attaches to the parent's console and reopens the standard streams that are not redirected on
// it. Returns whether a console was attached.
bool attach();

// Undoes attach(): when `attached`, closes the standard streams and frees the console.
void release(bool attached);

} // namespace ParentConsole
