#pragma once

#include "meta/Version.h"
#include "minecraft/launch/LaunchStep.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class LaunchProfile;
class SettingsObject;

// The launch step before the Java check that makes sure the instance uses a Java whose major
// version its game supports. With "AutomaticJavaSwitch" on and no working Java override of the
// instance, it picks a compatible Java among the installations detected on this machine, or,
// with "AutomaticJavaDownload" on, the runtime the metadata package "net.minecraft.java" names,
// downloaded into the launcher's Java folder when it is not there yet. The choice is written to
// the instance's settings as its Java override. Finding nothing suitable is no failure: the
// step says why and the launch goes on with the default Java.
class AutoInstallJava : public LaunchStep {
    Q_OBJECT

public:
    // Asked when the step runs: an earlier step may still change the components, and so the
    // compatible Java majors and runtime name the profile gives.
    using ProfileSource = std::function<std::shared_ptr<LaunchProfile>()>;

    AutoInstallJava(LaunchTask *parent, ProfileSource profile);
    // Stops a download the step started, which removes what it made.
    ~AutoInstallJava() override;

    // Whether the task waited for can be aborted; false while nothing is waited for.
    bool isAbortable() const override;

public slots:
    bool abort() override;

protected:
    void executeTask() override;

private:
    void pickInstalledJava();
    void useJava(const QString &path);
    void useDownloadedJava();
    void tryNextMajor();
    void downloadRuntime(const Meta::Version::Ptr &version);

    // Makes the task the one waited for, shows its progress as the step's own, starts it unless
    // it runs, and calls then once it has ended, unless the step has ended first. A download is
    // the step's own; the other tasks it waits for are shared with other users of their lists.
    void waitFor(const Task::Ptr &task, std::function<void(const Task &ended)> then, bool isDownload = false);
    // The launch shows the step's progress from its first wait on.
    void requestProgressReporting();

    QList<qint32> compatibleMajors() const;
    QString compatibleName() const;
    SettingsObject *instanceSettings() const;
    // The java in the runtime folder.
    QString runtimeJava() const;

    ProfileSource m_profileSource;
    std::shared_ptr<LaunchProfile> m_profile; // of the current run
    Task::Ptr m_current;
    bool m_currentIsDownload = false;
    int m_nextMajor = 0;
    // Where the compatible runtime of the current run is, or is to be, installed.
    QString m_runtimeFolder;
    bool m_progressRequested = false;
};
