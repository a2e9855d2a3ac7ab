#pragma once

#include "core/settings/INISettingsObject.h"
#include "tests/common/TestServices.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A data folder of its own for one test: it is the current folder while the fixture lives, with
// the global settings an instance falls back to ("global.cfg") and the play-time file
// ("playtime.cfg"), both installed as the application's.
class InstanceFixture {
public:
    InstanceFixture();
    ~InstanceFixture();

    InstanceFixture(const InstanceFixture &) = delete;
    InstanceFixture &operator=(const InstanceFixture &) = delete;

    bool isValid() const { return m_dir.isValid() && m_entered; }
    // Absolute path of a place in the data folder.
    QString path(const QString &relative) const;
    // Writes root/id/instance.cfg ("[General]" followed by the lines given); the root is relative
    // to the data folder unless absolute.
    bool writeInstance(const QString &root, const QString &id, const QByteArray &lines = {}) const;
    QString instanceRoot(const QString &root, const QString &id) const;
    // The instance's settings file as an INI settings object, for a NullInstance or TestInstance.
    std::unique_ptr<SettingsObject> openSettings(const QString &instanceRoot) const;

    // A value as the INI file on disk holds it; invalid when the file has no such key.
    static QVariant fileValue(const QString &path, const QString &key);

    INISettingsObject &global() { return *m_global; }
    // The installed services, for a test to add accounts or profiler tools.
    TestServices &services() { return m_services; }
    INISettingsObject &playTime() { return *m_playTime; }

private:
    QTemporaryDir m_dir;
    QString m_previousFolder;
    bool m_entered = false;
    TestServices m_services;
    std::unique_ptr<INISettingsObject> m_global;
    std::unique_ptr<INISettingsObject> m_playTime;
};
