#pragma once

// The registry of a test program that holds several QtTest tests (a batch, see
// tests/CMakeLists.txt). Each test adds its main function under its class name before main runs;
// the program runs the one its first argument names:
//   <program> <TestClass> [--as <name of the test's own program>] [QtTest's own arguments]
// The name after "--as" becomes the application's name, so a test finds the settings, caches and
// temporary names it had as a program of its own; the rest goes to QtTest (test functions, -v2).
namespace TestBatch {

using Main = int (*)(int argc, char *argv[]);

// Always true, for a static variable's initialiser.
bool add(const char *testClass, Main main);

int run(int argc, char *argv[]);

} // namespace TestBatch
