/*
 * Sets up a search model against a local Modrinth fake so that a test can drive it and read back
 * what it did. The constructor wires the fake, the cache base, the folder and the error reporter.
 * A test then scripts the fake's answers, calls make(), starts a search and waits in settle().
 * After that, searches() tells what was requested, packAt() what a row holds and errors what was
 * reported.
 */
#pragma once

#include "minecraft/resources/ResourceFolderModel.h"
#include "modplatform/modrinth/ModrinthAPI.h"
#include "net/cache/HttpMetaCache.h"
#include "tests/minecraft/profile/ProfileFixture.h"
#include "tests/modplatform/fakes/FakeModrinth.h"
#include "ui/resourcedownload/ResourceModel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

#include <memory>

// A search model of some kind over the loopback Modrinth fake, watched by the model tester,
// with the errors it would show collected instead of shown.
template <typename Model> struct ResourceModelBench {
    // Members are destroyed in reverse order, so the folder and the API, which make() hands to the
    // model, are declared before it and outlive it.
    ProfileFixture env;
    FakeModrinth modrinth;
    ModrinthAPI api;
    std::unique_ptr<ResourceFolderModel> folder;
    std::unique_ptr<Model> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QStringList errors;

    ResourceModelBench()
    {
        modrinth.install(env.meta().services().platforms);
        env.meta().cache().registerBase(QStringLiteral("ModrinthPacks"),
                                        env.meta().dataFolder() + QStringLiteral("/cache/ModrinthPacks"));
        folder = std::make_unique<ResourceFolderModel>(QDir(env.instanceRoot() + QStringLiteral("/mods")),
                                                       nullptr, true, true);
        // The reporter belongs to the class, not to one model, and captures this; the destructor
        // has to clear it before errors is gone.
        ResourceDownload::ResourceModel::setErrorReporter([this](const QString &text) { errors << text; });
    }
    ~ResourceModelBench()
    {
        // The tester watches the model, so it goes first. The reporter is cleared last, so a
        // message sent while the model is torn down still lands in errors.
        tester.reset();
        model.reset();
        ResourceDownload::ResourceModel::setErrorReporter({});
    }

    bool isReady() const { return env.error().isEmpty() && modrinth.isListening(); }
    // The instance's mods folder in place of a folder of no instance.
    void useInstance(BaseInstance *instance)
    {
        // Call this before make(): the assignment destroys the earlier folder, whose raw pointer a
        // model already made would hold.
        folder = std::make_unique<ResourceFolderModel>(QDir(env.instanceRoot() + QStringLiteral("/mods")),
                                                       instance, true, true);
    }

    template <typename... Args> Model &make(Args &&...args)
    {
        model = std::make_unique<Model>(folder.get(), api, QStringLiteral("Modrinth"),
                                        QStringLiteral("ModrinthPacks"), std::forward<Args>(args)...);
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        return *model;
    }

    // A search hit as Modrinth lists it.
    static QJsonObject hit(const QString &id, const QString &title = {})
    {
        QJsonObject project =
            FakeModrinth::project(id, id, title.isEmpty() ? QStringLiteral("Mod %1").arg(id) : title);
        // Moves the id to another key: hit("s1") has "project_id" s1, no "id", and the title "Mod
        // s1".
        project.insert(QStringLiteral("project_id"), project.take(QStringLiteral("id")));
        return project;
    }
    void setHits(int count)
    {
        QJsonArray hits;
        for (int i = 0; i < count; ++i)
            hits.append(hit(QStringLiteral("p%1").arg(i)));
        modrinth.searchHits = hits;
        modrinth.pagedSearch = true;
    }

    // "offset|query" of every search sent, in order.
    QStringList searches() const
    {
        QStringList lines;
        for (const TestHttpRequest &request : modrinth.api.requests(QStringLiteral("/v2/search"))) {
            // The target has no scheme or host, so a dummy one goes in front. Full decoding turns
            // %23 back into "#".
            const QUrlQuery query(QUrl(QStringLiteral("http://x") + request.target));
            lines << query.queryItemValue(QStringLiteral("offset"), QUrl::FullyDecoded) + QLatin1Char('|') +
                         query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded);
        }
        return lines;
    }
    // Waits until no search runs any more (and none waits to start).
    bool settle() const
    {
        // False after ten seconds; needs a model from make().
        return QTest::qWaitFor([this] { return !model->runningSearchJob(); }, 10000);
    }
    ModPlatform::IndexedPack::Ptr packAt(int row) const
    {
        return model->data(model->index(row), ResourceDownload::ResourceModel::PackRole)
            .template value<ModPlatform::IndexedPack::Ptr>();
    }
};
