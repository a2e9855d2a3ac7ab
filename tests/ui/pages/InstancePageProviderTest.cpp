/*
 * Checks which pages the editor of one instance gets and what two of them show. A fresh "Pack"
 * instance is opened before each test from settings the fixture wrote to disk. The tests ask the
 * provider for its pages directly, or hand it to a page container and read the container's list
 * back as page ids. The managed pack page is tested by its class, its name and its place in that
 * list. The log page is tested alone, on an instance whose launch tasks the test sets itself.
 */
#include "ui/pages/instance/InstancePageProvider.h"

#include "tests/minecraft/instances/InstanceFixture.h"
#include "minecraft/launch/LaunchTask.h"
#include "tests/minecraft/instances/TestInstance.h"
#include "ui/pages/BasePage.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/instance/managed/FlameManagedPackPage.h"
#include "ui/pages/instance/managed/GenericManagedPackPage.h"
#include "ui/pages/instance/logs/LogPage.h"
#include "ui/widgets/views/LogView.h"
#include "ui/pages/instance/managed/ModrinthManagedPackPage.h"

#include <QAbstractItemView>
#include <QListView>
#include <QTest>

namespace {

// An instance whose launches the test starts by hand.
class LaunchingInstance : public TestInstance {
public:
    using BaseInstance::setLaunchTask;
    using TestInstance::TestInstance;
};

QStringList idsOf(const QList<BasePage *> &pages)
{
    QStringList ids;
    for (const BasePage *page : pages)
        ids << page->id();
    return ids;
}

// The ids the container lists, in order.
QStringList listedIds(PageContainer &container)
{
    // The list's rows are read by display name, so each name is matched back to a page among the
    // five ids below. A row that matches none of them adds nothing: a listed "worlds" page would
    // go unnoticed here.
    const QAbstractItemModel *listed = container.findChild<QAbstractItemView *>()->model();
    QStringList ids;
    for (int row = 0; row < listed->rowCount(); ++row) {
        const QString name = listed->index(row, 0).data().toString();
        for (const char *pageId : {"console", "version", "managed_pack", "mods", "notes"}) {
            if (BasePage *page = container.getPage(pageId); page && page->displayName() == name)
                ids << pageId;
        }
    }
    return ids;
}

} // namespace

class InstancePageProviderTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this again for each data row, so a pack type marked in one row does not reach
    // the next.
    void init()
    {
        m_fixture = std::make_unique<InstanceFixture>();
        QVERIFY(m_fixture->isValid());
        QVERIFY(m_fixture->writeInstance("instances", "pack", "name=Pack\n"));
        const QString root = m_fixture->instanceRoot("instances", "pack");
        m_instance =
            std::make_unique<TestInstance>(&m_fixture->global(), m_fixture->openSettings(root), root);
    }

    void cleanup()
    {
        // The instance was given the address of the fixture's global settings, so it has to go
        // before the fixture.
        m_instance.reset();
        m_fixture.reset();
    }

    void makesTheInstancePagesInOrder()
    {
        InstancePageProvider provider(m_instance.get());
        QCOMPARE(provider.dialogTitle(), QStringLiteral("Edit Instance (Pack)"));
        const QList<BasePage *> pages = provider.getPages();
        const QList<BasePage *> again = provider.getPages();
        QCOMPARE(idsOf(pages),
                 (QStringList{"console", "version", "managed_pack", "mods", "coremods", "nilmods",
                              "resourcepacks", "datapacks", "texturepacks", "shaderpacks", "notes", "worlds",
                              "servers", "screenshots", "settings", "logs"}));
        // Each call makes new page objects instead of handing out the earlier ones.
        QVERIFY(pages.first() != again.first());
        // No container takes these pages over, so the test deletes both sets itself.
        qDeleteAll(pages);
        qDeleteAll(again);
    }

    void managedPackPageFollowsThePackType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("capabilities");
        QTest::addColumn<QString>("page"); // class
        QTest::addColumn<QString>("name");
        // The Flame capability alone selects nothing: without a pack type the page is generic and
        // its name is empty.
        QTest::newRow("not managed") << "" << int(AppServices::SupportsFlame) << "generic"
                                     << "";
        QTest::newRow("modrinth") << "modrinth" << 0 << "modrinth"
                                  << "Modrinth";
        QTest::newRow("curseforge") << "flame" << int(AppServices::SupportsFlame) << "flame"
                                    << "CurseForge";
        // The CurseForge page needs both the type and the capability. Without the capability the
        // generic page stands in, still named after the platform.
        QTest::newRow("curseforge without api key") << "flame" << 0 << "generic"
                                                    << "CurseForge";
        // The page class is chosen by the exact type "modrinth", so a capital letter leads to the
        // generic page.
        QTest::newRow("type in capitals") << "Modrinth" << 0 << "generic"
                                          << "Modrinth";
        QTest::newRow("other platform") << "technic" << 0 << "generic"
                                        << "Technic";
    }

    void managedPackPageFollowsThePackType()
    {
        QFETCH(QString, type);
        QFETCH(int, capabilities);
        QFETCH(QString, page);
        QFETCH(QString, name);
        // The flags are set before the container is built, so they are in place by the time its
        // pages are made.
        m_fixture->services().capabilityFlags = capabilities;
        if (!type.isEmpty())
            m_instance->markManagedPack(type, "id", "Pack", "1", "1.0");
        InstancePageProvider provider(m_instance.get());
        PageContainer container(&provider);
        BasePage *packPage = container.getPage("managed_pack");
        QVERIFY(packPage);
        QCOMPARE(packPage->displayName(), name);
        // The platform classes are tried first, so "generic" is left only when neither cast
        // succeeds, and the page must then really be of the generic class.
        QString kind = "generic";
        if (dynamic_cast<ModrinthManagedPackPage *>(packPage))
            kind = "modrinth";
        else if (dynamic_cast<FlameManagedPackPage *>(packPage))
            kind = "flame";
        else
            QVERIFY(dynamic_cast<GenericManagedPackPage *>(packPage));
        QCOMPARE(kind, page);
        // A platform page is listed right after the version page; the generic one never is.
        const QStringList expected = page == "generic"
                                         ? QStringList{"console", "version", "mods", "notes"}
                                         : QStringList{"console", "version", "managed_pack", "mods", "notes"};
        QCOMPARE(listedIds(container), expected);
    }

    void logPageShowsTheCurrentLaunch()
    {
        const QString root = m_fixture->instanceRoot("instances", "pack");
        LaunchingInstance instance(&m_fixture->global(), m_fixture->openSettings(root), root);
        LogPage page(&instance);
        const auto *view = page.findChild<LogView *>(QStringLiteral("text"));
        QVERIFY(view->toPlainText().isEmpty());

        LaunchTask::Ptr first = LaunchTask::makeForInstance(&instance);
        instance.setLaunchTask(first);
        // The tags must come out as typed. Were the line taken as HTML, they would be missing from
        // the view's plain text.
        first->onLogLine("<b>first</b> launch");
        QVERIFY(view->toPlainText().contains("<b>first</b> launch"));

        // A new launch replaces the old one's lines.
        LaunchTask::Ptr second = LaunchTask::makeForInstance(&instance);
        instance.setLaunchTask(second);
        // Setting the second task is enough to clear the view, before that task has logged a line.
        QVERIFY(!view->toPlainText().contains("first"));
        second->onLogLine("second launch");
        QVERIFY(view->toPlainText().contains("second launch"));
    }

private:
    std::unique_ptr<InstanceFixture> m_fixture;
    std::unique_ptr<TestInstance> m_instance;
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(InstancePageProviderTest)
#include "InstancePageProviderTest.moc"
