#pragma once

#include "net/cache/HttpMetaCache.h"
#include "tests/modplatform/fakes/FakeModrinth.h"
#include "tests/ui/dialogs/NewInstanceBench.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/modplatform/modrinth/ModpackListModel.h"
#include "ui/pages/modplatform/modrinth/ModrinthPage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QUrlQuery>

#include <memory>

// The new-instance dialog over the loopback Modrinth fake, with its Modrinth page.
struct ModrinthBench {
    NewInstanceBench bench;
    FakeModrinth modrinth;
    std::unique_ptr<NewInstanceDialog> dialog;
    ModrinthPage *page = nullptr;

    // Builds the dialog, for a link when one is given, without opening the Modrinth page.
    bool setUp(const QString &link = {}, const QMap<QString, QString> &extra = {})
    {
        if (!bench.setUp() || !modrinth.isListening())
            return false;
        TestServices &services = bench.profile.meta().services();
        modrinth.install(services.platforms);
        bench.profile.meta().cache().registerBase(QStringLiteral("ModrinthModpacks"),
                                                  bench.path(QStringLiteral("cache/ModrinthModpacks")));
        dialog = std::make_unique<NewInstanceDialog>(bench.services(), QString(), link, extra);
        page = dynamic_cast<ModrinthPage *>(dialog->container()->getPage(QStringLiteral("modrinth")));
        return page != nullptr;
    }
    bool open() { return dialog->container()->selectPage(QStringLiteral("modrinth")); }
    // Opens the page, waits for the search of its opening to end, then searches for the term.
    bool searchWith(const QString &term)
    {
        if (!page->isOpened && !open())
            return false;
        if (!QTest::qWaitFor([this] { return !searches().isEmpty() && searchIdle(); }))
            return false;
        page->setSearchTerm(term);
        page->triggerSearch();
        return true;
    }

    // A search hit as Modrinth lists it; without a body its description is loaded on selection.
    static QJsonObject hit(const QString &id, bool withBody = true)
    {
        QJsonObject project = FakeModrinth::project(id, id, QStringLiteral("Pack %1").arg(id), QStringLiteral("modpack"));
        if (!withBody)
            project.remove(QStringLiteral("body"));
        project.insert(QStringLiteral("project_id"), project.take(QStringLiteral("id")));
        return project;
    }
    // A project with versions 1.0 and 2.0 (newest first) for game 1.20.1.
    void addPack(const QString &id, QJsonObject project = {})
    {
        if (project.isEmpty())
            project = FakeModrinth::project(id, id, QStringLiteral("Pack %1").arg(id), QStringLiteral("modpack"));
        modrinth.addProject(project);
        for (const char *number : {"2.0", "1.0"})
            modrinth.addVersion(FakeModrinth::version(id + QLatin1String(number), id, QString::fromLatin1(number),
                                                      {QStringLiteral("1.20.1")}, {QStringLiteral("fabric")},
                                                      QStringLiteral("https://127.0.0.1:9/%1.mrpack").arg(id)));
    }

    // The decoded query values of every search, in order: "offset|query|index".
    QStringList searches() const
    {
        QStringList lines;
        for (const TestHttpRequest &request : modrinth.api.requests(QStringLiteral("/v2/search"))) {
            const QUrlQuery query(QUrl(QStringLiteral("http://x") + request.target));
            lines << query.queryItemValue(QStringLiteral("offset"), QUrl::FullyDecoded) + QLatin1Char('|') +
                         query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded) + QLatin1Char('|') +
                         query.queryItemValue(QStringLiteral("index"), QUrl::FullyDecoded);
        }
        return lines;
    }
    bool searchIdle() const { return !page->model()->activeSearchJob(); }
    bool offered() const { return NewInstanceBench::okButton(*dialog)->isEnabled(); }
    void select(int row) { page->packView()->setCurrentIndex(page->model()->index(row)); }
};
