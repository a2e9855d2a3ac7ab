#pragma once

#include "core/AppServices.h"
#include "core/files/SavePathRegistry.h"

// Application services for a benchmark: none of them, until a subcommand overrides what its
// job needs.
class BenchServices : public AppServices {
public:
    SettingsObject *globalSettings() override { return nullptr; }
    QNetworkAccessManager *network() override { return nullptr; }
    HttpMetaCache *metacache() override { return nullptr; }
    SavePathRegistry &savePaths() override { return m_registry; }
    QString findJarFile(const QString &) const override { return {}; }
    QString javaInstallDir() const override { return {}; }
    int capabilities() const override { return 0; }
    QString userAgent() const override { return {}; }
    QString flameApiKey() const override { return {}; }
    QString modrinthApiToken() const override { return {}; }

private:
    SavePathRegistry m_registry;
};
