#include "core/settings/INISettingsObject.h"
#include "core/settings/IniStore.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class IniStoreTest : public QObject {
    Q_OBJECT

private slots:
    // A save is killed while it waits for its turn to write (another program holds the locks):
    // the file is the old one or missing as before, never empty or cut; the next start clears
    // what the save left beside it.
    void killedSaveLeavesTheOldFile_data()
    {
        QTest::addColumn<QByteArray>("old"); // empty: no file before
        QTest::newRow("first save") << QByteArray();
        QTest::newRow("later save") << QByteArray("[General]\nConfigVersion=1.3\nname=old\n");
    }

    void killedSaveLeavesTheOldFile()
    {
        QFETCH(QByteArray, old);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString path = dir.filePath(QStringLiteral("instance.cfg"));
        if (!old.isEmpty())
            QVERIFY(TestFiles::write(path, old));
        const QString spare = path + QStringLiteral(".saving");
        {
            // Held by this process, so the child's save waits at them.
            QLockFile targetLock(path + QStringLiteral(".lock"));
            QLockFile spareLock(spare + QStringLiteral(".lock"));
            QVERIFY(targetLock.tryLock(0));
            QVERIFY(spareLock.tryLock(0));

            QProcess child;
            child.start(QStringLiteral(INI_SAVE_HELPER_PATH), {QStringLiteral("save"), path});
            QVERIFY(child.waitForStarted());
            // The save has made its first file beside or at the target, and waits for a lock.
            QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(spare) || (old.isEmpty() && QFileInfo::exists(path)); }, 10000));
            QTest::qWait(50);
            QCOMPARE(child.state(), QProcess::Running);
            child.kill();
            QVERIFY(child.waitForFinished());
        }
        if (old.isEmpty())
            QVERIFY2(!QFileInfo::exists(path), TestFiles::read(path).constData());
        else
            QCOMPARE(TestFiles::read(path), old);

        const auto started = std::make_unique<INISettingsObject>(path);
        QVERIFY(!started->isUnreadable());
        QCOMPARE(TestFiles::filesBelow(dir.path()), old.isEmpty() ? QStringList{} : QStringList{"instance.cfg"});
    }

    // A program killed while it held the lock of a save leaves the lock file; the next start
    // removes it, while a lock a running program holds stays. Killed between making the lock
    // file and writing its process id in, it leaves a lock that names nobody, which Qt's lock
    // class would take for a live one for half a minute.
    void staleLockIsRemovedAtStart_data()
    {
        QTest::addColumn<QString>("holding"); // how the helper holds the lock
        QTest::newRow("owner named in the lock") << "lock";
        QTest::newRow("owner killed before naming itself") << "nameless-lock";
    }

    void staleLockIsRemovedAtStart()
    {
        QFETCH(QString, holding);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString path = dir.filePath(QStringLiteral("instance.cfg"));
        const QString lock = path + QStringLiteral(".lock");
        QProcess holder;
        holder.start(QStringLiteral(INI_SAVE_HELPER_PATH), {holding, path});
        QVERIFY(holder.waitForReadyRead(10000));
        QVERIFY(QFileInfo::exists(lock));

        INISettingsObject whileHeld(path);
        QVERIFY(QFileInfo::exists(lock));

        holder.kill();
        QVERIFY(holder.waitForFinished());
        QVERIFY(QFileInfo::exists(lock));
        INISettingsObject afterKill(path);
        QVERIFY(!QFileInfo::exists(lock));
    }
};

QTEST_GUILESS_MAIN(IniStoreTest)
#include "IniStoreTest.moc"
