#pragma once

#include "net/cache/HttpMetaCache.h"
#include "tests/modplatform/fakes/FakeSolder.h"
#include "tests/modplatform/fakes/FakeTechnic.h"
#include "tests/ui/dialogs/NewInstanceBench.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/modplatform/technic/ListModel.h"
#include "ui/pages/modplatform/technic/TechnicPage.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QTest>

#include <memory>

// The new-instance dialog over the loopback Technic and Solder fakes, with its Technic page. The
// API base lies under "/alt/" of the Technic fake, so that a test serves its own lists there.
struct TechnicBench {
    NewInstanceBench bench;
    FakeTechnic technic;
    FakeSolder solder;
    std::unique_ptr<NewInstanceDialog> dialog;
    TechnicPage *page = nullptr;

    bool setUp(const QString &clientId = QString())
    {
        if (!bench.setUp() || !technic.isListening() || !solder.isListening())
            return false;
        TestServices &services = bench.profile.meta().services();
        technic.install(services.platforms);
        services.platforms.technicApiBase = apiBase();
        bench.profile.global().registerSettingKey(QStringLiteral("TechnicClientID"), QString());
        bench.profile.global().setValue(QStringLiteral("TechnicClientID"), clientId);
        bench.profile.meta().cache().registerBase(QStringLiteral("TechnicPacks"),
                                                  bench.path(QStringLiteral("cache/TechnicPacks")));
        dialog = std::make_unique<NewInstanceDialog>(bench.services(), QString(), QString(), QMap<QString, QString>{});
        page = dynamic_cast<TechnicPage *>(dialog->container()->getPage(QStringLiteral("technic")));
        return page != nullptr;
    }
    QString apiBase() const { return technic.base(QStringLiteral("/alt/")); }
    bool open() { return dialog->container()->selectPage(QStringLiteral("technic")); }

    // A pack the platform describes by "/modpack/<slug>": the same reply answers the search for
    // "#<slug>" and the page's metadata request.
    void servePack(const QString &slug, QJsonObject meta)
    {
        meta.insert(QStringLiteral("name"), slug);
        if (!meta.contains(QStringLiteral("displayName")))
            meta.insert(QStringLiteral("displayName"), QStringLiteral("Pack %1").arg(slug));
        technic.serve("GET", QStringLiteral("/alt/modpack/") + slug, QJsonDocument(meta).toJson());
    }
    // Opens the page, lists the one pack of the slug and selects it.
    bool selectPack(const QString &slug)
    {
        if (!page->isOpened && !open())
            return false;
        page->setSearchTerm(QLatin1Char('#') + slug);
        page->triggerSearch();
        if (!QTest::qWaitFor([this] { return page->model()->rowCount() == 1 && !page->model()->activeSearchJob(); }))
            return false;
        page->packView()->setCurrentIndex(page->model()->index(0));
        return true;
    }
    // A small logo as PNG.
    static QByteArray logoPng()
    {
        QImage logo(32, 32, QImage::Format_ARGB32);
        logo.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        logo.save(&buffer, "PNG");
        return png;
    }
    bool offered() const { return NewInstanceBench::okButton(*dialog)->isEnabled(); }
    QStringList versions() const
    {
        QStringList items;
        for (int i = 0; i < page->versionSelectionBox()->count(); ++i)
            items << page->versionSelectionBox()->itemText(i);
        return items;
    }
    // The request targets below "/alt/", in order.
    QStringList apiRequests() const
    {
        QStringList targets;
        for (const TestHttpRequest &request : technic.requests())
            if (request.target.startsWith(QLatin1String("/alt/")))
                targets << request.target.mid(4);
        return targets;
    }
};
