#pragma once

#include "platform/JavaPlaces.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Where Java runtimes are looked for, and the environment every Java process of ours gets
// (checker runs and the game alike). Stateless; runs on the calling thread.
namespace JavaUtils {

// The executable looked for inside runtime folders.
extern const QString javaBinaryName;

// The given environment without the variables that would change what Java runs or how
// ("JAVA_HOME", "CLASSPATH", "_JAVA_OPTIONS", "JAVA_TOOL_OPTIONS" and the like, and every
// "LAUNCHER_" one), and with the entries that "LAUNCHER_QT_PLUGIN_PATH" and
// "LAUNCHER_QT_FONTPATH" list taken out of "QT_PLUGIN_PATH" and "QT_FONTPATH".
QProcessEnvironment sanitizedProcessEnvironment(
    const QProcessEnvironment &system = QProcessEnvironment::systemEnvironment());

// The list text (entries joined by the system's list separator) without the given entries, each
// taken out once; an entry that is not there is logged and skipped. The name is for that log.
QString stripListEntries(const QString &name, const QString &target, const QString &entries);

// Every path a full detection checks, in this order: the java of each runtime in the places'
// runtime collections, the game vendor launcher's runtimes, the launcher's own runtimes, the
// places' runtime homes, then what the environment adds (appendEnvironmentJavaPaths). Each
// program comes once, under the first path that leads to it through links; paths that lead
// to no file come once per text. Nothing checks that a candidate is a Java; the checker does.
QStringList candidateJavaPaths(const JavaPlaces &places = JavaPlaces::system(),
                               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// The java of every "bin" folder below the game vendor launcher's runtime folders, searched
// breadth-first; a folder holding a "bin" folder (by its name up to the first dot) is not
// searched deeper. Each folder is searched once, so a link back up cannot loop.
QStringList gameLauncherRuntimeJavas(const JavaPlaces &places = JavaPlaces::system());

// Three guesses per subfolder p of the launcher's Java folder ("JavaDir"): p/jre/bin/java,
// p/bin/java, p/java. Empty when the folder does not exist.
QStringList managedRuntimeJavas();

// The list, then the paths that "VELTRANECLIENT_JAVA_PATHS" lists, then the java in each
// folder of PATH; both are split at the system's list separator, leaving out empty pieces.
QStringList appendEnvironmentJavaPaths(QStringList paths,
                                       const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

} // namespace JavaUtils
