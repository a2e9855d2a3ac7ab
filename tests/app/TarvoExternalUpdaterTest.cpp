/*
 * Runs TarvoExternalUpdater against a shell script that plays the updater program, and checks the
 * prompts, settings and command lines that come out. A test writes the script's answer files,
 * builds the updater, lets a check run to its end, then reads what the script recorded and which
 * prompts ScriptedPrompts collected. The tests share two temporary folders and one prompt script,
 * which init() resets before each of them. Settings and answers have to be in place before the
 * updater is built, because its constructor reads the settings and may start a check at once.
 */
#include "app/Application.h"
#include "app/startup/Prompter.h"
#include "app/updater/TarvoExternalUpdater.h"
#include "tests/app/ScriptedPrompts.h"
#include "tests/common/TestFiles.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {

// The updater program of the tests: it records its arguments and answers as the files beside
// it say (exit code, standard output and error, a pause before ending).
const QByteArray fakeUpdater = R"sh(#!/bin/sh
dir="$(dirname "$0")"
if [ "$1" = "--check-only" ]; then out="$dir/check-args"; else out="$dir/install-args"; fi
printf '%s\n' "$@" > "$out"
printf '%s' "$__COMPAT_LAYER" > "$dir/compat"
[ -f "$dir/pause" ] && sleep "$(cat "$dir/pause")"
[ -f "$dir/stdout" ] && cat "$dir/stdout"
[ -f "$dir/stderr" ] && cat "$dir/stderr" >&2
exit "$(cat "$dir/code" 2>/dev/null || echo 0)"
)sh";

} // namespace

class TarvoExternalUpdaterTest : public QObject {
    Q_OBJECT

private:
    // Holds the script together with its answer files and the files it records.
    QTemporaryDir m_program;
    // Holds the settings file, and is the folder expected after --dir on the command line.
    QTemporaryDir m_data;
    ScriptedPrompts m_script{int(QMessageBox::Ok)};

    QString programFile(const QString &name) const { return m_program.filePath(name); }

    void answerWith(QList<int> answers) { m_script.answers = std::move(answers); }

    // The callback counts how often the updater asks the application to leave. It keeps the
    // pointer, so the counter must outlive the updater; with null nothing is counted. The timeouts
    // are set after construction, so a check started by the constructor begins before they apply.
    std::unique_ptr<TarvoExternalUpdater> makeUpdater(int *leaves = nullptr)
    {
        auto updater = std::make_unique<TarvoExternalUpdater>(nullptr, m_program.path(), m_data.path(), [leaves] {
            if (leaves)
                ++*leaves;
        });
        updater->setTimeouts(2000, 2000);
        return updater;
    }

    void writeSettings(const QVariantMap &values)
    {
        // clear() makes the given values the whole content: passing just last_check also drops the
        // auto_check=false that init() wrote. The destructor writes the file, so it is complete
        // when the next updater is built.
        QSettings settings(m_data.filePath("vivivovudovid_update.cfg"), QSettings::IniFormat);
        settings.clear();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }

    // Must run before the check starts, since the script reads these files while it runs. An empty
    // output still makes a file, which the script prints as nothing.
    void scriptAnswers(int code, const QByteArray &out = {}, const QByteArray &err = {})
    {
        QVERIFY(TestFiles::write(programFile("code"), QByteArray::number(code)));
        QVERIFY(TestFiles::write(programFile("stdout"), out));
        QVERIFY(TestFiles::write(programFile("stderr"), err));
    }

