#pragma once

#include "client/ClientDownload.h"
#include "client/ClientManager.h"
#include "core/settings/SettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/discovery/InstanceFactory.h"
#include "tests/common/TestFiles.h"
#include "tests/common/WorkingFolderScope.h"
#include "tests/minecraft/profile/ProfileFixture.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

// Makes the instance list open game folders as game instances, as the program does, while it
// lives.
class GameInstanceType {
public:
    GameInstanceType()
    {
        InstanceFactory::setGameCreator(
            [](SettingsObject *global, std::unique_ptr<SettingsObject> settings, const QString &root) {
                return std::unique_ptr<BaseInstance>(std::make_unique<MinecraftInstance>(global, std::move(settings), root));
            });
    }
    ~GameInstanceType() { InstanceFactory::setGameCreator({}); }
    GameInstanceType(const GameInstanceType &) = delete;
    GameInstanceType &operator=(const GameInstanceType &) = delete;
};

// A managed client's world for a test: a data folder (the working folder, so its "client"
// folder is a client folder) with global settings and the loopback server, one game instance
// and a per-user module store of its own.
class ClientFixture {
public:
    ClientFixture() : m_dataFolder(m_profile.meta().dataFolder()), m_scope(m_dataFolder)
    {
        m_profile.global().registerSettingKey(QStringLiteral("VeltraneManifestUrl"), QString());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_userConfig.path());
        ClientDownload::allowLoopbackHttp(true);
    }
    ~ClientFixture() { ClientDownload::allowLoopbackHttp(false); }

    QString error() const
    {
        if (!m_scope.entered())
            return QStringLiteral("cannot enter the data folder");
        return m_profile.error();
    }
    ProfileFixture &profile() { return m_profile; }
    TestHttpServer &server() { return m_profile.meta().server(); }
    SettingsObject &global() { return m_profile.global(); }
    QString dataFolder() const { return m_dataFolder; }

    std::unique_ptr<MinecraftInstance> openInstance() { return m_profile.openInstance(); }
    QString gamePath(const QString &relative) const { return m_profile.instanceRoot() + "/minecraft/" + relative; }

    // The manifest from the loopback server.
    void serveManifest(const QJsonObject &manifest)
    {
        server().on("/manifest.json", TestHttpReply::ok(QJsonDocument(manifest).toJson()));
        global().setValue(QStringLiteral("VeltraneManifestUrl"), server().url("/manifest.json").toString());
    }
    // The manifest of the client folders.
    bool writeLocalManifest(const QJsonObject &manifest)
    {
        return TestFiles::write(dataFolder() + "/client/manifest.json", QJsonDocument(manifest).toJson());
    }

    static QByteArray sha256(const QByteArray &bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    }
    // A small jar of our own: an archive with no entries and a comment naming it.
    static QByteArray jar(const QByteArray &name)
    {
        QByteArray bytes("PK\x05\x06", 4);
        bytes += QByteArray(16, '\0');
        bytes += char(name.size()) + QByteArray(1, '\0') + name;
        return bytes;
    }
    static QJsonObject file(const QString &path, const QString &url, const QByteArray &sha256 = {},
                            bool required = true)
    {
        QJsonObject entry{{"path", path}, {"url", url}, {"required", required}};
        if (!sha256.isEmpty())
            entry.insert("sha256", QString::fromLatin1(sha256));
        return entry;
    }
    static QJsonObject channel(const QJsonArray &files, const QString &id = QStringLiteral("stable"))
    {
        return {{"id", id}, {"version", "1.2"}, {"minecraft", "1.21.1"}, {"fabricLoader", "0.16.0"}, {"files", files}};
    }
    static QJsonObject manifest(const QJsonArray &channels) { return {{"channels", channels}}; }

    // Runs the task to its end; the reason is empty on success.
    static bool run(const Task::Ptr &task, QString *reason = nullptr)
    {
        return MetaTestEnvironment::run(task, reason);
    }

private:
    ProfileFixture m_profile;
    QString m_dataFolder;
    WorkingFolderScope m_scope;
    QTemporaryDir m_userConfig;
};
