#pragma once

#include <QString>

// Java questions whose answer depends on the operating system.
namespace JavaPlatform {

// The file name of the Java executable in a runtime's "bin" folder: the windowless "javaw.exe"
// on Windows, "java" elsewhere.
QString binaryName();

// This operating system's name as version files and their library rules name it ("windows",
// "linux", "osx").
QString systemName();

} // namespace JavaPlatform
