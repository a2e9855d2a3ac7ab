#pragma once

#include "minecraft/instances/InstanceShortcut.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class BaseInstance;
class IconList;
class MainWindowDialogs;
class QWidget;

// One shortcut to make for an instance, and the three places it can go: the desktop, the
// applications menu or a file the user picks. The shortcut starts this program with "--launch"
// and the instance's uuid, then the extra arguments; its icon is "icon.ico" in the instance
// folder, shared by all shortcuts of the instance. Every shortcut made is recorded on the
// instance, so that it goes with the instance. Each placement reports its outcome to the user.
class InstanceShortcutWriter {
    Q_DECLARE_TR_FUNCTIONS(CreateShortcutDialog)

public:
    BaseInstance *instance = nullptr; // not owned; null: nothing is done, without a word
    QString name;                     // as the user gave it; the file name is a cleaned form
    QString subjectText;              // "instance", "world" or "server", for the messages
    QWidget *parentWidget = nullptr;  // of every box and of the file dialog
    QStringList extraArguments;       // after "--launch" and the uuid
    QString iconKey;                  // empty: the instance's own icon
    ShortcutTarget target = ShortcutTarget::Desktop;

    // What the writer uses; not owned. Without dialogs nothing is done.
    IconList *icons = nullptr;
    MainWindowDialogs *dialogs = nullptr;
    QString program; // the program the shortcut starts; empty: this one

    // Each returns true only when the shortcut exists and is recorded.
    bool placeOnDesktop();
    bool placeInApplications();
    bool placeAtChosenPath();
    // path: where the shortcut goes, without the system's shortcut suffix.
    bool writeAt(const QString &path);

    // The file name a shortcut of that name gets.
    static QString cleanedName(const QString &name);

private:
    void showError(const QString &text) const;
    void showDone(const QString &text) const;
    QString programPath() const;
};
