#pragma once

#include "minecraft/mod/Mod.h"
#include "minecraft/modindex/Packwiz.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "modplatform/updates/CheckUpdateTask.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/modplatform/fakes/PlatformFakes.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

// A mods folder whose resources have metadata records, the loopback platforms, and what a check
// reported about each resource.
struct UpdateCheckFixture {
    QNetworkAccessManager network;
    TestServices services;
    PlatformFakes fakes;
    QTemporaryDir dir;
    QList<Resource::Ptr> resources;
    QHash<const Resource *, QStringList> failures; // resource → reasons
    QHash<const Resource *, QUrl> recoverUrls;
    std::unique_ptr<ResourceFolderModel> model; // where updates would be installed

    UpdateCheckFixture()
    {
        services.networkManager = &network;
        fakes.install(services);
        model = std::make_unique<ResourceFolderModel>(QDir(dir.filePath(QStringLiteral("mods"))), nullptr, true, true);
    }

    // A mod; its file is written unless content is null, and its record holds what is given.
    Resource::Ptr addMod(const QString &fileName, const QByteArray &content, Packwiz::V1::Mod record)
    {
        const QString path = dir.filePath(QStringLiteral("mods/") + fileName);
        if (!content.isNull())
            TestFiles::write(path, content);
        auto resource = std::make_shared<Mod>(QFileInfo(path));
        record.filename = fileName;
        if (record.slug.isEmpty())
            record.slug = QFileInfo(fileName).baseName();
        resource->setMetadata(record);
        resource->setIndexState(content.isNull() ? IndexState::IndexOnly : IndexState::Indexed);
        resources.append(resource);
        return resource;
    }

    void listen(CheckUpdateTask &check)
    {
        QObject::connect(&check, &CheckUpdateTask::checkFailed, &check,
                         [this](Resource *resource, const QString &reason, const QUrl &url) {
                             failures[resource] << reason;
                             recoverUrls[resource] = url;
                         });
    }

    // Starts the check and waits for its end; the ending signals.
    static QStringList run(CheckUpdateTask &check)
    {
        TaskEndRecorder recorder(&check);
        check.start();
        if (!QTest::qWaitFor([&recorder] { return recorder.ended(); }, 10000))
            return {QStringLiteral("no end")};
        QTest::qWait(20); // a second ending signal would come now
        return recorder.events;
    }

    int failureCount() const
    {
        int n = 0;
        for (const QStringList &list : failures)
            n += int(list.size());
        return n;
    }
};
