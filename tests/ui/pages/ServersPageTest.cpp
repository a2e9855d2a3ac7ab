/*
 * Drives a servers page against a real servers.dat and checks the model, the file on disk and the
 * joins it asks for. A test writes its list first and opens the page afterwards, because the page
 * reads the file when it is opened; it then finds widgets and actions by object name and works
 * them. Joining starts nothing here: init() installs a launcher that notes the target in m_joined,
 * and cleanup() takes it out again. Status queries go to fake lookups.
 */
#include "ui/pages/instance/ServersPage.h"

#include "core/files/FileSystem.h"
#include "minecraft/servers/ServerListFile.h"
#include "minecraft/servers/ServersModel.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"
#include "tests/minecraft/servers/PingFixtures.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

namespace {

// The page with its removal question answered by script.
class ScriptedServersPage : public ServersPage {
public:
    using ServersPage::ServersPage;
    bool answer = true;
    QStringList asked;

protected:
    bool confirmRemoval(const QString &serverName) override
    {
        // Noted before the answer is given, so refused removals are listed too.
        asked.append(serverName);
        return answer;
    }
};

QByteArray listBytes(const QStringList &names)
{
    QList<ServerEntry> entries;
    for (const QString &name : names) {
        ServerEntry entry;
        entry.name = name;
        // The port ends in the entry's index, as size() is read before the append: A, B, C become
        // a.test:25560, b.test:25561 and c.test:25562. A joined address therefore names the
        // original entry even after rows have moved. Keep lists to ten names, since an eleventh
        // would get the port 255610, above the 16-bit range.
        entry.address = name.toLower() + QStringLiteral(".test:2556%1").arg(entries.size());
        entries.append(entry);
    }
    const auto bytes = ServerListFile::toBytes({entries, nullptr});
    return bytes ? *bytes : QByteArray();
}

// Parses the file afresh, apart from any page's model, and hands on a read error or a parse error
// alike for the test to print.
Expected<ServerListFile::Contents> onDisk(const QString &path)
{
    const auto bytes = FS::readBytes(path);
    if (!bytes)
        return Unexpected(bytes.error());
    return ServerListFile::fromBytes(*bytes);
}

} // namespace

class ServersPageTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = std::make_unique<InstanceFixture>();
        QVERIFY(m_fixture->isValid());
        m_root = m_fixture->instanceRoot(QStringLiteral("instances"), QStringLiteral("pack"));
        QVERIFY(QDir().mkpath(m_root));
        // The instance is given a pointer into the fixture, so the fixture is made first and has
        // to outlive it.
        m_instance = std::make_unique<TestInstance>(&m_fixture->global(), m_fixture->openSettings(m_root), m_root);
        m_joined.clear();
        // The launcher is set on the class, not on one page, and so serves whichever page a test
        // opens. A QCOMPARE that fails in here returns from the lambda only: the test is marked
        // failed and the join is not noted.
        ServersPage::setJoinLauncher([this](BaseInstance *instance, const MinecraftTarget::Ptr &target) {
            QCOMPARE(instance, m_instance.get());
            m_joined.append(QStringLiteral("%1:%2").arg(target->address).arg(target->port));
        });
    }
    void cleanup()
    {
        // The launcher captures this test object, so it is cleared before the instance it compares
        // with is destroyed.
        ServersPage::setJoinLauncher({});
        m_instance.reset();
        m_fixture.reset();
    }

    void addsBelowTheCurrentRow()
    {
        QVERIFY(TestFiles::write(file(), listBytes({"A", "B", "C"})));
        auto page = openedPage();
        action(*page, "actionAdd")->trigger();
        QCOMPARE(page->model()->rowCount(), 4);
        QCOMPARE(currentRow(*page), 3);
        QCOMPARE(page->findChild<QLineEdit *>(QStringLiteral("nameLine"))->text(), QStringLiteral("Minecraft Server"));

        // With C current at row 2, the new entry goes to row 3 and pushes the one added before
        // from 3 to 4. Both carry the same name, so the current row is what tells them apart.
        select(*page, 2);
        action(*page, "actionAdd")->trigger();
        QCOMPARE(currentRow(*page), 3);
        QCOMPARE(page->model()->serverAt(3)->name, QStringLiteral("Minecraft Server"));
        QCOMPARE(page->model()->serverAt(4)->name, QStringLiteral("Minecraft Server"));
        QCOMPARE(page->model()->serverAt(2)->name, QStringLiteral("C"));
    }

    void currentEntryStaysAfterRemovalsAndMoves()
    {
        QVERIFY(TestFiles::write(file(), listBytes({"A", "B", "C"})));
        auto page = openedPage();
        select(*page, 2);
        // Removing A through the model, not the page's action, shifts C from row 2 to row 1. The
        // join must still go to port 25562, the one C was given at index 2.
        QVERIFY(page->model()->removeServer(0));
        action(*page, "actionJoin")->trigger();
        QCOMPARE(m_joined, QStringList{QStringLiteral("c.test:25562")});

        // Takes C from row 1 to row 0, above B. Had the page kept the row number instead of the
        // entry, the removal below would hit B.
        action(*page, "actionMove_Up")->trigger();
        action(*page, "actionRemove")->trigger(); // the current entry, still "C"
        QCOMPARE(page->asked, QStringList{QStringLiteral("C")});
        QCOMPARE(page->model()->serverAt(0)->name, QStringLiteral("B"));
        QCOMPARE(page->model()->rowCount(), 1);
    }

    void removalWaitsForYes()
    {
        QVERIFY(TestFiles::write(file(), listBytes({"A"})));
        auto page = openedPage();
        select(*page, 0);
        page->answer = false;
        action(*page, "actionRemove")->trigger();
        QCOMPARE(page->model()->rowCount(), 1);
    }

    void joinsOnActivationOnlyWhileStopped()
    {
        QVERIFY(TestFiles::write(file(), listBytes({"A", "B"})));
        auto page = openedPage();
        auto *view = page->findChild<QTreeView *>(QStringLiteral("serversView"));
        select(*page, 1);
        emit view->activated(view->model()->index(1, 0));
        QCOMPARE(m_joined, QStringList{QStringLiteral("b.test:25561")});

        m_instance->setRunning(true);
        for (const char *name : {"actionAdd", "actionRemove", "actionMove_Up", "actionMove_Down", "actionJoin"})
            QVERIFY2(!action(*page, name)->isEnabled(), name);
        QVERIFY(action(*page, "actionRefresh")->isEnabled());
        QVERIFY(!page->findChild<QLineEdit *>(QStringLiteral("nameLine"))->isEnabled());
        // Activation bypasses the disabled action, so the page itself has to ignore it; the count
        // stays at the one join made before.
        emit view->activated(view->model()->index(1, 0));
        QCOMPARE(m_joined.size(), 1);

        m_instance->setRunning(false);
        QVERIFY(action(*page, "actionJoin")->isEnabled());
    }

    void startsReadOnlyWhenAlreadyRunning()
    {
        QVERIFY(TestFiles::write(file(), listBytes({"A"})));
        // Set before the page exists, so the page must read the state itself and cannot wait for a
        // change to be signalled.
        m_instance->setRunning(true);
        auto page = openedPage();
        QVERIFY(page->model()->isLocked());
        QVERIFY(!action(*page, "actionAdd")->isEnabled());
        // With a row current, the disabled removal cannot be put down to a missing selection.
        select(*page, 0);
        QVERIFY(!action(*page, "actionRemove")->isEnabled());
    }

    void editsReachTheFile()
    {
        QVERIFY(TestFiles::write(file(), listBytes({"A"})));
        auto page = openedPage();
        select(*page, 0);
        auto *name = page->findChild<QLineEdit *>(QStringLiteral("nameLine"));
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Lobby "));
        // The model keeps the trailing space as typed, while the file checked below holds "Lobby"
        // without it.
        QCOMPARE(page->model()->index(0, 0).data().toString(), QStringLiteral("Lobby "));
        auto *textures = page->findChild<QComboBox *>(QStringLiteral("resourceComboBox"));
        // The policy's number is used as the combo box index, so the items must stay in the enum's
        // order.
        textures->setCurrentIndex(int(TexturePolicy::Never));
        QVERIFY(page->model()->isDirty());
        page.reset(); // a pending save is written when the page goes

        auto contents = onDisk(file());
        QVERIFY2(contents, qPrintable(contents.error()));
        QCOMPARE(contents->entries.first().name, QStringLiteral("Lobby"));
        QCOMPARE(contents->entries.first().acceptsTextures, TexturePolicy::Never);

        page = openedPage();
        select(*page, 0);
        page->findChild<QComboBox *>(QStringLiteral("resourceComboBox"))->setCurrentIndex(int(TexturePolicy::Ask));
        page.reset();
        // Ask is stored by leaving the key out, so the raw bytes are searched for its name.
        QVERIFY(!TestFiles::read(file()).contains("acceptTextures"));
    }

    void unreadableListSaysWhyAndTakesNoEdits()
    {
        QVERIFY(TestFiles::write(file(), "broken"));
        auto page = openedPage();
        auto *error = page->findChild<QLabel *>(QStringLiteral("errorLabel"));
        // isHidden() looks at the label's own state; isVisible() would also need its parents to be
        // on screen.
        QVERIFY(!error->isHidden());
        QVERIFY(error->text().contains(file()));
        QVERIFY(!action(*page, "actionAdd")->isEnabled());
        // Closing is when a pending save would be written, so the unreadable file is compared only
        // afterwards.
        page.reset();
        QCOMPARE(TestFiles::read(file()), QByteArray("broken"));
    }

private:
    QString file() const { return FS::joinPaths(m_root, QStringLiteral("servers.dat")); }

    // A shown page whose status queries are answered by fake name servers that know nothing.
    std::unique_ptr<ScriptedServersPage> openedPage()
    {
        auto page = std::make_unique<ScriptedServersPage>(m_instance.get());
        // Set before opened(), so the fake lookups are in place before the page starts its work.
        page->model()->setPingFactory([this](const QString &domain, quint16 port) {
            return ServerPingTask::Ptr(new ServerPingTask(domain, port, m_dns.lookups()));
        });
        page->opened();
        // The list is read on a worker.
        if (!QTest::qWaitFor([&page] { return !page->model()->isLoading(); }))
            qWarning("The server list was not read in time");
        // After a timeout the page is returned all the same, and the test's own checks decide.
        return page;
    }
    static QAction *action(const ServersPage &page, const char *name)
    {
        return page.findChild<QAction *>(QString::fromLatin1(name));
    }
    static void select(const ServersPage &page, int row)
    {
        auto *view = page.findChild<QTreeView *>(QStringLiteral("serversView"));
        view->setCurrentIndex(view->model()->index(row, 0));
    }
    static int currentRow(const ServersPage &page)
    {
        // Gives -1 when no row is current.
        return page.findChild<QTreeView *>(QStringLiteral("serversView"))->currentIndex().row();
    }

    std::unique_ptr<InstanceFixture> m_fixture;
    QString m_root;
    std::unique_ptr<TestInstance> m_instance;
    FakeLookups m_dns;
    QStringList m_joined;
};

QTEST_MAIN(ServersPageTest)
#include "ServersPageTest.moc"
