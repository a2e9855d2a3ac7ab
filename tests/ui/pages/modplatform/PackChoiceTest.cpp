#include "ui/pages/modplatform/PackChoice.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A request that runs until it is aborted.
class HeldRequest : public Task {
    Q_OBJECT

public:
    HeldRequest() { setAbortable(true); }

protected:
    void executeTask() override {}
};

} // namespace

class PackChoiceTest : public QObject {
    Q_OBJECT

private slots:
    // What leaves the pack chosen: another pack, the same one chosen again (its requests are
    // made anew), or no pack at all, as when the search changes.
    void changeOfChoiceLetsGoOfThePackLeft_data()
    {
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<QString>("next");
        QTest::newRow("another pack") << false << "beta";
        QTest::newRow("same pack again") << false << "alpha";
        QTest::newRow("no pack") << true << "";
    }
    void changeOfChoiceLetsGoOfThePackLeft()
    {
        QFETCH(bool, cleared);
        QFETCH(QString, next);
        int withdrawn = 0;
        PackChoice choice([&withdrawn] { ++withdrawn; });
        choice.choose(QStringLiteral("alpha"));
        const PackChoice::Serial alpha = choice.serial();
        auto request = makeShared<HeldRequest>();
        request->start();
        choice.addRequest(request);
        QSignalSpy aborted(request.get(), &Task::aborted);
        choice.chooseVersion(QStringLiteral("1.0"));
        QVERIFY(choice.isComplete());
        withdrawn = 0;

        if (cleared)
            choice.clear();
        else
            choice.choose(next);

        // The offer goes at once, the request for the pack left is cancelled, and its reply,
        // should one still come, finds its pack is no longer chosen.
        QCOMPARE(withdrawn, 1);
        QCOMPARE(aborted.count(), 1);
        QVERIFY(!choice.isCurrent(alpha));
        QVERIFY(!choice.hasVersion());
        QVERIFY(!choice.isComplete());
        QCOMPARE(choice.hasPack(), !cleared);
        if (!cleared) {
            QCOMPARE(choice.pack(), next);
            QVERIFY(choice.isCurrent(choice.serial()));
        }
    }

    // A request's end reaches its handler while the abort runs: the choice is already new then.
    void abortedRequestEndsAsLate()
    {
        PackChoice choice([] {});
        choice.choose(QStringLiteral("alpha"));
        const PackChoice::Serial alpha = choice.serial();
        auto request = makeShared<HeldRequest>();
        request->start();
        choice.addRequest(request);
        bool currentAtEnd = true;
        QObject::connect(request.get(), &Task::aborted, request.get(),
                         [&choice, &currentAtEnd, alpha] { currentAtEnd = choice.isCurrent(alpha); });
        choice.choose(QStringLiteral("beta"));
        QVERIFY(!currentAtEnd);
    }

    void versionMakesTheChoiceComplete_data()
    {
        QTest::addColumn<QVariant>("version");
        QTest::addColumn<bool>("complete");
        QTest::newRow("text") << QVariant(QStringLiteral("2.0")) << true;
        QTest::newRow("first entry") << QVariant(0) << true;
        QTest::newRow("empty text") << QVariant(QString()) << false;
        QTest::newRow("none") << QVariant() << false;
    }
    void versionMakesTheChoiceComplete()
    {
        QFETCH(QVariant, version);
        QFETCH(bool, complete);
        int withdrawn = 0;
        PackChoice choice([&withdrawn] { ++withdrawn; });
        choice.chooseVersion(QStringLiteral("1.0"));
        QVERIFY(!choice.isComplete()); // no pack
        choice.choose(QStringLiteral("alpha"));
        withdrawn = 0;
        choice.chooseVersion(version);
        QCOMPARE(choice.isComplete(), complete);
        // Without a version there is nothing to offer any more.
        QCOMPARE(withdrawn, complete ? 0 : 1);
    }

    void requestsEndWithTheChoice()
    {
        auto request = makeShared<HeldRequest>();
        QSignalSpy aborted(request.get(), &Task::aborted);
        {
            PackChoice choice([] {});
            choice.choose(QStringLiteral("alpha"));
            request->start();
            choice.addRequest(request);
        }
        QCOMPARE(aborted.count(), 1);
        QVERIFY(!request->isRunning());
    }
};

QTEST_GUILESS_MAIN(PackChoiceTest)
#include "PackChoiceTest.moc"
