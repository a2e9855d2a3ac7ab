#pragma once

#include "minecraft/MinecraftInstance.h"
#include "minecraft/instances/InstanceList.h"
#include "minecraft/instances/discovery/InstanceFactory.h"
#include "minecraft/instances/tasks/InstanceImportTask.h"
#include "minecraft/instances/tasks/InstanceStaging.h"
#include "modplatform/modpacks/PlatformPackHandOver.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/core/archive/ArchiveFixtures.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/ScriptedInstancePrompter.h"
#include "tests/modplatform/fakes/PlatformFakes.h"
#include "tests/modplatform/fakes/ScriptedModpackPrompter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>

#include <functional>
#include <memory>

// Modrinth and CurseForge packs imported as the user does, against the loopback platforms: the
// archive goes through the import task, its staging folder and the commit, with the platform
// installers handed to imports.
struct PackImport {
    InstanceFixture fixture;
    QNetworkAccessManager network;
    PlatformFakes fakes;
    ScriptedModpackPrompter prompter;
    ScriptedInstancePrompter instancePrompter;
    std::unique_ptr<InstanceList> list;
    std::unique_ptr<PlatformPackHandOver> handOver;

    PackImport()
    {
        TestHttpServer::trustCertificate();
        fixture.services().settings = &fixture.global();
        fixture.services().networkManager = &network;
        fakes.install(fixture.services());
        fakes.curseForge.addMod(FakeCurseForge::mod(100, QStringLiteral("jei"), QStringLiteral("JEI")));
        InstanceFactory::setGameCreator(
            [](SettingsObject *global, std::unique_ptr<SettingsObject> settings, const QString &root) {
                return std::unique_ptr<BaseInstance>(std::make_unique<MinecraftInstance>(global, std::move(settings), root));
            });
    }

    ~PackImport()
    {
        ModpackHandOver::install(nullptr);
        InstanceFactory::setGameCreator({});
        for (int round = 0; round < 4; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool isValid() const { return fixture.isValid() && fakes.isListening(); }

    // The instance list as it is on disk now, with the platform installers handed to imports.
    InstanceList &instances()
    {
        ModpackHandOver::install(nullptr);
        handOver.reset();
        list = std::make_unique<InstanceList>(&fixture.global(), QStringList{QStringLiteral("instances")});
        list->reloadInstances();
        handOver = std::make_unique<PlatformPackHandOver>(list.get());
        ModpackHandOver::install(handOver.get());
        return *list;
    }

    QString archive(const QList<ArchiveFixtures::Entry> &entries)
    {
        const QString path = fixture.path(QStringLiteral("downloads/pack.zip"));
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        return ArchiveFixtures::makeArchive(path, entries) ? path : QString();
    }

    // The import task of the archive, as the new-instance dialog makes it.
    static shared_qobject_ptr<InstanceImportTask> importTask(const QString &archivePath,
                                                            const std::shared_ptr<QMap<QString, QString>> &extra)
    {
        auto task = makeShared<InstanceImportTask>(QUrl::fromLocalFile(archivePath), true, nullptr, extra);
        task->setBaseName(QStringLiteral("Pack"));
        task->setBaseVersion(QStringLiteral("2.0"));
        task->setIconKey(QStringLiteral("default"));
        task->setAskSimilarPack(false);
        return task;
    }

    // A CurseForge pack of one file, whose files CurseForge describes a few bytes at a time
    // without end; the archive's path.
    QString packWhoseFilesReplyTrickles()
    {
        serveJei("jei bytes");
        fakes.curseForge.api.trickleMs = 100;
        fakes.curseForge.api.fail(FakePlatformServer::Failure::Trickle, QStringLiteral("/v1/mods/files"));
        const QJsonArray files{QJsonObject{{"projectID", 100}, {"fileID", 501}, {"required", true}}};
        return archive({ArchiveFixtures::fileEntry("manifest.json", flameManifest("overrides", files)),
                        ArchiveFixtures::fileEntry("overrides/config/a.cfg", "a")});
    }

    // The staged import of packWhoseFilesReplyTrickles(), not yet started.
    std::unique_ptr<InstanceStaging> tricklingImport()
    {
        return std::make_unique<InstanceStaging>(
            &instances(), importTask(packWhoseFilesReplyTrickles(), std::make_shared<QMap<QString, QString>>()),
            &fixture.global());
    }

    // Whether CurseForge is describing the pack's files.
    bool resolvingFiles() const
    {
        return fakes.curseForge.api.requests(QStringLiteral("/v1/mods/files")).size() == 1;
    }

    // Imports the archive through the staging, as the new-instance dialog or the managed-pack
    // page does (replacing: the id of the instance the update is for); the failure reason, empty
    // on success.
    // meanwhile: what the user does while the import runs.
    QString import(const QString &archivePath, const QString &replacing = QString(),
                   const std::function<void()> &meanwhile = {})
    {
        auto extra = std::make_shared<QMap<QString, QString>>();
        extra->insert(QStringLiteral("pack_id"), QStringLiteral("1234"));
        extra->insert(QStringLiteral("pack_version_id"), QStringLiteral("5678"));
        if (!replacing.isEmpty())
            extra->insert(QStringLiteral("original_instance_id"), replacing);
        InstanceStaging staging(&instances(), importTask(archivePath, extra), &fixture.global());
        TaskEndRecorder ends(&staging);
        staging.start();
        if (meanwhile)
            meanwhile();
        if (!QTest::qWaitFor([&ends] { return ends.ended(); }, 10000))
            return QStringLiteral("timed out");
        if (ends.events.size() != 2)
            return QStringLiteral("ended more than once: ") + ends.events.join(QLatin1Char(','));
        return staging.wasSuccessful() ? QString() : staging.failReason();
    }

    // The folders of the instances on disk.
    QStringList instanceFolders() const
    {
        return QDir(fixture.path(QStringLiteral("instances"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    static QByteArray modrinthIndex(const QJsonArray &files = {})
    {
        return QJsonDocument(QJsonObject{{"formatVersion", 1},
                                         {"game", "minecraft"},
                                         {"name", "Pack"},
                                         {"versionId", "v2"},
                                         {"dependencies", QJsonObject{{"minecraft", "1.20.1"}}},
                                         {"files", files}})
            .toJson();
    }

    static QByteArray flameManifest(const QString &overrides, const QJsonArray &files = {})
    {
        return QJsonDocument(QJsonObject{{"manifestType", "minecraftModpack"},
                                         {"manifestVersion", 1},
                                         {"name", "Pack"},
                                         {"version", "2.0"},
                                         {"overrides", overrides},
                                         {"minecraft", QJsonObject{{"version", "1.20.1"}}},
                                         {"files", files}})
            .toJson();
    }

    // CurseForge's record of file 501 of project 100, "jei.jar", served with these bytes.
    void serveJei(const QByteArray &bytes)
    {
        QJsonObject file = FakeCurseForge::file(
            501, 100, QStringLiteral("jei.jar"), fakes.curseForge.addDownload(QStringLiteral("/files/501"), bytes), 1);
        const QString sha1 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
        file.insert(QStringLiteral("hashes"), QJsonArray{QJsonObject{{"value", sha1}, {"algo", 1}}});
        fakes.curseForge.addFile(file);
    }
};
