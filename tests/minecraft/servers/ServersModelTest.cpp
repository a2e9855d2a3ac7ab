/*
 * Drives ServersModel on a real servers.dat in a temporary folder and checks the rows it shows,
 * what it writes and when, and where ping results land. A typical test puts a file in place, calls
 * observe(), which starts the read and waits for it, then edits, locks or queries the model and
 * looks at the rows or the disk. Pings are real ServerPingTasks talking to local status servers,
 * and fake lookups can hold their answers back so that rows change while a query runs. init() and
 * cleanup() give every test and data row its own folder and settings.
 */
#include "core/files/FileSystem.h"
#include "core/settings/INISettingsObject.h"
#include "minecraft/servers/ServerListFile.h"
#include "minecraft/servers/ServersModel.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/minecraft/servers/PingFixtures.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

ServerEntry server(const QString &name, const QString &address)
{
    ServerEntry entry;
    entry.name = name;
    entry.address = address;
    return entry;
}

// If the entries can't be written this returns no bytes, and a file without bytes is refused on
// reading, so the test using it fails at its first look at the rows.
QByteArray listBytes(const QList<ServerEntry> &entries)
{
    const auto bytes = ServerListFile::toBytes({entries, nullptr});
    return bytes ? *bytes : QByteArray();
}

// The names the file on disk holds; "unreadable" when it cannot be read.
QStringList namesOnDisk(const QString &path)
{
    const auto bytes = FS::readBytes(path);
    // Both branches need one type, so a read error is wrapped into the Expected that fromBytes
    // returns. One check below then covers a file that can't be read and one that can't be
    // understood.
    const auto contents = bytes ? ServerListFile::fromBytes(*bytes) : Expected<ServerListFile::Contents>(Unexpected(bytes.error()));
    if (!contents)
        return {QStringLiteral("unreadable")};
    QStringList names;
    for (const ServerEntry &entry : contents->entries)
        names.append(entry.name);
    return names;
}

// Asks through index() and data() as a view does, so it sees what is displayed and not just what
// is stored.
QStringList namesShown(const ServersModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.index(row, ServersModel::NameColumn).data().toString());
    return names;
}

// Counts saves by the model's log line. The text has to match the message logged there, or the
// count stays 0.
int savesLogged(const LogCapture &log)
{
    return int(log.messages().filter(QStringLiteral("Server list about to be saved to")).size());
}

} // namespace

// Shows the list and waits until its file was read, off this thread.
void observe(ServersModel &model)
{
    // The model reads on a worker thread, and the result arrives through the event loop, which
    // QTRY_VERIFY keeps running. On a timeout that macro returns from this helper only, so it has
    // to be a void function.
    model.observe();
    QTRY_VERIFY(!model.isLoading());
}

class ServersModelTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row, so no file or setting
    // carries over.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
        m_file = m_dir->filePath(QStringLiteral("servers.dat"));
        m_settings = std::make_unique<INISettingsObject>(m_dir->filePath(QStringLiteral("global.cfg")));
        m_settings->registerSettingKey(QStringLiteral("NumberOfConcurrentTasks"), 10);
        m_services.settings = m_settings.get();
    }
    void cleanup()
    {
        // The services hold a plain pointer, so it is cleared before the settings are destroyed.
        // The settings in turn go before the folder that their file lies in.
        m_services.settings = nullptr;
        m_settings.reset();
        m_dir.reset();
    }

    void showsServersUnderTheModelTester()
    {
        ServerEntry withIcon = server(QStringLiteral("Hub"), QStringLiteral("hub.test"));
        withIcon.icon = "not an image";
        QVERIFY(TestFiles::write(m_file, listBytes({withIcon, server(QStringLiteral("Mini"), QStringLiteral("mini.test:25570"))})));
        ServersModel model(m_dir->path());
        // Attached before the first read, so the tester also checks the signals sent while the
        // rows are filled in.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        observe(model);
        QCOMPARE(namesShown(model), (QStringList{QStringLiteral("Hub"), QStringLiteral("Mini")}));
        QCOMPARE(model.index(1, ServersModel::AddressColumn).data().toString(), QStringLiteral("mini.test:25570"));
        QCOMPARE(model.index(0, ServersModel::OnlineColumn).data().toString(), QStringLiteral("..."));
        QCOMPARE(model.headerData(ServersModel::OnlineColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Online"));
        // An icon that is no image falls back to the theme's icon, and reading it costs nothing.
        QVERIFY(model.index(0, ServersModel::NameColumn).data(Qt::DecorationRole).canConvert<QIcon>());

        // From Hub, Mini the list becomes Hub, "", Mini. Row 99 is past the end, so the next row
        // is appended as row 3. moveDown(0) and moveUp(3) give "", Hub, "", Mini. Naming row 0 and
        // removing row 2 leave First, Hub, Mini, where row 3 no longer exists.
        QCOMPARE(model.addEmptyRow(1), 1);
        QCOMPARE(model.addEmptyRow(99), 3);
        QVERIFY(model.moveDown(0));
        QVERIFY(model.moveUp(3));
        QVERIFY(!model.moveUp(0));
        QVERIFY(!model.moveDown(3));
        model.setName(0, QStringLiteral("First"));
        QVERIFY(model.removeServer(2));
        QVERIFY(!model.removeServer(3));
        QCOMPARE(namesShown(model), (QStringList{QStringLiteral("First"), QStringLiteral("Hub"), QStringLiteral("Mini")}));
    }

    void burstOfEditsWritesOnce()
    {
        ServersModel model(m_dir->path());
        // Edits come at about 0, 250 and 500 ms. A delay counted from the first edit would write
        // at 400 ms, before the third, while one that starts again with each edit writes at about
        // 900 ms.
        model.setSaveDelay(400ms);
        observe(model);
        LogCapture log;
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        QCOMPARE(model.addEmptyRow(-1), 0);
        QTest::qWait(250);
        model.setName(0, QStringLiteral("Typed"));
        QTest::qWait(250);
        QElapsedTimer sinceLast;
        sinceLast.start();
        model.setAddress(0, QStringLiteral("typed.test"));
        const bool written = QFileInfo::exists(m_file);
        // Each edit put the write off again: past the delay after the first edit, none yet.
        // (A machine too busy to keep the pauses short proves nothing either way.)
        if (sinceLast.elapsed() < 300 && sinceFirst.elapsed() >= 400)
            QVERIFY(!written);
        QTRY_VERIFY(QFileInfo::exists(m_file));
        QCOMPARE(namesOnDisk(m_file), QStringList{QStringLiteral("Typed")});
        // Longer than the save delay, so a second write still waiting would happen now and be
        // counted. The count is checked only if nothing had been written by the third edit, since
        // on a slow machine an early write is legitimate.
        QTest::qWait(450);
        if (!written)
            QCOMPARE(savesLogged(log), 1);
    }

    void lockWritesPendingEditsAndRefusesMore()
    {
        QVERIFY(TestFiles::write(m_file, listBytes({server(QStringLiteral("Hub"), QStringLiteral("hub.test"))})));
        ServersModel model(m_dir->path());
        observe(model);
        model.setName(0, QStringLiteral("Renamed"));
        QVERIFY(model.isDirty());
        // lock() has to write the waiting edit itself before it returns: the file is checked right
        // after it, with no wait for the save delay.
        model.lock();
        QVERIFY(!model.isDirty());
        QCOMPARE(namesOnDisk(m_file), QStringList{QStringLiteral("Renamed")});

        // While locked, adding gives -1 and removing gives false. The setters return nothing, so
        // the entry is checked to be unchanged and the model to have nothing to save.
        QCOMPARE(model.addEmptyRow(0), -1);
        QVERIFY(!model.removeServer(0));
        model.setName(0, QStringLiteral("Refused"));
        model.setAddress(0, QStringLiteral("refused.test"));
        model.setAcceptsTextures(0, TexturePolicy::Always);
        QCOMPARE(model.serverAt(0)->name, QStringLiteral("Renamed"));
        QCOMPARE(model.serverAt(0)->acceptsTextures, TexturePolicy::Ask);
        QVERIFY(!model.isDirty());

        model.unlock();
        // A negative row appends. The list still holds just "Renamed" in row 0, so the new row is
        // 1.
        QCOMPARE(model.addEmptyRow(-1), 1);
    }

    void unreadableFileIsNeverOverwritten_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not NBT") << QByteArray("this is no server list");
        // Changes the root's header from an empty name to one of length 1, the byte 78 ("x"). The
        // file is still valid NBT, but a server list's root must have no name.
        QTest::newRow("root with a name") << listBytes({}).replace(QByteArray::fromHex("0a0000"), QByteArray::fromHex("0a000178"));
    }
    void unreadableFileIsNeverOverwritten()
    {
        QFETCH(QByteArray, content);
        QVERIFY(TestFiles::write(m_file, content));
        ServersModel model(m_dir->path());
        // Short enough that a save wrongly put in line would have run within the 30 ms wait below.
        model.setSaveDelay(10ms);
        observe(model);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.loadError().contains(m_file));
        QVERIFY(!model.isEditable());
        QCOMPARE(model.addEmptyRow(0), -1);
        // Even a save asked for directly must leave the file alone, because the model's empty list
        // stands for a failed read and not for an empty file.
        model.save_internal();
        QTest::qWait(30);
        QCOMPARE(TestFiles::read(m_file), content);

        // Once the file is mended, the list is read and editable again.
        QVERIFY(TestFiles::write(m_file, listBytes({server(QStringLiteral("Back"), QStringLiteral("back.test:1"))})));
        // Created after the failed read, so it counts only the change back to no error.
        QSignalSpy errors(&model, &ServersModel::loadErrorChanged);
        model.unobserve();
        observe(model);
        QCOMPARE(errors.size(), 1);
        QVERIFY(model.loadError().isEmpty());
        QCOMPARE(namesShown(model), QStringList{QStringLiteral("Back")});
    }

    void refusesFilePastItsCap()
    {
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Gives the file a size one byte past the cap without building its content in memory. The
        // error must name the size, not complain about the NBT.
        QVERIFY(file.resize(ServerListFile::maxFileBytes + 1));
        file.close();
        ServersModel model(m_dir->path());
        model.observe();
        QVERIFY(model.isLoading()); // read on a worker: the window goes on meanwhile
        QVERIFY(!model.isEditable());
        QTRY_VERIFY(!model.isLoading());
        QVERIFY2(model.loadError().contains(m_file + " is "), qPrintable(model.loadError()));
        QVERIFY2(model.loadError().contains("more than the"), qPrintable(model.loadError()));
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.isEditable());
        QCOMPARE(QFileInfo(m_file).size(), ServerListFile::maxFileBytes + 1);
    }

    void readsEditsMadeWhileHidden()
    {
        QVERIFY(TestFiles::write(m_file, listBytes({server(QStringLiteral("Old"), QStringLiteral("old.test"))})));
        ServersModel model(m_dir->path());
        observe(model);
        // From here on the model isn't shown, so the next observe() has to read the file again.
        // With the old rows still in place, the save below would drop the server the game added.
        model.unobserve();
        // The game adds a server while the page is hidden.
        QVERIFY(TestFiles::write(m_file, listBytes({server(QStringLiteral("Old"), QStringLiteral("old.test")),
                                                    server(QStringLiteral("Game's"), QStringLiteral("game.test"))})));
        observe(model);
        QCOMPARE(namesShown(model), (QStringList{QStringLiteral("Old"), QStringLiteral("Game's")}));
        model.setName(0, QStringLiteral("Mine"));
        model.save_internal();
        QCOMPARE(namesOnDisk(m_file), (QStringList{QStringLiteral("Mine"), QStringLiteral("Game's")}));
    }

    void followsTheGameWhileLockedAndShown()
    {
        ServersModel model(m_dir->path());
        // Locking refuses the user's edits only. The list is still read, and a file that doesn't
        // exist yet counts as an empty list.
        model.lock();
        observe(model);
        QCOMPARE(model.rowCount(), 0);
        // The game saves through a new file moved into place.
        QVERIFY(FS::writeBytes(m_file, listBytes({server(QStringLiteral("Joined"), QStringLiteral("joined.test"))})));
        QTRY_COMPARE(namesShown(model), QStringList{QStringLiteral("Joined")});
    }

    // Results land on the entry they were asked for, never on another row.
    void removedRowsGetNoResult()
    {
        // The two servers report different counts, 5 and 7, so a result that lands on the wrong
        // row can be told from the right one.
        StatusServer first;
        first.pieces = {StatusServer::reply(R"({"players":{"online":5}})")};
        StatusServer second;
        second.pieces = {StatusServer::reply(R"({"players":{"online":7}})")};
        QVERIFY(TestFiles::write(m_file, listBytes({server(QStringLiteral("First"), QStringLiteral("one.test:%1").arg(first.port())),
                                                    server(QStringLiteral("Second"), QStringLiteral("two.test:%1").arg(second.port())),
                                                    server(QStringLiteral("Third"), QStringLiteral("nowhere.test"))})));
        FakeLookups dns;
        // All three lookups are held, so rows can be removed and moved while every ping is still
        // under way.
        dns.holdHosts = true;
        dns.hosts.insert(QStringLiteral("one.test"), {QHostAddress(QHostAddress::LocalHost)});
        dns.hosts.insert(QStringLiteral("two.test"), {QHostAddress(QHostAddress::LocalHost)});
        ServersModel model(m_dir->path());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setPingFactory([&dns](const QString &domain, quint16 port) {
            return ServerPingTask::Ptr(new ServerPingTask(domain, port, dns.lookups()));
        });
        observe(model);
        model.queryServersStatus();
        QTRY_COMPARE(dns.heldHosts.size(), 3);
        // Removing row 0 leaves Second, Third, and the move turns that into Third, Second. A
        // result stored by its old row number would now hit the wrong entry or none.
        QVERIFY(model.removeServer(0));
        QVERIFY(model.moveDown(0)); // "Second" goes to row 1
        dns.releaseHosts();

        QTRY_VERIFY(model.serverAt(1)->statusKnown);
        QCOMPARE(model.index(1, ServersModel::OnlineColumn).data().toInt(), 7);
        QTRY_VERIFY(model.serverAt(0)->statusKnown);
        QCOMPARE(model.index(0, ServersModel::OnlineColumn).data().toString(), QStringLiteral("Unreachable"));
        QVERIFY(model.index(0, ServersModel::OnlineColumn).data(Qt::ToolTipRole).toString().contains(
            QStringLiteral("A record lookup failed")));
        // Leaves time for a result of the removed server to turn up. It must neither bring the row
        // back nor upset the model.
        QTest::qWait(50);
        QCOMPARE(model.rowCount(), 2);
    }

    // A server that gives no count says so in its row, not as a count of -1; why is in the
    // tool tip. The time limit is a test's own, far below the real one.
    void failedQueryShowsUnreachable_data()
    {
        QTest::addColumn<QString>("kind"); // "closes": hangs up unanswered; "silent": never answers
        QTest::addColumn<QString>("reason");
        QTest::newRow("no such host") << "none" << "A record lookup failed";
        QTest::newRow("hangs up unanswered") << "closes" << "Socket disconnected";
        QTest::newRow("never answers") << "silent" << "did not answer within 0.3 seconds";
    }
    void failedQueryShowsUnreachable()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        StatusServer status;
        if (kind == QLatin1String("closes")) {
            // One empty piece, not an empty list: a server without pieces stays silent, while this
            // one gets to its reply, sends nothing and closes.
            status.pieces = {QByteArray()};
            status.closeAfterReply = true;
        }
        const QString address = kind == QLatin1String("none") ? QStringLiteral("nowhere.test")
                                                                : QStringLiteral("hub.test:%1").arg(status.port());
        QVERIFY(TestFiles::write(m_file, listBytes({server(QStringLiteral("Hub"), address)})));
        FakeLookups dns;
        dns.hosts.insert(QStringLiteral("hub.test"), {QHostAddress(QHostAddress::LocalHost)});
        ServersModel model(m_dir->path());
        model.setPingFactory([&dns](const QString &domain, quint16 port) {
            auto task = ServerPingTask::Ptr(new ServerPingTask(domain, port, dns.lookups()));
            // The tool tip names this limit, so the "0.3 seconds" in the data row has to change
            // along with it.
            task->setTimeLimit(300ms);
            return task;
        });
        observe(model);
        model.queryServersStatus();
        QTRY_VERIFY_WITH_TIMEOUT(model.serverAt(0)->statusKnown, 3000);
        const QModelIndex online = model.index(0, ServersModel::OnlineColumn);
        QCOMPARE(online.data().toString(), QStringLiteral("Unreachable"));
        const QString tip = online.data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.startsWith(QStringLiteral("Unreachable: ")) && tip.contains(reason), qPrintable(tip));
    }

    void newQueryDropsTheResultsOfTheOldOne()
    {
        StatusServer status;
        status.pieces = {StatusServer::reply(R"({"players":{"online":4}})")};
        QVERIFY(TestFiles::write(m_file, listBytes({server(QStringLiteral("Hub"), QStringLiteral("hub.test:%1").arg(status.port()))})));
        FakeLookups dns;
        dns.holdHosts = true;
        dns.hosts.insert(QStringLiteral("hub.test"), {QHostAddress(QHostAddress::LocalHost)});
        ServersModel model(m_dir->path());
        model.setPingFactory([&dns](const QString &domain, quint16 port) {
            return ServerPingTask::Ptr(new ServerPingTask(domain, port, dns.lookups()));
        });
        observe(model);
        model.queryServersStatus();
        QTRY_COMPARE(dns.heldHosts.size(), 1);
        // Takes the first query's answer out of the held list, so that the list reaching 1 again
        // means the second query has asked.
        const auto firstLookup = dns.heldHosts.takeFirst();
        model.queryServersStatus();
        QTRY_COMPARE(dns.heldHosts.size(), 1);
        // The aborted query's lookup answers late; nothing of it may land.
        firstLookup();
        QTest::qWait(50);
        QVERIFY(!model.serverAt(0)->statusKnown);
        // Only the second query's answer is left to release, so the count 4 must come from that
        // query.
        dns.releaseHosts();
        QTRY_VERIFY(model.serverAt(0)->statusKnown);
        QCOMPARE(model.serverAt(0)->onlinePlayers, 4);
    }

private:
    // Points to m_settings without owning it: init() sets the pointer, and cleanup() clears it.
    TestServices m_services;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<INISettingsObject> m_settings;
    QString m_file;
};

// Starts a GUI application, not just a core one, as the model hands out icons.
QTEST_MAIN(ServersModelTest)
#include "ServersModelTest.moc"
