#pragma once

#include "core/settings/INISettingsObject.h"
#include "tests/common/TestServices.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

// The launcher's own Java folder for the detection tests, to fill with stand-in javas: a
// temporary folder whose "java" folder the services name as the Java folder, a settings file
// with the keys given, and a stand-in checker jar, which the stand-in javas never run.
class JavaFolderFixture {
public:
    // keys: the settings to register, with their defaults.
    explicit JavaFolderFixture(const QList<QPair<const char *, QVariant>> &keys);

    // Empty when the fixture is ready; else why it is not.
    QString error() const { return m_error; }
    // The canonical path of the Java folder, which does not exist until a test makes it.
    QString javaFolder() const;

    TestServices &services() { return m_services; }
    INISettingsObject &settings() { return *m_settings; }

private:
    // Gone in the reverse order: the services first, the folder last.
    QTemporaryDir m_dir;
    std::unique_ptr<INISettingsObject> m_settings;
    TestServices m_services;
    QString m_error;
};
