/*
 * Checks what a Mod shows, sorts, filters and draws, from details and metadata set by hand or from
 * small jars written to a temporary directory. The text and sorting cases skip parsing: they build
 * a Mod on a placeholder file and hand it its data. The icon cases run ModUtils::process on a real
 * jar first, then ask for pixmaps and count log messages to tell a fresh read from a remembered
 * result. Pixmaps go through the process-wide ResourceImageCache, whose backend one case replaces
 * to hold a worker thread in the middle of a store.
 */
#include "minecraft/mod/Mod.h"

#include "minecraft/mod/ModUtils.h"
#include "minecraft/resources/ResourceImageCache.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/mod/ModDetailsPrinting.h"
#include "tests/minecraft/mod/ModJars.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmapCache>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

// A mod of that file name whose details name it; the file is an empty placeholder.
std::unique_ptr<Mod> namedMod(const QTemporaryDir &dir, const QString &fileName, const ModDetails &details = {})
{
    TestFiles::write(dir.filePath(fileName), "x");
    auto mod = std::make_unique<Mod>(QFileInfo(dir.filePath(fileName)));
    mod->setDetails(details);
    return mod;
}

// A read mod whose jar carries a logo of that size; null when the jar could not be made or read.
std::unique_ptr<Mod> modWithLogo(const QTemporaryDir &dir, int width, int height)
{
    // The jar name is fixed, so a directory holds one such mod at a time. The directory must
    // outlive the mod, because a logo evicted from the cache is read from this jar again.
    const QString path = dir.filePath("icon.jar");
    if (!ModJars::make(path, {{"fabric.mod.json", ModJars::fabricJson("icon", {}, "logo.png")},
                              {"logo.png", ModJars::png(width, height)}}))
        return nullptr;
    auto mod = std::make_unique<Mod>(QFileInfo(path));
    // Full processing reads the descriptor in the jar, which is how the mod learns that its logo
    // is logo.png.
    if (!ModUtils::process(*mod, ModUtils::ProcessingLevel::Full))
        return nullptr;
    return mod;
}

// The pixmap cache as the windows install it, but a worker's store waits to be let go (at most
// a few seconds), as a worker's call waits for the GUI thread.
class HeldWorkerCache {
public:
    HeldWorkerCache()
    {
        // The callbacks capture this, so the object can't be copied, and its destructor takes the
        // backend out before the semaphores are destroyed.
        ResourceImageCache::setBackend({
            [this](const QPixmap &pixmap) {
                // The comparison also holds for a std::thread, for which Qt makes a QThread object
                // on demand. GUI thread stores pass straight on to QPixmapCache.
                if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
                    m_workerWaiting.release();
                    // The time limit keeps a failing run from hanging: if the GUI thread did block
                    // on this worker, the wait would end after 5 seconds and the flag set next
                    // would show it.
                    m_workerGo.tryAcquire(1, 5000);
                    m_workerDone = true;
                    // An empty key is returned and nothing is stored, as QPixmapCache may only be
                    // used from the main thread.
                    return QPixmapCache::Key();
                }
                return QPixmapCache::insert(pixmap);
            },
            [](const QPixmapCache::Key &key, QPixmap *pixmap) { return QPixmapCache::find(key, pixmap); },
            [](const QPixmapCache::Key &key) {
                QPixmapCache::remove(key);
                return true;
            },
            [] { return false; },
        });
    }
    ~HeldWorkerCache() { ResourceImageCache::setBackend({}); }
    HeldWorkerCache(const HeldWorkerCache &) = delete;
    HeldWorkerCache &operator=(const HeldWorkerCache &) = delete;

    // Blocks until a worker is inside the store callback, and gives false if none gets there
    // within 5 seconds.
    bool workerWaits() { return m_workerWaiting.tryAcquire(1, 5000); }
    void letWorkerGo() { m_workerGo.release(); }
    bool workerDone() const { return m_workerDone; }

private:
    QSemaphore m_workerWaiting;
    QSemaphore m_workerGo;
    // Written by the worker and read by the GUI thread, hence atomic. It turns true only once the
    // worker's wait has ended, whether by release or by timeout.
    std::atomic_bool m_workerDone = false;
};

