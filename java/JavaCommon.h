#pragma once

#include "java/JavaChecker.h"

#include <QString>

class JavaPrompts;

// The Java checks the settings pages and the launch share, and the machine's Java defaults.
namespace JavaCommon {

// False, after a modal warning, when the JVM argument text sets a memory option (which has
// its own settings) or a "-version:" option; true otherwise. Without prompts nothing is shown.
bool validateJvmArguments(const QString &arguments, JavaPrompts *prompts);

// The boxes of the Java test: the checker program is missing; the second run worked (with the
// JVM's warnings, if any); the second run failed with the user's arguments.
void reportCheckerJarMissing(JavaPrompts *prompts);
void showTestSuccess(JavaPrompts *prompts, const JavaChecker::Result &result);
void showArgumentsFailure(JavaPrompts *prompts, const JavaChecker::Result &result);

// Used when the installed memory cannot be read: enough for current game versions, little
// enough for most machines that run them.
constexpr int fallbackMaxMemoryMiB = 2048;
// The default of "MaxMemAlloc": two thirds of the memory below 6 GiB, else 4 GiB; the fallback
// when the memory is unknown (0).
int defaultMaxMemoryMiB(quint64 totalMemoryMiB);
// The same for this machine's memory.
int defaultMaxMemoryMiB();

// This machine as the Java runtime metadata names platforms: the system, "-", then "x64",
// "x86" or the processor architecture's own name ("linux-x64", "linux-arm64").
QString javaRuntimePlatformName();

} // namespace JavaCommon