    // Runs one check to its end.
    void check(TarvoExternalUpdater &updater, bool byUser)
    {
        QSignalSpy finished(&updater, &TarvoExternalUpdater::checkFinished);
        // The automatic path calls the timer's slot directly, so no test has to wait for a real
        // interval.
        if (byUser)
            updater.checkForUpdates();
        else
            updater.autoCheckTimerFired();
        // wait() counts only signals emitted after it begins, so the check has to end from the
        // event loop and not inside the call that started it.
        QVERIFY(finished.wait(5000));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_program.isValid() && m_data.isValid());
    }

    void init()
    {
        // The script takes the name the application gives its updater, so the tested class finds
        // it by its normal lookup. It is rewritten each time because some tests delete it.
        const QString script = programFile(Application::updaterProgramName());
        QVERIFY(TestFiles::write(script, fakeUpdater));
        // The owner needs execute to start it, read for the shell to load it, and write for the
        // next init() to replace it.
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Leftovers would change later tests: an old pause would delay the script, and an old
        // install-args would satisfy a wait before the new installation has run.
        for (const char *name : {"check-args", "install-args", "pause", "code", "stdout", "stderr", "compat"})
            QFile::remove(programFile(name));
        // Automatic checks are off by default here, so the checks a test starts are not mixed with
        // one from the timer.
        writeSettings({{"auto_check", false}});
        m_script.clear();
    }

    void defaultsCheckDailyAndAtOnce()
    {
        // Empty settings remove init()'s auto_check=false and let the built-in defaults show.
        // 86400 seconds is one day, and without a last_check the delay is 0. The event loop does
        // not run here, so the timer stays active and no check begins.
        writeSettings({});
        auto updater = makeUpdater();
        QVERIFY(updater->automaticallyChecksForUpdates());
        QCOMPARE(updater->updateCheckInterval(), 86400.0);
        QVERIFY(!updater->betaAllowed());
        QVERIFY(updater->isAutoCheckTimerActive());
        QCOMPARE(updater->autoCheckDelayMs(), 0);
    }

    void timerCountsFromTheLastCheck()
    {
        writeSettings({{"last_check", QDateTime::currentDateTime().addSecs(-3600).toString(Qt::ISODate)}});
        auto updater = makeUpdater();
        // 86400 - 3600 leaves 82800 seconds, compared in milliseconds. The 2000 ms of tolerance
        // cover the fraction of a second that Qt::ISODate drops and the time spent building the
        // updater.
        QVERIFY(qAbs(updater->autoCheckDelayMs() - 82800 * 1000) <= 2000);
    }

    void intervalZeroChecksOnceWithoutTimer()
    {
        // Interval 0 starts a check from the constructor even though auto_check is false, which is
        // why the answers are scripted before makeUpdater().
        writeSettings({{"update_interval", 0}, {"auto_check", false}});
        scriptAnswers(0);
        auto updater = makeUpdater();
        QVERIFY(updater->isChecking());
        QVERIFY(!updater->isAutoCheckTimerActive());
        QSignalSpy finished(updater.get(), &TarvoExternalUpdater::checkFinished);
        QVERIFY(finished.wait(5000));
        QVERIFY(!updater->isAutoCheckTimerActive());
        QVERIFY(m_script.requests.isEmpty()); // automatic and nothing found: nothing shown
    }

    void checkRunsTheUpdaterWithItsCommandLine()
    {
        scriptAnswers(0);
        auto updater = makeUpdater();
        updater->setBetaAllowed(true);
        check(*updater, false);
        // The script prints one argument per line; skipping empty parts drops the piece after the
        // last line break.
        const QStringList arguments = QString::fromUtf8(TestFiles::read(programFile("check-args"))).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(arguments, QStringList({"--check-only", "--dir", QDir(m_data.path()).absolutePath(), "--debug", "--pre-release"}));
        // On Windows this value makes a program run with its caller's rights instead of asking for
        // elevation.
        QCOMPARE(TestFiles::read(programFile("compat")), QByteArray("RUNASINVOKER"));
        QVERIFY(updater->lastCheck().isValid());

        // The choice survives the object.
        updater.reset();
        // The first updater is destroyed before this one is built, so the value can only have come
        // from the settings file.
        QVERIFY(makeUpdater()->betaAllowed());
    }

    void outcomes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("byUser");
        QTest::addColumn<QString>("title"); // empty: nothing shown
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("details");
        QTest::newRow("nothing new, by user") << 0 << true << "No Update Available"
                                              << "You are running the latest version." << "";
        QTest::newRow("nothing new, automatic") << 0 << false << "" << "" << "";
        QTest::newRow("error") << 1 << false << "Update Check Error" << "There was an error running the update check."
                               << "no network";
        // The error row shows standard error alone, while an unknown code shows both outputs and
        // the code itself.
        QTest::newRow("unknown code") << 42 << true << "Unknown Update Error"
                                      << "The updater exited with an unknown condition.\nExit Code: 42"
                                      << "StdOut: some output\nStdErr: no network";
    }

    void outcomes()
    {
        QFETCH(int, code);
        QFETCH(bool, byUser);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, details);
        scriptAnswers(code, "some output", "no network");
        auto updater = makeUpdater();
        check(*updater, byUser);
        if (title.isEmpty()) {
            QVERIFY(m_script.requests.isEmpty());
            return;
        }
        QCOMPARE(m_script.requests.size(), 1);
        QCOMPARE(m_script.requests.at(0).title, title);
        QCOMPARE(m_script.requests.at(0).text, text);
        QCOMPARE(m_script.requests.at(0).detailedText, details);
    }

    void updaterThatCannotStartIsReported()
    {
        QFile::remove(programFile(Application::updaterProgramName()));
        auto updater = makeUpdater();
        check(*updater, false);
        QCOMPARE(m_script.requests.size(), 1);
        QCOMPARE(m_script.requests.at(0).title, QStringLiteral("Update Check Failed"));
        // Only the start is compared, since the reason varies. The seconds in the text are fixed
        // wording and do not follow setTimeouts().
        QVERIFY(m_script.requests.at(0).text.startsWith("Failed to start after 5 seconds\nReason: "));
        // The time of the check is recorded even though the program never ran.
        QVERIFY(updater->lastCheck().isValid());
    }

    void hangingUpdaterIsKilled()
    {
        scriptAnswers(0);
        QVERIFY(TestFiles::write(programFile("pause"), "10"));
        auto updater = makeUpdater();
        // The script sleeps 10 seconds but gets 300 ms to finish, so ending in under 5000 ms shows
        // that the updater did not wait for it.
        updater->setTimeouts(2000, 300);
        QElapsedTimer timer;
        timer.start();
        check(*updater, false);
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(m_script.requests.size(), 1);
        QVERIFY(m_script.requests.at(0).text.startsWith("Updater failed to close 60 seconds\nReason: "));
    }

    void skippedVersionIsOfferedOnlyToTheUser()
    {
        // Exit code 100 announces an update. The Name, Tag and Time lines are taken off, and the
        // rest becomes the prompt's text.
        scriptAnswers(100, "Name: Veltrane 2.0\nTag: v2.0\nTime: 2026-12-01T10:00:00Z\n# Notes\nBetter.");
        auto updater = makeUpdater();
        QSettings settings(m_data.filePath("vivivovudovid_update.cfg"), QSettings::IniFormat);

        answerWith({Prompter::SkipVersion});
        check(*updater, false);
        QCOMPARE(m_script.requests.size(), 1);
        QCOMPARE(m_script.requests.at(0).kind, PromptRequest::Kind::UpdateOffer);
        QCOMPARE(m_script.requests.at(0).offeredVersion, QStringLiteral("Veltrane 2.0"));
        QCOMPARE(m_script.requests.at(0).text, QStringLiteral("# Notes\nBetter."));
        // The updater writes through its own QSettings object, so this one must sync before it
        // sees the change. The skip is stored under the tag, v2.0, not under the name.
        settings.sync();
        QVERIFY(settings.value("skip/v2.0").toBool());

        // An automatic check respects the skip, so the count stays at 1.
        check(*updater, false);
        QCOMPARE(m_script.requests.size(), 1);

        answerWith({Prompter::RemindLater});
        // A check by the user offers the version again and removes the stored skip, even when the
        // answer is only to be reminded later.
        check(*updater, true);
        QCOMPARE(m_script.requests.size(), 2);
        settings.sync();
        QVERIFY(!settings.contains("skip/v2.0"));
    }

    void installStartsTheUpdaterAndLeaves()
    {
        scriptAnswers(100, "Name: Veltrane 2.0\nTag: v2.0\nTime: 2026-12-01T10:00:00Z\nNotes");
        int leaves = 0;
        auto updater = makeUpdater(&leaves);
        answerWith({Prompter::InstallUpdate});
        check(*updater, true);
        QCOMPARE(leaves, 1);
        // The installer runs on its own after the leave callback, so its record is polled for. The
        // second wait is needed too: the shell creates the file empty before printf fills it.
        QTRY_VERIFY(QFileInfo::exists(programFile("install-args")));
        QTRY_COMPARE(QString::fromUtf8(TestFiles::read(programFile("install-args"))).split('\n', Qt::SkipEmptyParts),
                     QStringList({"--dir", QDir(m_data.path()).absolutePath(), "--install-version", "v2.0"}));
    }

    void installThatCannotStartIsReportedAndKeepsRunning()
    {
        scriptAnswers(100, "Name: Veltrane 2.0\nTag: v2.0\nTime: 2026-12-01T10:00:00Z\nNotes");
        int leaves = 0;
        auto updater = makeUpdater(&leaves);
        // The program goes between the check and the installation.
        m_script.onPrompt = [this](const PromptRequest &request) {
            if (request.kind == PromptRequest::Kind::UpdateOffer)
                QFile::remove(programFile(Application::updaterProgramName()));
        };
        // The first answer accepts the offer, the second closes the failure message. By then the
        // script is gone, so the start fails and the leave callback must not run.
        answerWith({Prompter::InstallUpdate, QMessageBox::Ok});
        check(*updater, true);
        QCOMPARE(leaves, 0);
        QCOMPARE(m_script.requests.size(), 2);
        QCOMPARE(m_script.requests.at(1).title, QStringLiteral("Update Failed"));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TarvoExternalUpdaterTest)
#include "TarvoExternalUpdaterTest.moc"
