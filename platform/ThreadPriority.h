#pragma once

// Scheduling weight of threads doing work nobody waits for at that moment.
namespace ThreadPriority {

// Makes the calling thread yield to the program's other threads, and to other programs, when the
// processor is busy, without keeping it from running when it is not. A thread cannot take the
// weight back, so this is for threads that do only such work. False when the system refuses.
bool lowerCurrentThread();

} // namespace ThreadPriority
