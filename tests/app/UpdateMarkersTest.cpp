/*
 * Checks how the marker files of an update are read and turned into prompts. One group of tests
 * writes a lock file and compares the parsed fields; the other puts markers into a temporary
 * folder, queues button answers in the shared script, runs the check and then looks at its result,
 * the recorded prompts and the markers left on disk. Answers have to be queued before the check
 * runs, since it asks for them on the way.
 */
#include "app/startup/Prompter.h"
#include "app/updater/UpdateMarkers.h"
#include "core/BuildInfo.h"
#include "tests/app/ScriptedPrompts.h"
#include "tests/common/TestFiles.h"

#include <QTemporaryDir>
#include <QTest>
#include <QFileInfo>
#include <QRegularExpression>

class UpdateMarkersTest : public QObject {
    Q_OBJECT

private:
    // Carries data both ways: a test puts button answers in, and the prompts raised by the check
    // come out as requests.
    ScriptedPrompts m_script;

private slots:
    // Qt Test calls this before each test function and again before each data row, so an unused
    // answer or an old request from one row cannot leak into the next.
    void init()
    {
        m_script.clear();
    }

    // An empty column means that the field is expected to stay unset. For the timestamp it means
    // that no valid date came out.
    void readLockFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("dataPath");
        QTest::addColumn<QString>("timestamp");
        QTest::newRow("all five") << QByteArray("timestamp=2026-01-05T10:00:00\nfrom=1.0.0\nto=1.1.0\ntarget=/opt/vc\n"
                                                "data_path=/home/u/vc\n")
                                  << "1.0.0" << "1.1.0" << "/opt/vc" << "/home/u/vc" << "2026-01-05T10:00:00";
        // Keys match in any case, and a last line without a line break still counts.
        QTest::newRow("capital key") << QByteArray("FROM=0.9") << "0.9" << "" << "" << "" << "";
        // A line without an equals sign is passed over and does not end the reading: from on the
        // next line still arrives.
        QTest::newRow("line without equals") << QByteArray("to\nfrom=1") << "1" << "" << "" << "" << "";
        // Only the first equals sign splits the line, so paths that contain one stay whole.
        QTest::newRow("further equals stay") << QByteArray("target=/a=b=c") << "" << "" << "/a=b=c" << "" << "";
        QTest::newRow("last repeat wins") << QByteArray("to=1\nto=2") << "" << "2" << "" << "" << "";
        // Only the line feed is cut off: "to=2\r\n" gives "2\r", not "2".
        QTest::newRow("carriage return kept") << QByteArray("to=2\r\n") << "" << "2\r" << "" << "" << "";
        QTest::newRow("bad timestamp") << QByteArray("timestamp=yesterday") << "" << "" << "" << "" << "";
        // The second line has an empty key, which must not land in a field either.
        QTest::newRow("unknown keys only") << QByteArray("version=3\n=x") << "" << "" << "" << "" << "";
    }

    void readLockFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, target);
        QFETCH(QString, dataPath);
        QFETCH(QString, timestamp);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(TestFiles::write(dir.filePath("lock"), content));
        const UpdateLockInfo info = UpdateMarkers::readUpdateLockFile(dir.filePath("lock"));
        QCOMPARE(info.from, from);
        QCOMPARE(info.to, to);
        QCOMPARE(info.target, target);
        QCOMPARE(info.installDataPath, dataPath);
        // An invalid date is turned into an empty string by hand, so that it can be compared with
        // the row's empty column.
        QCOMPARE(info.timestamp.isValid() ? info.timestamp.toString(Qt::ISODate) : QString(), timestamp);
    }

    void unreadableLockFileGivesEmptyFields()
    {
        // Has to be set up before the call that logs. Qt Test also fails the test if the warning
        // never comes, so this line checks the warning too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot read the update lock file"));
        const UpdateLockInfo info = UpdateMarkers::readUpdateLockFile("/nonexistent/lock");
        QVERIFY(info.from.isEmpty() && !info.timestamp.isValid());
    }

    void noMarkersAskNothing()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(UpdateMarkers::check(dir.path()));
        QVERIFY(m_script.requests.isEmpty());
    }

    // Answers are used up in the order of the prompts, and titles lists the prompts in that same
    // order. The check's return value is compared with goesOn: false means the user chose to stop.
    void markers_data()
    {
        QTest::addColumn<QStringList>("markers");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QStringList>("left"); // markers still there afterwards
        const QString lock = UpdateMarkers::lockFileName();
        const QString fail = UpdateMarkers::failFileName();
        const QString success = UpdateMarkers::successFileName();
        const int ignore = QMessageBox::Ignore;
        const int abort = QMessageBox::Abort;
        QTest::newRow("lock ignored") << QStringList{lock} << QList<int>{ignore} << QStringList{"Update In Progress"}
                                      << true << QStringList{};
        QTest::newRow("lock aborted") << QStringList{lock} << QList<int>{abort} << QStringList{"Update In Progress"}
                                      << false << QStringList{lock};
        // No answer is queued here, which stands for a box closed without a choice. It has to
        // count like Abort: the check returns false and the lock stays.
        QTest::newRow("lock box closed") << QStringList{lock} << QList<int>{} << QStringList{"Update In Progress"}
                                         << false << QStringList{lock};
        // The lock is asked about before the failure, and each ignored marker is removed, so
        // nothing is left.
        QTest::newRow("lock then fail") << QStringList{lock, fail} << QList<int>{ignore, ignore}
                                        << QStringList{"Update In Progress", "Update Failed"} << true << QStringList{};
        // Abort ends the check at once: the success marker behind it is neither shown nor removed,
        // and will be met again by the next check.
        QTest::newRow("fail aborted") << QStringList{fail, success} << QList<int>{abort} << QStringList{"Update Failed"}
                                      << false << QStringList{fail, success};
        // This prompt needs no answer, so an empty answer list does not stop the check as it does
        // for the lock.
        QTest::newRow("success") << QStringList{success} << QList<int>{} << QStringList{"Update Succeeded"} << true
                                 << QStringList{};
    }

    void markers()
    {
        QFETCH(QStringList, markers);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, titles);
        QFETCH(bool, goesOn);
        QFETCH(QStringList, left);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        for (const QString &marker : markers)
            QVERIFY(TestFiles::write(dir.filePath(marker), "timestamp=2026-01-05T10:00:00\nfrom=1.0.0\nto=1.1.0\n"));
        // The log lies in the logs subfolder, not beside the markers. Its text has to turn up as
        // the detailed text of each prompt.
        QVERIFY(TestFiles::write(dir.filePath("logs/" + UpdateMarkers::logFileName()), "updater said things"));
        m_script.answers = answers;

        QCOMPARE(UpdateMarkers::check(dir.path()), goesOn);
        QStringList shown;
        for (const PromptRequest &prompt : std::as_const(m_script.requests)) {
            shown.append(prompt.title);
            QCOMPARE(prompt.detailedText, QStringLiteral("updater said things"));
            // The success message is the one that must not block; the others wait for a decision.
            QCOMPARE(prompt.blocking, prompt.title != QLatin1String("Update Succeeded"));
            // The updater is ours: its log is named with our own name.
            QVERIFY2(prompt.text.contains("Check the " + BuildInfo::current().displayName + " updater log"),
                     qPrintable(prompt.text));
        }
        QCOMPARE(shown, titles);
        // Looks at each marker the row created, so a marker wrongly kept fails as well as one
        // wrongly removed.
        for (const QString &marker : markers)
            QCOMPARE(QFileInfo::exists(dir.filePath(marker)), left.contains(marker));
    }

    void lockTextNamesTheUpdate()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString lock = dir.filePath(UpdateMarkers::lockFileName());
        QVERIFY(TestFiles::write(lock, "timestamp=2026-01-05T10:00:00\nfrom=1.0.0\nto=1.1.0\ntarget=/opt/a\n"
                                       "data_path=/data/b\n"));
        m_script.answers = {QMessageBox::Ignore};
        QVERIFY(UpdateMarkers::check(dir.path()));
        const PromptRequest &prompt = m_script.requests.at(0);
        QCOMPARE(prompt.buttons, QMessageBox::Ignore | QMessageBox::Abort);
        // The default button is the one the Enter key presses, so a hasty key press must not
        // ignore a running update.
        QCOMPARE(prompt.defaultButton, QMessageBox::Abort);
        // The parts are checked one by one, so the wording between them may change, and a failure
        // prints the part that is absent.
        for (const QString &part : {QString("present at: ") + QFileInfo(lock).absoluteFilePath(),
                                    QString("Timestamp: 2026-01-05T10:00:00"), QString("from version 1.0.0 to 1.1.0"),
                                    QString("Target install path: /opt/a"), QString("Data Path: /data/b"),
                                    QString("select \"Ignore\" below.")})
            QVERIFY2(prompt.text.contains(part), qPrintable(part));
    }

    void successTextNamesThisVersion()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        // An empty file is enough: the marker counts by being there, and the version shown is that
        // of the running build.
        QVERIFY(TestFiles::write(dir.filePath(UpdateMarkers::successFileName()), ""));
        QVERIFY(UpdateMarkers::check(dir.path()));
        QVERIFY(m_script.requests.at(0).text.contains("You are now running " + BuildInfo::current().versionText() + " ."));
        QVERIFY(m_script.requests.at(0).detailedText.isEmpty()); // no updater log
    }
};

// Creates a QCoreApplication without a GUI, so a real message box could not open here. The moc
// file has to be included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(UpdateMarkersTest)
#include "UpdateMarkersTest.moc"
