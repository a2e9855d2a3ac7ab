#include "core/WorkLock.h"

#include "tests/common/TestFiles.h"

#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class WorkLockTest : public QObject {
    Q_OBJECT

private slots:
    // Who holds the lock decides, never the process id its file names: in a container every
    // start of the program has the same one, so a killed run leaves a lock naming this process.
    void judgesOwnerByWhoHoldsTheFile_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("taken");
        QTest::newRow("killed run with our process id") << "nobody, named as us" << true;
        QTest::newRow("killed before naming itself") << "nobody, nameless" << true;
        QTest::newRow("this process") << "this process" << false;
        QTest::newRow("live child process") << "child process" << false;
    }

    void judgesOwnerByWhoHoldsTheFile()
    {
        QFETCH(QString, holder);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString work = dir.filePath("work");
        const QString path = work + ".lock";

        std::unique_ptr<QLockFile> ours;
        QProcess child;
        if (holder == "nobody, named as us") {
            // What Qt's class writes for this process, left without anyone holding it.
            QByteArray content;
            {
                QLockFile written(path);
                QVERIFY(written.tryLock(0));
                content = TestFiles::read(path);
            }
            QVERIFY(!content.isEmpty());
            QVERIFY(TestFiles::write(path, content));
        } else if (holder == "nobody, nameless") {
            QVERIFY(TestFiles::write(path, QByteArray()));
        } else if (holder == "this process") {
            ours = WorkLock::take(path);
            QVERIFY(ours);
        } else {
            QSignalSpy said(&child, &QProcess::readyReadStandardOutput);
            child.start(QStringLiteral(INI_SAVE_HELPER_PATH), {QStringLiteral("lock"), work});
            QVERIFY(said.wait(10000));
        }

        const auto lock = WorkLock::take(path);
        QCOMPARE(bool(lock), taken);
        QVERIFY(QFileInfo::exists(path));
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            QVERIFY(child.waitForFinished());
        }
    }
};

QTEST_GUILESS_MAIN(WorkLockTest)
#include "WorkLockTest.moc"
