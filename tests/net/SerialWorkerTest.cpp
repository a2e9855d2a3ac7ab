#include "net/SerialWorker.h"

#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <numeric>
#include <vector>

namespace {

constexpr int taskCount = 6;

} // namespace

class SerialWorkerTest : public QObject {
    Q_OBJECT

private slots:
    void answersArriveOnceInOrder_data();
    void answersArriveOnceInOrder();
    void answersAfterTheOwnersEndAreDropped_data();
    void answersAfterTheOwnersEndAreDropped();
    void tasksWaitingForABusyPoolAllRun();
};

void SerialWorkerTest::answersArriveOnceInOrder_data()
{
    QTest::addColumn<bool>("pileUp"); // every task is done before the first answer is taken
    QTest::newRow("one at a time") << false;
    QTest::newRow("piled up") << true;
}

void SerialWorkerTest::answersArriveOnceInOrder()
{
    QFETCH(bool, pileUp);
    Net::SerialWorker worker;
    std::vector<int> answered;
    std::vector<QThread *> answeredOn;
    for (int i = 0; i < taskCount; ++i) {
        worker.post([i] { return i; }, [&answered, &answeredOn](int result) {
            answered.push_back(result);
            answeredOn.push_back(QThread::currentThread());
        });
        if (!pileUp)
            QTRY_COMPARE(answered.size(), size_t(i + 1));
    }
    if (pileUp) {
        worker.waitForIdle();
        QVERIFY(answered.empty());
    }
    QTRY_COMPARE(answered.size(), size_t(taskCount));
    QTest::qWait(20); // an answer given twice would come now
    std::vector<int> expected(taskCount);
    for (int i = 0; i < taskCount; ++i)
        expected[i] = i;
    QCOMPARE(answered, expected);
    QCOMPARE(answeredOn, std::vector<QThread *>(taskCount, QThread::currentThread()));
}

void SerialWorkerTest::answersAfterTheOwnersEndAreDropped_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("destroyed by an answer") << "destroyed";
    QTest::newRow("cancelled by an answer") << "cancelled";
}

// The answers of a run of tasks come in one turn of the owner's thread: one of them may end the
// owner, and none of those after it may run then.
void SerialWorkerTest::answersAfterTheOwnersEndAreDropped()
{
    QFETCH(QString, ending);
    constexpr int endingAt = 2;
    auto worker = std::make_unique<Net::SerialWorker>();
    std::vector<int> answered;
    for (int i = 0; i < taskCount; ++i) {
        worker->post([i] { return i; }, [&answered, &worker, &ending](int result) {
            answered.push_back(result);
            if (result != endingAt)
                return;
            if (ending == QLatin1String("destroyed"))
                worker.reset();
            else
                worker->cancel();
        });
    }
    worker->waitForIdle();
    QTRY_VERIFY(!answered.empty());
    QTest::qWait(50); // the dropped answers would come now
    QCOMPARE(answered, std::vector<int>({0, 1, endingAt}));
    QCOMPARE(worker == nullptr, ending == QLatin1String("destroyed"));
}

// More owners at once than the file pool has threads: the later tasks wait in the pool's queue
// and are taken by threads that were busy when they were posted, a hand-off made inside Qt
// alone, which a thread checker must still see.
void SerialWorkerTest::tasksWaitingForABusyPoolAllRun()
{
    const int owners = 2 * std::max(4, QThread::idealThreadCount()) + 4;
    // Relaxed on purpose: the gate keeps the first tasks busy until every task is posted, and
    // must not itself order the posts before the tasks.
    std::atomic<bool> open = false;
    std::vector<int> answered;
    std::vector<std::unique_ptr<Net::SerialWorker>> workers;
    for (int i = 0; i < owners; ++i) {
        workers.push_back(std::make_unique<Net::SerialWorker>());
        workers.back()->post(
            [&open, i] {
                while (!open.load(std::memory_order_relaxed))
                    QThread::yieldCurrentThread();
                return i;
            },
            [&answered](int result) { answered.push_back(result); });
    }
    open.store(true, std::memory_order_relaxed);
    QTRY_COMPARE(answered.size(), size_t(owners));
    std::sort(answered.begin(), answered.end());
    std::vector<int> expected(owners);
    std::iota(expected.begin(), expected.end(), 0);
    QCOMPARE(answered, expected);
}

QTEST_GUILESS_MAIN(SerialWorkerTest)
#include "SerialWorkerTest.moc"