// Only the game versions vary between callers; textsFromMetadata relies on the other values, for
// example side 1 being shown as "client".
Packwiz::V1::Mod metadataRecord(const QStringList &gameVersions)
{
    Packwiz::V1::Mod record;
    record.slug = "slug";
    record.name = "From metadata";
    record.projectId = 1234;
    record.provider = ModPlatform::ResourceProvider::FLAME;
    record.side = 1;
    record.loaders = ModPlatform::Fabric | ModPlatform::Quilt;
    record.mcVersions = gameVersions;
    record.releaseType = ModPlatform::IndexedVersionType::Beta;
    return record;
}

} // namespace

class ModTest : public QObject {
    Q_OBJECT

private slots:
    void enabledStateFromFileName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("jar") << "foo.jar" << true;
        QTest::newRow("disabled jar") << "foo.jar.disabled" << false;
        // Only the lower-case suffix disables a mod, so this file counts as enabled.
        QTest::newRow("suffix case matters") << "foo.jar.DISABLED" << true;
    }

    void enabledStateFromFileName()
    {
        QFETCH(QString, fileName);
        QTemporaryDir dir;
        QTEST(namedMod(dir, fileName)->enabled(), "enabled");
    }

    void withoutDetailsOrMetadata()
    {
        QTemporaryDir dir;
        const auto mod = namedMod(dir, "Some-Mod.jar");
        // The qualified call bypasses Mod's own displayName, showing that a mod without a name
        // falls back to what the base class gives.
        QCOMPARE(mod->displayName(), mod->Resource::displayName());
        QCOMPARE(mod->version(), QString());
        QVERIFY(!mod->valid());
        QCOMPARE(mod->sideText(), "both");
        QCOMPARE(mod->loadersText(), QString());
        QCOMPARE(mod->gameVersions(), QStringList());
        QCOMPARE(mod->releaseTypeText(), "Unknown");
    }

    void textsFromMetadata()
    {
        QTemporaryDir dir;
        ModDetails details = modDetails(ModPlatform::Fabric, "foo", "Foo", "1.0");
        details.homeUrl = "https://foo.example";
        const auto mod = namedMod(dir, "foo.jar", details);
        QCOMPARE(mod->homepage(), "https://foo.example");
        mod->setMetadata(metadataRecord({"1.20.1"}));
        // The name from the details stays, although the record carries "From metadata".
        QCOMPARE(mod->displayName(), "Foo");
        QCOMPARE(mod->sideText(), "client");
        // The order of the loaders is fixed by loadersText: the record was built with Fabric
        // first.
        QCOMPARE(mod->loadersText(), "quilt, fabric");
        QCOMPARE(mod->releaseTypeText(), "Beta");
        // The platform's page wins over the descriptor's.
        QCOMPARE(mod->homepage(), ModPlatform::projectPageUrl(ModPlatform::ResourceProvider::FLAME, 1234));
    }

    // Only web addresses are kept: the mods page opens them as they are.
    void keepsOnlyWebLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("kept");
        QTest::newRow("https") << "https://foo.example" << true;
        // The scheme is matched without regard to case, and the link is kept as written, capitals
        // included.
        QTest::newRow("http in capitals") << "HTTP://foo.example" << true;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://foo.example" << false;
        QTest::newRow("no scheme") << "foo.example" << false;
    }

    void keepsOnlyWebLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        ModDetails details = modDetails(ModPlatform::Fabric, "foo");
        details.homeUrl = link;
        details.issueTracker = link;
        const auto mod = namedMod(dir, "foo.jar", details);
        // A refused link becomes an empty string, so homepage() is empty as well while no metadata
        // supplies a page.
        QCOMPARE(mod->details().homeUrl, kept ? link : QString());
        QCOMPARE(mod->details().issueTracker, kept ? link : QString());
        QCOMPARE(mod->homepage(), kept ? link : QString());
    }

    void sortsByGameVersions_data()
    {
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("right");
        QTest::addColumn<int>("order");
        // 1.20.1 is compared with 1.19.4 and is the greater, so the result is 1; that 1.20.1 is
        // also in the right list plays no part.
        QTest::newRow("first position decides") << QStringList{"1.20.1"} << QStringList{"1.19.4", "1.20.1"} << 1;
        // The first entries tie at 1.20, so the list with an entry left over comes later.
        QTest::newRow("longer after shorter") << QStringList{"1.20", "1.21"} << QStringList{"1.20"} << 1;
        // Spaces around a version are ignored.
        QTest::newRow("equal") << QStringList{" 1.20 "} << QStringList{"1.20"} << 0;
        // 9 is less than 10, so 1.9 comes first; compared as text it would come after 1.10.
        QTest::newRow("numbers, not text") << QStringList{"1.9"} << QStringList{"1.10"} << -1;
    }

    void sortsByGameVersions()
    {
        QFETCH(QStringList, left);
        QFETCH(QStringList, right);
        QFETCH(int, order);
        QTemporaryDir dir;
        const auto one = namedMod(dir, "one.jar");
        const auto two = namedMod(dir, "two.jar");
        one->setMetadata(metadataRecord(left));
        two->setMetadata(metadataRecord(right));
        QCOMPARE(one->compare(*two, SortType::MC_VERSIONS), order);
        // Swapping the sides must flip the sign, as a sort needs a consistent order.
        QCOMPARE(two->compare(*one, SortType::MC_VERSIONS), -order);
    }

    void sortsByDependencyCounts()
    {
        QTemporaryDir dir;
        const auto one = namedMod(dir, "one.jar");
        const auto two = namedMod(dir, "two.jar");
        one->setRequiresCount(3);
        two->setRequiredByCount(1);
        // Each mod has just one of the counts set, so 3 is compared with an unset count here, and
        // an unset count with 1 in the next check.
        QCOMPARE(one->compare(*two, SortType::REQUIRES), 1);
        QCOMPARE(one->compare(*two, SortType::REQUIRED_BY), -1);
    }

    void filterFindsAuthorsAndDescription_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("found");
        // Each pattern that should match occurs in one kind of field only: "Foo" with its capital
        // is in the name but not in foo.jar, as the expression is case sensitive.
        QTest::newRow("second author") << "Bob" << true;
        QTest::newRow("description") << "shiny" << true;
        QTest::newRow("name") << "Foo" << true;
        QTest::newRow("nothing") << "Zed" << false;
    }

    void filterFindsAuthorsAndDescription()
    {
        QFETCH(QString, pattern);
        QTemporaryDir dir;
        ModDetails details = modDetails(ModPlatform::Fabric, "foo", "Foo");
        details.authors = QStringList{"Ann", "Bob"};
        details.description = "Makes things shiny";
        QTEST(namedMod(dir, "foo.jar", details)->applyFilter(QRegularExpression(pattern)), "found");
    }

    void iconIsReadScaledAndCached()
    {
        QTemporaryDir dir;
        const auto read = modWithLogo(dir, 256, 128);
        QVERIFY(read);
        const Mod &mod = *read;
        // Without a size the logo is fitted into 64x64 with its proportions kept: 256x128 is
        // divided by 4 to give 64x32. A 32x32 request divides it by 8, giving 32x16.
        QCOMPARE(mod.iconPixmap({}).size(), QSize(64, 32));
        QCOMPARE(mod.iconPixmap(QSize(32, 32)).size(), QSize(32, 16));
        QVERIFY(mod.iconEntry().cached);

        // Evicted: read again from the archive.
        QPixmapCache::clear();
        // Capturing starts after the first read, so the one message counted belongs to the read
        // that follows the eviction.
        LogCapture log;
        QCOMPARE(mod.iconPixmap({}).size(), QSize(64, 32));
        QCOMPARE(log.messages(QtDebugMsg).filter("evicted").size(), 1);
    }

    // The list keeps the logo at its size; a new logo read for the mod must replace that too.
    void scaledIconFollowsANewLogo()
    {
        QTemporaryDir dir;
        const auto read = modWithLogo(dir, 256, 128);
        QVERIFY(read);
        const Mod &mod = *read;
        QCOMPARE(mod.iconPixmap(QSize(32, 32)).size(), QSize(32, 16));
        // Asking twice at one size leaves a scaled copy to go stale, which the replacement below
        // must not leave in use.
        QCOMPARE(mod.iconPixmap(QSize(32, 32)).size(), QSize(32, 16));
        QPixmap replaced;
        QVERIFY(ModUtils::processIconPng(mod, ModJars::png(128, 256), replaced));
        // The new logo is upright, 128x256, so it fits as 16x32; a leftover copy of the old one
        // would still measure 32x16.
        QCOMPARE(mod.iconPixmap(QSize(32, 32)).size(), QSize(16, 32));
        QCOMPARE(mod.iconPixmap(QSize(16, 16)).size(), QSize(8, 16));
    }

    // A worker storing a logo waits for the GUI thread inside the cache; painting the logo
    // meanwhile must not wait for that worker.
    void paintingDoesNotWaitForAWorkerStoringTheLogo()
    {
        QTemporaryDir dir;
        const auto read = modWithLogo(dir, 256, 128);
        QVERIFY(read);
        const Mod &mod = *read;
        HeldWorkerCache cache;
        QCOMPARE(mod.iconPixmap(QSize(32, 32)).size(), QSize(32, 16));
        QImage image(128, 256, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        // The worker gets a QImage, which may be used off the GUI thread, and refers to the local
        // image and mod, so both must live until the join.
        std::thread worker([&mod, &image] { ModUtils::storeIcon(mod, image); });
        QVERIFY(cache.workerWaits());
        // Asks for a different size from the call before the worker started. The pixmap itself is
        // not checked, only that the call returns while the worker is held.
        mod.cachedIconPixmap(QSize(16, 16));
        // Must be read before the worker is let go, since after that the flag may turn true at any
        // moment.
        const bool paintedWhileWorkerWaited = !cache.workerDone();
        cache.letWorkerGo();
        worker.join();
        QVERIFY(paintedWhileWorkerWaited);
    }

    void missingIconIsReadOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("icon.jar");
        QVERIFY(ModJars::make(path, {{"fabric.mod.json", ModJars::fabricJson("icon", {}, "missing.png")}}));
        Mod mod{QFileInfo(path)};
        // Processing succeeds although the descriptor names a logo that the jar lacks; the gap
        // only shows when the icon is asked for.
        QVERIFY(ModUtils::process(mod, ModUtils::ProcessingLevel::Full));
        LogCapture log;
        QVERIFY(mod.iconPixmap(QSize(32, 32)).isNull());
        QVERIFY(mod.iconPixmap(QSize(32, 32)).isNull());
        // Two requests but one warning: the failed read is remembered, so that repainting does not
        // open the jar each time.
        QCOMPARE(log.messages(QtWarningMsg).filter("does not have a valid icon").size(), 1);

        // A new parse result may name another logo.
        mod.resetIconReadAttempt();
        QVERIFY(mod.iconPixmap(QSize(32, 32)).isNull());
        // The capture keeps counting from above, so 2 means exactly one more read after the reset.
        QCOMPARE(log.messages(QtWarningMsg).filter("does not have a valid icon").size(), 2);
    }

    void logoThatIsNoImage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("icon.jar");
        QVERIFY(ModJars::make(path, {{"fabric.mod.json", ModJars::fabricJson("icon", {}, "logo.png")},
                                     {"logo.png", "not an image"}}));
        Mod mod{QFileInfo(path)};
        QVERIFY(ModUtils::process(mod, ModUtils::ProcessingLevel::Full));
        LogCapture log;
        QPixmap pixmap;
        // Here the entry exists but its bytes don't decode, so loadIcon reports failure and leaves
        // the pixmap null.
        QVERIFY(!ModUtils::loadIcon(mod, pixmap));
        QVERIFY(pixmap.isNull());
        QCOMPARE(log.messages(QtWarningMsg).filter("Failed to parse mod logo:").size(), 1);
        QCOMPARE(log.messages(QtWarningMsg).filter("invalid png image").size(), 1);
    }
};

// QPixmap needs a GUI application object, which this macro creates before the slots run.
QTEST_MAIN(ModTest)
#include "ModTest.moc"
