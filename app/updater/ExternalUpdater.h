#pragma once

#include <QObject>

// Update checks and update preferences, as the main window and the settings pages use them.
// The program does not update itself: an implementation talks to an updater program.
class ExternalUpdater : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // A check on the user's behalf: its outcome is always shown.
    virtual void checkForUpdates() = 0;
    virtual bool automaticallyChecksForUpdates() = 0;
    // Seconds between automatic checks.
    virtual double updateCheckInterval() = 0;
    virtual bool betaAllowed() = 0;
    virtual void setAutomaticallyChecksForUpdates(bool check) = 0;
    virtual void setUpdateCheckInterval(double seconds) = 0;
    virtual void setBetaAllowed(bool allowed) = 0;

signals:
    void canCheckForUpdatesChanged(bool canCheck);
};
