/*
 * Compares the major version of the stored JavaVersion with the majors the launch profile lists,
 * and lets the launch go on, warns or fails. It runs no Java itself and ends within executeTask(),
 * so it depends on CheckJava having stored the facts of the current binary before.
 */
#include "minecraft/launch/steps/java/VerifyJavaInstall.h"

#include "core/settings/SettingsObject.h"
#include "java/JavaVersionInfo.h"
#include "meta/versionfile/LaunchProfile.h"
#include "minecraft/launch/LaunchTask.h"

#include <utility>

VerifyJavaInstall::VerifyJavaInstall(LaunchTask *parent, ProfileSource profile)
    : LaunchStep(parent), m_profileSource(std::move(profile))
{
}

void VerifyJavaInstall::executeTask()
{
    BaseInstance *game = instance();
    if (!game) {
        emitSucceeded();
        return;
    }
    SettingsObject *settings = game->settingsObject();
    const QString javaVersion = settings->value(QStringLiteral("JavaVersion")).toString();
    const bool ignoreCompatibility = settings->value(QStringLiteral("IgnoreJavaCompatibility")).toBool();
    const QString architecture = settings->value(QStringLiteral("JavaArchitecture")).toString();
    // The limit below is exclusive: 2048 passes silently and 2049 is reported. The report does not
    // end the step; the version check still follows.
    const int maxMemory = settings->value(QStringLiteral("MaxMemAlloc")).toInt();

    // A 32-bit JVM cannot reserve a larger heap; the game may still start with less.
    if (architecture == QLatin1String("32") && maxMemory > 2048)
        emit logLine(tr("Max memory allocation exceeds the supported value.\n"
                        "The selected installation of Java is 32-bit and doesn't support more than 2048MiB of RAM.\n"
                        "The instance may not start due to this."),
                     MessageLevel::Error);

    // A missing source or profile gives an empty list, which the test below takes as no
    // restriction.
    const std::shared_ptr<LaunchProfile> profile = m_profileSource ? m_profileSource() : nullptr;
    const QList<qint32> majors = profile ? profile->compatibleJavaMajors() : QList<qint32>();
    const int major = JavaVersionInfo(javaVersion).major;
    // With 17 and 21 listed, Java 17 passes here, while Java 8 goes on to the test of the ignore
    // setting.
    if (majors.isEmpty() || majors.contains(major)) {
        emitSucceeded();
        return;
    }
    // Tested only after a mismatch, so a compatible Java gets no warning even when the setting is
    // on.
    if (ignoreCompatibility) {
        emit logLine(tr("Java major version is incompatible. Things might break.\n"), MessageLevel::Warning);
        emitSucceeded();
        return;
    }

    emit logLine(tr("This instance is not compatible with Java version %1.\n"
                    "Please switch to one of the following Java versions for this instance:")
                     .arg(major),
                 MessageLevel::Error);
    for (const qint32 compatible : majors)
        emit logLine(tr("Java version %1").arg(compatible), MessageLevel::Error);
    emit logLine(tr("Go to instance Java settings to change your Java version or disable the Java compatibility "
                    "check if you know what you're doing."),
                 MessageLevel::Error);
    emitFailed(QStringLiteral("Incompatible Java major version"));
}
