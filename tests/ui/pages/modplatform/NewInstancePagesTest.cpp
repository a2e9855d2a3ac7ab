/*
 * Runs the new-instance dialog against loopback servers and checks that Return or Enter in a
 * page's search field leaves it open, and that destroying it in mid-search logs no task "disposed
 * while running". Every data row builds its own PagesBench, calls setUp() and then opens a page by
 * id; the dialog pointer is null until setUp() has succeeded. The bench changes HOME and the
 * working directory, which belong to the whole process, and its destructor puts both back.
 */
#include "minecraft/instances/tasks/InstanceTask.h"
#include "net/cache/HttpMetaCache.h"
#include "tests/common/LogCapture.h"
#include "tests/modplatform/fakes/PlatformFakes.h"
#include "tests/ui/dialogs/NewInstanceBench.h"
#include "ui/pages/PageContainer.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// A task offered in place of a pack; it is never run.
class OfferedTask : public InstanceTask {
protected:
    void executeTask() override { emitSucceeded(); }
};

// The new-instance dialog with every modpack page, each over its loopback fake, in folders of
// its own (the legacy FTB page keeps its codes in the working directory, the FTB app's
// instances are looked for under the home folder).
struct PagesBench {
    NewInstanceBench bench;
    PlatformFakes fakes;
    QTemporaryDir home;
    QByteArray oldHome = qgetenv("HOME");
    // Like oldHome, taken when the bench is constructed, so before setUp() changes either.
    QString oldCurrent = QDir::currentPath();
    std::unique_ptr<NewInstanceDialog> dialog;

    ~PagesBench()
    {
        // The dialog goes first, while the temporary folders are still current and the bench and
        // fakes it was built over still exist.
        dialog.reset();
        QDir::setCurrent(oldCurrent);
        qputenv("HOME", oldHome);
    }

    bool setUp()
    {
        if (!bench.setUp() || !fakes.isListening() || !home.isValid())
            return false;
        fakes.install(bench.profile.meta().services());
        for (const char *base : {"ModrinthModpacks", "FlamePacks", "ATLauncherPacks", "FTBPacks", "TechnicPacks"})
            bench.profile.meta().cache().registerBase(QString::fromLatin1(base),
                                                      bench.path(QStringLiteral("cache/") + QLatin1String(base)));
        bench.profile.global().registerSettingKey(QStringLiteral("FTBAppInstancesPath"), QString());
        bench.profile.global().registerSettingKey(QStringLiteral("TechnicClientID"), QString());
        qputenv("HOME", QFile::encodeName(home.path()));
        // The folder has to be made first: setCurrent() fails on one that doesn't exist.
        if (!QDir().mkpath(bench.path(QStringLiteral("data"))) || !QDir::setCurrent(bench.path(QStringLiteral("data"))))
            return false;
        // Built last, so that pages already find the fakes, cache bases, settings and folders in
        // place during construction.
        dialog = std::make_unique<NewInstanceDialog>(bench.services(), QString(), QString(), QMap<QString, QString>{});
        return true;
    }
    // Opens the page and gives its search field.
    QLineEdit *open(const QString &id)
    {
        if (!dialog->container()->selectPage(id))
            return nullptr;
        // Null stands for an unknown page, a page that is no widget, or one without a child named
        // "searchEdit".
        auto *page = dynamic_cast<QWidget *>(dialog->container()->getPage(id));
        return page ? page->findChild<QLineEdit *>(QStringLiteral("searchEdit")) : nullptr;
    }
    FakePlatformServer &searchServer(const QString &id)
    {
        // Any id but "flame" gets the Modrinth server, so pass only these two.
        return id == QLatin1String("flame") ? fakes.curseForge.api : fakes.modrinth.api;
    }
};

} // namespace

class NewInstancePagesTest : public QObject {
    Q_OBJECT

private slots:
    void returnInASearchFieldNeverAcceptsTheDialog_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("key");
        // Qt gives the two keys separate codes, hence two rows a page: 7 pages make 14.
        for (const char *page : {"modrinth", "flame", "atl", "ftb", "legacy_ftb", "import_ftb", "technic"}) {
            QTest::addRow("%s, Return", page) << QString::fromLatin1(page) << int(Qt::Key_Return);
            QTest::addRow("%s, keypad Enter", page) << QString::fromLatin1(page) << int(Qt::Key_Enter);
        }
    }
    void returnInASearchFieldNeverAcceptsTheDialog()
    {
        QFETCH(QString, page);
        QFETCH(int, key);
        PagesBench fixture;
        QVERIFY(fixture.setUp());
        fixture.dialog->show();
        QLineEdit *searchEdit = fixture.open(page);
        QVERIFY(searchEdit);
        // A pack offered before the user went back to searching.
        fixture.dialog->offerTask(QStringLiteral("Offered"), makeShared<OfferedTask>());
        // With OK disabled a key press could accept nothing, and the test would pass without
        // proving anything.
        QVERIFY(NewInstanceBench::okButton(*fixture.dialog)->isEnabled());
        QSignalSpy finished(fixture.dialog.get(), &QDialog::finished);
        QTest::keyClick(searchEdit, Qt::Key(key));
        // Lets events queued by the key press run, so that a delayed close is counted too.
        QTest::qWait(50);
        QCOMPARE(finished.count(), 0);
        QVERIFY(fixture.dialog->isVisible());
    }

    void closingTheDialogDuringASearchIsSafe_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("searchPath");
        QTest::addColumn<bool>("replyLater");
        const QList<QPair<const char *, const char *>> pages{{"modrinth", "/v2/search"}, {"flame", "/v1/mods/search"}};
        for (const auto &[page, path] : pages) {
            QTest::addRow("%s, reply queued", page) << QString::fromLatin1(page) << QString::fromLatin1(path) << false;
            QTest::addRow("%s, reply later", page) << QString::fromLatin1(page) << QString::fromLatin1(path) << true;
        }
    }
    void closingTheDialogDuringASearchIsSafe()
    {
        QFETCH(QString, page);
        QFETCH(QString, searchPath);
        QFETCH(bool, replyLater);
        PagesBench fixture;
        QVERIFY(fixture.setUp());
        FakePlatformServer &server = fixture.searchServer(page);
        // Set before the page opens, because opening it starts a search with no text typed.
        if (replyLater)
            server.fail(FakePlatformServer::Failure::Hang, searchPath);
        QVERIFY(fixture.open(page));
        QTRY_VERIFY(!server.requests(searchPath).isEmpty());
        // A plain sleep runs no events here, unlike QTest::qWait(), so the reply is still
        // undelivered when the dialog goes.
        if (!replyLater) {
            // The answer is sent; the network thread takes it in and queues it for this thread.
            QThread::msleep(300);
        }
        // Capture starts before the reset to include messages logged during destruction.
        LogCapture log;
        fixture.dialog.reset();
        if (replyLater) {
            // Hanging is switched off first, then the held request is answered, now that the
            // dialog is gone.
            server.fail(FakePlatformServer::Failure::None, searchPath);
            server.releaseHeld();
        }
        // Runs the event loop so that a queued or late reply can still arrive before the log is
        // read.
        QTest::qWait(300);
        for (const QString &message : log.messages())
            QVERIFY2(!message.contains(QStringLiteral("disposed while running")), qPrintable(message));
    }
};

// Widgets need the QApplication this macro creates; the guiless variant would not do.
QTEST_MAIN(NewInstancePagesTest)
#include "NewInstancePagesTest.moc"
