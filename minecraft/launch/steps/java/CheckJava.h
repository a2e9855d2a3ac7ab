#pragma once

#include "java/JavaChecker.h"
#include "minecraft/launch/LaunchStep.h"

#include <QString>

// Finds the instance's Java binary and, when the binary changed since the facts stored in the
// instance settings were taken (its path or modification time), runs the Java checker and stores
// the new facts. A binary that cannot be found, or a Java that cannot start, ends the launch.
class CheckJava : public LaunchStep {
    Q_OBJECT

public:
    explicit CheckJava(LaunchTask *parent);

    // SHA-1 over the modification time in milliseconds since the epoch as decimal digits, then
    // the UTF-8 path; lower-case hex. A binary replaced in place gets a new signature.
    static QString signature(qint64 modifiedMs, const QString &javaPath);

public slots:
    void checkJavaFinished(const JavaChecker::Result &result);

protected:
    void executeTask() override;

private:
    void refreshLaunchPlatform();

    QString m_signature;
    JavaChecker::Ptr m_checker;
};
