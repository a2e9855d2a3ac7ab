#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

class SettingsObject;

// A tool outside the launcher that works on one instance's running game.
class BaseExternalTool : public QObject {
    Q_OBJECT

public:
    // The instance is seen as a plain object here: the instances live in a later folder.
    BaseExternalTool(QObject *instance, SettingsObject *settings, QObject *parent = nullptr);

protected:
    // The global setting's value; empty without settings.
    QVariant setting(const QString &id) const;

    QPointer<QObject> m_instance;      // not owned
    SettingsObject *m_globalSettings; // not owned; the one the factory registered with
};
