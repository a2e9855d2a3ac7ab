#pragma once

#include <QIcon>
#include <QString>

class BaseInstance;
class QWidget;

// What the main window asks of the program around it: launching, the other windows, the
// updater. The application implements it; a test supplies its own.
class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;

    virtual QIcon launcherIcon() const = 0;
    virtual bool updaterPresent() const = 0;
    virtual int runningInstanceCount() const = 0;
    virtual bool launchInstance(BaseInstance *instance) = 0;
    virtual bool killInstance(BaseInstance *instance) = 0;
    virtual void showInstanceWindow(BaseInstance *instance, const QString &pageId) = 0;
    // Brings the launcher log window to the front, opening it when there is none.
    virtual void showLauncherLogWindow() = 0;
    virtual void showGlobalSettings(QWidget *parent, const QString &pageId) = 0;
    virtual void closeCurrentWindow() = 0;

    // Accounts, updates and folders.

    // Whether this build can sign Microsoft accounts in (a client id is configured).
    virtual bool microsoftLoginAvailable() const = 0;
    // Starts an update check on the user's behalf with beta updates switched off; false when
    // there is no updater to ask.
    virtual bool startUpdateCheck() = 0;
    // The folder downloaded Java runtimes go to.
    virtual QString javaInstallDir() const = 0;
    // A box without title or icon through the program's prompter: the text, our own rich
    // informative text below it, OK. Returns once it is closed.
    virtual void showNotice(QWidget *parent, const QString &text, const QString &informativeText) = 0;
};
