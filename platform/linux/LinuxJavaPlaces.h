#pragma once

#include "platform/JavaPlaces.h"

#include <QProcessEnvironment>

// The shared JVM folders of the distributions (/usr/lib/jvm, /usr/lib64/jvm), /opt, the JDK
// folders that IDEs and SDK managers fill in the home folder, the game vendor launcher's
// "runtime" folder in ~/.minecraft, and JAVA_HOME. The home folder and JAVA_HOME come from the
// environment given.
class LinuxJavaPlaces : public JavaPlaces {
public:
    explicit LinuxJavaPlaces(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

    QStringList runtimeCollections() const override;
    QStringList gameLauncherRuntimeFolders() const override;
    QStringList runtimeHomes() const override;

private:
    // Joined to the home folder; empty when the environment names none.
    QString inHome(const QString &relative) const;

    QProcessEnvironment m_environment;
};
