#include "core/settings/INISettingsObject.h"
#include "core/settings/IniStore.h"
#include "core/files/FileSystem.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"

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

    // A save killed between writing its temporary file and renaming it over the target leaves
    // that file, maybe a whole copy of secrets; the next start or save of the same file removes
    // it. Files of other names, a name the user may have given a copy, and the temporary file
    // of a save running now stay.
    void leftoversOfKilledSavesGo_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("settings read at start") << "start";
        QTest::newRow("settings saved") << "settings save";
        QTest::newRow("file saved") << "file save";
    }

    void leftoversOfKilledSavesGo()
    {
        QFETCH(QString, when);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        TestServices services;
        const QString path = dir.filePath(QStringLiteral("accounts.json"));
        QVERIFY(TestFiles::write(path, "[General]\nConfigVersion=1.3\n"));
        const QStringList left{"accounts.json.Ab3xYz", "accounts.json.q9ZZ01"};
        const QStringList kept{"accounts.json.backup", "accounts.json.Ab3xY", "accounts.json.Ab3xYz1",
                               "other.json.Ab3xYz", "accounts.json.Busy12"};
        for (const QString &name : left + kept)
            QVERIFY(TestFiles::write(dir.filePath(name), "{\"token\": \"secret\"}"));
        services.registry.holdSavePath(dir.filePath("accounts.json.Busy"));

        if (when == "start") {
            INISettingsObject started(path);
        } else if (when == "settings save") {
            IniStore store;
            store.insert("name", "new");
            QVERIFY(store.save(path));
        } else {
            QVERIFY(FS::writeBytes(path, "{}"));
        }
        QStringList expected = kept + QStringList{"accounts.json"};
        expected.sort();
        QCOMPARE(TestFiles::filesBelow(dir.path()), expected);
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
