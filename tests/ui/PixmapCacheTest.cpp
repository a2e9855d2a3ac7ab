#include "ui/PixmapCache.h"

#include "minecraft/packs/PackImage.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

QPixmap solidPixmap(const QColor &color)
{
    QPixmap pixmap(4, 4);
    pixmap.fill(color);
    return pixmap;
}

// Runs the work on a thread of its own; the test decides how to wait for it.
std::unique_ptr<QThread> pixmapWorker(std::function<void()> work)
{
    return std::unique_ptr<QThread>(QThread::create(std::move(work)));
}

QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class PixmapCacheTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QPixmapCache::clear(); }

    void guiThreadCallsRunDirectly()
    {
        PixmapCache cache;
        PixmapCache::setInstance(&cache);
        // No event loop runs here: a queued call would never answer.
        const QPixmapCache::Key key = PixmapCache::storePixmap(solidPixmap(Qt::red));
        QVERIFY(key.isValid());
        QPixmap found;
        QVERIFY(PixmapCache::findPixmap(key, &found));
        QCOMPARE(found.toImage().pixelColor(0, 0), QColor(Qt::red));
        QVERIFY(PixmapCache::dropPixmap(key));
        QVERIFY(!PixmapCache::findPixmap(key, &found));
    }

    void workerIsAnsweredWhileLoopRuns()
    {
        PixmapCache cache;
        PixmapCache::setInstance(&cache);
        QPixmapCache::Key key;
        QPixmap found;
        bool wasFound = false;
        auto worker = pixmapWorker([&] {
            key = PixmapCache::storePixmap(solidPixmap(Qt::blue));
            wasFound = PixmapCache::findPixmap(key, &found);
        });
        QSignalSpy finished(worker.get(), &QThread::finished);
        worker->start();
        QVERIFY(finished.wait(10000));
        QVERIFY(key.isValid());
        QVERIFY(wasFound);
        QCOMPARE(found.toImage().pixelColor(0, 0), QColor(Qt::blue));
    }

    // An owner on the GUI thread that waits for its worker must not hang while the worker is
    // inside a cache call: the worker gives up and reports failure.
    void workerGivesUpWhileGuiThreadWaitsForIt()
    {
        PixmapCache cache(nullptr, std::chrono::milliseconds(100));
        PixmapCache::setInstance(&cache);
        QPixmapCache::Key key;
        auto worker = pixmapWorker([&key] { key = PixmapCache::storePixmap(solidPixmap(Qt::green)); });
        worker->start();
        QVERIFY(worker->wait(QDeadlineTimer(10000)));
        QVERIFY(!key.isValid());
    }

    // A pack's reader stores its image while it holds the pack's lock; the GUI thread, painting
    // that pack, waits for the lock. The reader's wait for the GUI thread must end first.
    void readerHoldingAPackLockNeverStallsTheGuiThread()
    {
        PixmapCache cache(nullptr, std::chrono::milliseconds(100));
        PixmapCache::setInstance(&cache);
        QMutex packLock;
        QPixmapCache::Key key;
        bool cached = false;
        const QByteArray png = pngBytes();
        auto worker = pixmapWorker([&] { PackImage::store(png, packLock, key, cached); });
        worker->start();
        while (!worker->isFinished() && packLock.tryLock()) {
            packLock.unlock();
            QThread::yieldCurrentThread();
        }
        const bool locked = packLock.tryLock(10000);
        if (locked)
            packLock.unlock();
        QVERIFY(locked);
        QVERIFY(worker->wait(QDeadlineTimer(10000)));
        // The image was not cached; the pack reads it again when it is next painted.
        QVERIFY(!key.isValid());
    }

    void workerStopsWhenCacheIsDestroyed()
    {
        auto cache = std::make_unique<PixmapCache>(nullptr, std::chrono::hours(1));
        PixmapCache::setInstance(cache.get());
        QSemaphore calling;
        bool found = true;
        auto worker = pixmapWorker([&] {
            calling.release();
            QPixmap pixmap;
            found = PixmapCache::findPixmap(QPixmapCache::Key(), &pixmap);
        });
        worker->start();
        calling.acquire();
        cache.reset();
        QVERIFY(worker->wait(QDeadlineTimer(10000)));
        QVERIFY(!found);
        QCOMPARE(PixmapCache::instance(), nullptr);
    }

    void fastEvictionMissesRaiseLimit_data()
    {
        QTest::addColumn<int>("startLimit");
        QTest::addColumn<int>("expectedLimit");
        QTest::addColumn<QString>("logged");
        QTest::newRow("grows by ten mebibytes") << 10240 << 20480 << "increasing cache size to";
        QTest::newRow("stays at the ceiling") << 0x1FFFFFFF << 0x1FFFFFFF << "doing nothing";
    }

    void fastEvictionMissesRaiseLimit()
    {
        QFETCH(int, startLimit);
        QFETCH(int, expectedLimit);
        QFETCH(QString, logged);
        const int savedLimit = QPixmapCache::cacheLimit();
        PixmapCache cache;
        PixmapCache::setInstance(&cache);
        cache._setCacheLimit(startLimit);
        cache._setFastEvictionThreshold(2);

        // The first miss starts the chain; the threshold counts the ones after it.
        QVERIFY(!PixmapCache::noteEvictionMiss());
        QVERIFY(!PixmapCache::noteEvictionMiss());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(logged));
        QVERIFY(PixmapCache::noteEvictionMiss());
        QCOMPARE(cache._cacheLimit(), expectedLimit);
        // The count starts over after a raise.
        QVERIFY(!PixmapCache::noteEvictionMiss());
        cache._setCacheLimit(savedLimit);
    }

    void replaceNeedsValidKey()
    {
        PixmapCache cache;
        PixmapCache::setInstance(&cache);
        QVERIFY(!cache._replace(QPixmapCache::Key(), solidPixmap(Qt::red)));
        const QPixmapCache::Key key = PixmapCache::storePixmap(solidPixmap(Qt::red));
        QVERIFY(cache._replace(key, solidPixmap(Qt::blue)));
        QPixmap found;
        QVERIFY(!PixmapCache::findPixmap(key, &found));
    }
};

QTEST_MAIN(PixmapCacheTest)
#include "PixmapCacheTest.moc"
