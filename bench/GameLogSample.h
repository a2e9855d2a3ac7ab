#pragma once

#include <QByteArray>

// One slice of a typical modded game's output, a few dozen lines: log4j events with and without
// stack traces, plain lines from mods that print directly, a stack trace on standard output.
// The events are stamped from timestamp on, which moves forward. In GameLogBench.cpp.
QByteArray gameLogSample(qint64 &timestamp);
