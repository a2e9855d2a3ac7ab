/*
 * Runs the same two checks over six pages that derive from ToolBarPage: the context menu must not
 * offer to hide a tool bar, and a language change must put the bar texts back. pages_data supplies
 * one factory per page; each test builds a fresh PageHost and then the page over it through
 * rowPage. The pages borrow raw pointers from the host, so the host is declared first and outlives
 * the page.
 */
#include "ui/pages/ToolBarPage.h"

#include "minecraft/packs/shaderpacks/ShaderPackFolderModel.h"
#include "minecraft/world/WorldList.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"
#include "ui/pages/global/AccountListPage.h"
#include "ui/pages/instance/ScreenshotsPage.h"
#include "ui/pages/instance/ServersPage.h"
#include "ui/pages/instance/VersionPage.h"
#include "ui/pages/instance/WorldListPage.h"
#include "ui/pages/instance/resources/ShaderPackPage.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include <functional>
#include <memory>

namespace {

// What a page needs around it: an instance, its folders and the models the page shows.
struct PageHost {
    // Members are destroyed in reverse order, so the models go before the instance and the
    // instance before the fixture whose global settings it points to.
    InstanceFixture fixture;
    std::unique_ptr<TestInstance> instance;
    std::unique_ptr<WorldList> worlds;
    std::unique_ptr<ShaderPackFolderModel> shaderPacks;

    PageHost()
    {
        const QString root = fixture.instanceRoot(QStringLiteral("instances"), QStringLiteral("pack"));
        QDir().mkpath(root);
        instance = std::make_unique<TestInstance>(&fixture.global(), fixture.openSettings(root), root);
        worlds = std::make_unique<WorldList>(fixture.path(QStringLiteral("saves")), instance.get());
        shaderPacks =
            std::make_unique<ShaderPackFolderModel>(fixture.path(QStringLiteral("shaderpacks")), nullptr, true);
    }
};

using PageMaker = std::function<std::unique_ptr<ToolBarPage>(PageHost &host)>;

// The bars' titles and the texts of their actions, in order; spacers, separators and the accounts'
// bar have none.
QStringList barTexts(const ToolBarPage &page)
{
    QStringList texts;
    for (const QToolBar *bar : page.findChildren<QToolBar *>()) {
        if (!bar->windowTitle().isEmpty())
            texts << bar->windowTitle();
        for (const QAction *action : bar->actions())
            if (!action->isSeparator() && !action->text().isEmpty())
                texts << action->text();
    }
    return texts;
}

// Overwrites exactly the texts that barTexts collects, under the same conditions, so that a later
// match proves they were set anew and not merely left alone.
void spoilBarTexts(ToolBarPage &page)
{
    for (QToolBar *bar : page.findChildren<QToolBar *>()) {
        if (!bar->windowTitle().isEmpty())
            bar->setWindowTitle(QStringLiteral("stale"));
        for (QAction *action : bar->actions())
            if (!action->isSeparator() && !action->text().isEmpty())
                action->setText(QStringLiteral("stale"));
    }
}

} // namespace

// Lets the function object travel through a test data column, which needs a type known to
// QVariant.
Q_DECLARE_METATYPE(PageMaker)

class ToolBarPageTest : public QObject {
    Q_OBJECT

    // The page of the current row, over host.
    static std::unique_ptr<ToolBarPage> rowPage(PageHost &host)
    {
        // QFETCH reads the row being run, so this works only inside a test whose data function
        // filled the "make" column.
        QFETCH(PageMaker, make);
        return make(host);
    }

private slots:
    void pages_data()
    {
        QTest::addColumn<PageMaker>("make");
        QTest::newRow("accounts") << PageMaker([](PageHost &) {
            return std::make_unique<AccountListPage>(nullptr, 0);
        });
        QTest::newRow("screenshots") << PageMaker([](PageHost &host) {
            return std::make_unique<ScreenshotsPage>(host.fixture.path(QStringLiteral("screenshots")));
        });
        QTest::newRow("servers") << PageMaker([](PageHost &host) {
            return std::make_unique<ServersPage>(host.instance.get());
        });
        QTest::newRow("worlds") << PageMaker([](PageHost &host) {
            return std::make_unique<WorldListPage>(host.instance.get(), host.worlds.get());
        });
        QTest::newRow("versions") << PageMaker([](PageHost &host) {
            return std::make_unique<VersionPage>(host.instance.get());
        });
        QTest::newRow("shader packs") << PageMaker([](PageHost &host) {
            return std::make_unique<ShaderPackPage>(host.instance.get(), host.shaderPacks.get());
        });
    }

    // Qt Test finds the rows by the test's name with _data appended, so each test has its own
    // forwarder to the shared table.
    void popupMenuOffersNoToolBarToggle_data() { pages_data(); }
    void popupMenuOffersNoToolBarToggle()
    {
        PageHost host;
        QVERIFY(host.fixture.isValid());
        const std::unique_ptr<ToolBarPage> page = rowPage(host);
        const QList<QToolBar *> bars = page->findChildren<QToolBar *>();
        // Without a bar the loop below would check nothing and still pass.
        QVERIFY(!bars.isEmpty());

        const std::unique_ptr<QMenu> menu(page->createPopupMenu());
        QVERIFY(menu);
        for (const QToolBar *bar : bars)
            QVERIFY(!menu->actions().contains(bar->toggleViewAction()));
    }

    void languageChangeRetranslatesTheBar_data() { pages_data(); }
    void languageChangeRetranslatesTheBar()
    {
        PageHost host;
        QVERIFY(host.fixture.isValid());
        const std::unique_ptr<ToolBarPage> page = rowPage(host);
        // No translator is installed in this test, so retranslating has to give the very texts the
        // page was built with.
        const QStringList texts = barTexts(*page);

        spoilBarTexts(*page);
        QEvent change(QEvent::LanguageChange);
        // sendEvent delivers before it returns, so the texts can be compared at once and the event
        // may live on the stack.
        QCoreApplication::sendEvent(page.get(), &change);
        QCOMPARE(barTexts(*page), texts);
    }
};

QTEST_MAIN(ToolBarPageTest)
#include "ToolBarPageTest.moc"
