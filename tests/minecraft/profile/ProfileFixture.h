#pragma once

#include "meta/Index.h"
#include "minecraft/MinecraftInstance.h"
#include "tests/meta/MetaTestEnvironment.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class PackProfile;

// One game instance's world for a test: a data folder with global settings, the download cache
// and the loopback metadata service (MetaTestEnvironment), a metadata index installed as the
// application's, and instance folders below "instances".
class ProfileFixture {
public:
    // With an index, that index serves as the application's: metadata a row of a table loaded
    // stays in memory for the next, as in a long run of the program.
    explicit ProfileFixture(Meta::Index *sharedIndex = nullptr);
    ~ProfileFixture();

    ProfileFixture(const ProfileFixture &) = delete;
    ProfileFixture &operator=(const ProfileFixture &) = delete;

    // Empty when everything is ready.
    QString error() const { return m_meta.error(); }

    MetaTestEnvironment &meta() { return m_meta; }
    Meta::Index &index() { return *m_meta.services().index; }
    SettingsObject &global() { return m_meta.settings(); }
    // A new, empty index in place of the old one, as after a restart of the program.
    void restartIndex();
    // Serves the standard metadata tree of ProfileMetaTree.
    void serveStandardTree();

    QString instanceRoot(const QString &id = QStringLiteral("inst")) const;
    // Writes a file below the instance folder, creating folders.
    bool writeFile(const QString &relative, const QByteArray &content, const QString &id = QStringLiteral("inst")) const;
    QByteArray readFile(const QString &relative, const QString &id = QStringLiteral("inst")) const;
    // A "zlr-pack.json" with these component objects.
    bool writePack(const QList<QJsonObject> &components, const QString &id = QStringLiteral("inst")) const;
    // Copies a file of tests/minecraft/profile/data/pack as the instance's "zlr-pack.json".
    bool writePackFixture(const QString &name, const QString &id = QStringLiteral("inst")) const;
    // Copies a folder of tests/minecraft/profile/data into the instance folder.
    bool copyFixture(const QString &folder, const QString &id = QStringLiteral("inst")) const;
    // Opens the instance folder (made with an "instance.cfg" when missing).
    std::unique_ptr<MinecraftInstance> openInstance(const QString &id = QStringLiteral("inst"));
    // Opens the instance and reads its component list, waiting for the offline resolution that
    // follows to end however it ends; null when the list could not be read.
    std::unique_ptr<MinecraftInstance> openLoaded(const QString &id = QStringLiteral("inst"));

    // Waits for the running resolution of the profile to end; the reason is empty on success.
    static bool waitForResolution(PackProfile &profile, QString *reason = nullptr);
    // The list as "uid@version", with "*" after dependency-only ones, in list order.
    static QStringList describe(const PackProfile &profile);
    static QString dataPath(const QString &relative);

    static QJsonObject component(const QString &uid, const QString &version = {}, bool important = false);
    static QJsonObject requiring(QJsonObject component, const QString &key, const QJsonObject &requirement);

private:
    MetaTestEnvironment m_meta;
    std::unique_ptr<Meta::Index> m_index;
};
