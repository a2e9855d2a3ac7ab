/*
 * Makes sure the version, architecture and vendor stored in the instance's settings describe the
 * Java binary that its JavaPath setting leads to. executeTask() ends the step at once when
 * something it needs is missing or when the stored signature still matches; otherwise it starts a
 * JavaChecker, and checkJavaFinished() ends the step later from the checker's signal. m_signature
 * carries the new signature across that gap, so it is set before the checker starts. Each way to
 * success first drops the instance's launch profile.
 */
#include "minecraft/launch/steps/java/CheckJava.h"

#include "core/AppServices.h"
#include "core/files/FileSystem.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/launch/LaunchTask.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QStandardPaths>

CheckJava::CheckJava(LaunchTask *parent) : LaunchStep(parent) {}

// The two parts go into the hash with nothing between them: 1700000000000 and "/usr/bin/java" are
// hashed as "1700000000000/usr/bin/java". Changing the order or the format makes the signatures
// already stored mismatch, so those binaries are checked again.
QString CheckJava::signature(qint64 modifiedMs, const QString &javaPath)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray::number(modifiedMs));
    hash.addData(javaPath.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

void CheckJava::executeTask()
{
    BaseInstance *game = instance();
    if (!game) {
        emitFailed(QStringLiteral("Java path is not valid."));
        return;
    }
    SettingsObject *settings = game->settingsObject();
    const QString entered = settings->value(QStringLiteral("JavaPath")).toString();
    const QString javaPath = FS::locateExecutable(entered);
    // Either switch counts as an override; the result only picks the wording of the warning below.
    const bool overridden = settings->value(QStringLiteral("OverrideJava")).toBool() ||
                            settings->value(QStringLiteral("OverrideJavaLocation")).toBool();

    // An empty path skips the lookup and ends in the same branch as a file that is missing or not
    // executable.
    const QString found = javaPath.isEmpty() ? QString() : QStandardPaths::findExecutable(javaPath);
    if (found.isEmpty()) {
        // The warning quotes the setting as the user wrote it, so it can be found in the settings.
        const QString text =
            overridden ? QStringLiteral("The Java binary \"%1\" couldn't be found. Please fix the Java path override "
                                        "in the instance's settings or disable it.")
                       : QStringLiteral("The Java binary \"%1\" couldn't be found. Please set up Java in the settings.");
        emit logLine(text.arg(entered), MessageLevel::Warning);
        emitFailed(QStringLiteral("Java path is not valid."));
        return;
    }

    emit logLine(QStringLiteral("Java path is:\n  ") + javaPath, MessageLevel::Launcher);

    // The jar is looked for before the signatures are compared, so without it the launch ends even
    // when the stored facts still match.
    const AppServices *services = AppServices::instance();
    if (!services || services->findJarFile(JavaChecker::jarFileName()).isEmpty()) {
        const QString text = tr("Java checker library could not be found. Please check your installation.");
        emit logLine(text, MessageLevel::Fatal);
        emitFailed(text);
        return;
    }

    // The time comes from the file that was found, while the path is hashed as locateExecutable()
    // gave it.
    m_signature = signature(QFileInfo(found).lastModified().toMSecsSinceEpoch(), javaPath);
    const QString stored = settings->value(QStringLiteral("JavaSignature")).toString();
    const QString version = settings->value(QStringLiteral("JavaVersion")).toString();
    const QString architecture = settings->value(QStringLiteral("JavaArchitecture")).toString();
    const QString realArchitecture = settings->value(QStringLiteral("JavaRealArchitecture")).toString();
    const QString vendor = settings->value(QStringLiteral("JavaVendor")).toString();
    // A matching signature is not enough: with an empty JavaVendor, for example, the checker runs
    // again to fill the gap.
    if (m_signature == stored && !version.isEmpty() && !architecture.isEmpty() && !realArchitecture.isEmpty() &&
        !vendor.isEmpty()) {
        emit logLine(QStringLiteral("Java is version %1, using %2 (%3) architecture, from %4")
                         .arg(version, architecture, realArchitecture, vendor),
                     MessageLevel::Launcher);
        refreshLaunchPlatform();
        emitSucceeded();
        return;
    }

    // Held in a member because the check goes on after this method returns. The signal is
    // connected before start() so that an early result is not missed.
    m_checker = makeShared<JavaChecker>(found, QString(), 0, 0, 0, 0);
    emit logLine(QStringLiteral("Checking Java version..."), MessageLevel::Launcher);
    connect(m_checker.get(), &JavaChecker::checkFinished, this, &CheckJava::checkJavaFinished);
    m_checker->start();
}

void CheckJava::checkJavaFinished(const JavaChecker::Result &result)
{
    // A result that arrives after the step has ended is dropped; it would otherwise change the
    // settings and end the step a second time.
    if (!isRunning())
        return;
    switch (result.validity) {
    case JavaChecker::Result::Validity::Errored:
        emit logLine(QStringLiteral("Could not start java:"), MessageLevel::Error);
        emit logLines(result.standardError.split(QLatin1Char('\n')), MessageLevel::Error);
        emit logLine(QStringLiteral("\nCheck your Java settings."), MessageLevel::Launcher);
        emitFailed(QStringLiteral("Could not start java!"));
        return;
    // Java did start here, so the launch goes on. The settings keep their former facts and
    // signature, because nothing usable was learned.
    case JavaChecker::Result::Validity::InvalidData:
        emit logLine(QStringLiteral("Java checker returned some invalid data we don't understand:"), MessageLevel::Error);
        emit logLines(result.standardOutput.split(QLatin1Char('\n')), MessageLevel::Warning);
        emit logLine(QStringLiteral("\nMinecraft might not start properly."), MessageLevel::Launcher);
        refreshLaunchPlatform();
        emitSucceeded();
        return;
    case JavaChecker::Result::Validity::Valid:
        break;
    }

    const QString version = result.version.text;
    emit logLine(QStringLiteral("Java is version %1, using %2 (%3) architecture, from %4")
                     .arg(version, result.architecture, result.realArchitecture, result.vendor),
                 MessageLevel::Launcher);
    // Only a valid result gets this far, so a failed check never marks a binary as known. The
    // signature is stored together with the facts it vouches for; the next launch skips the
    // checker on the strength of it.
    if (BaseInstance *game = instance()) {
        SettingsObject *settings = game->settingsObject();
        settings->setValue(QStringLiteral("JavaVersion"), version);
        settings->setValue(QStringLiteral("JavaArchitecture"), result.architecture);
        settings->setValue(QStringLiteral("JavaRealArchitecture"), result.realArchitecture);
        settings->setValue(QStringLiteral("JavaVendor"), result.vendor);
        settings->setValue(QStringLiteral("JavaSignature"), m_signature);
    }
    refreshLaunchPlatform();
    emitSucceeded();
}

// Called just before emitSucceeded(), so the profile is already dropped when the end of this step
// is announced. Without an instance there is nothing to drop.
void CheckJava::refreshLaunchPlatform()
{
    if (BaseInstance *game = instance())
        game->dropLaunchProfile();
}
