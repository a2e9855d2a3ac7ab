/*
 * Checks what BuildInfo derives from its raw build fields: the channel, the version text, the
 * surviving commit and the updater switch. QtTest runs each `_data` slot first, then the slot of
 * the same name once per row, with columns fetched by name. The derivation tests fill the inputs,
 * call finishInitialisation() and only then compare. The last test looks at the instance compiled
 * into this build instead.
 */
#include "core/BuildInfo.h"

#include <QTest>

class BuildInfoTest : public QObject {
    Q_OBJECT

private slots:
    void versionAndChannel_data()
    {
        QTest::addColumn<QString>("refspec");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("commit");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("versionText");
        QTest::addColumn<QString>("commitAfter");

        const QString commit = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
        // The channel is appended to the version only when it is not "stable" and the tag is not
        // the version itself: tag "1.0.0" on main gives plain "1.0.0", any other tag "1.0.0-main".
        QTest::newRow("branch main, untagged")
            << "refs/heads/main" << "-128-NOTFOUND" << commit << "main" << "1.0.0-main" << commit;
        QTest::newRow("branch main, tagged as the version")
            << "refs/heads/main" << "1.0.0" << commit << "main" << "1.0.0" << commit;
        QTest::newRow("stable branch") << "refs/heads/stable" << "x" << commit << "stable" << "1.0.0" << commit;
        // Without usable git data the channel falls back to "stable", and the commit that was
        // passed in must come out empty.
        QTest::newRow("no git folder") << "GITDIR-NOTFOUND" << "x" << commit << "stable" << "1.0.0" << "";
        QTest::newRow("git not found") << "refs/heads/main" << "GIT-NOTFOUND" << commit << "stable" << "1.0.0" << "";
        QTest::newRow("empty refspec") << "" << "x" << commit << "stable" << "1.0.0" << "";
        // A detached head has no branch name, so the first eight digits of the commit serve as the
        // channel, or "unknown" when there is no commit either.
        QTest::newRow("detached head") << "HEAD" << "x" << commit << "01234567" << "1.0.0-01234567" << commit;
        QTest::newRow("detached without commit") << "HEAD" << "x" << "" << "unknown" << "1.0.0-unknown" << "";
        // Only "refs/heads/" is cut off; a slash within the branch name stays.
        QTest::newRow("nested branch name")
            << "refs/heads/feature/x" << "x" << commit << "feature/x" << "1.0.0-feature/x" << commit;
    }

    void versionAndChannel()
    {
        QFETCH(QString, refspec);
        QFETCH(QString, tag);
        QFETCH(QString, commit);
        BuildInfo info;
        // Only the major number is set: the expected "1.0.0" relies on the other parts starting at
        // zero.
        info.versionMajor = 1;
        info.gitRefspec = refspec;
        info.gitTag = tag;
        info.gitCommit = commit;
        info.finishInitialisation();
        QTEST(info.versionChannel, "channel");
        QTEST(info.versionText(), "versionText");
        // The commit is compared again because finishInitialisation() may clear that same field.
        QTEST(info.gitCommit, "commitAfter");
    }

    void texts()
    {
        BuildInfo info;
        info.compilerName = QStringLiteral("GNU");
        // With no compiler version yet, the " - " separator must be left out too.
        QCOMPARE(info.compilerText(), QStringLiteral("GNU"));
        info.compilerVersion = QStringLiteral("12.2.0");
        QCOMPARE(info.compilerText(), QStringLiteral("GNU - 12.2.0"));
        info.systemName = QStringLiteral("Linux");
        info.systemVersion = QStringLiteral("6.1");
        info.systemProcessor = QStringLiteral("x86_64");
        QCOMPARE(info.systemText(), QStringLiteral("Linux 6.1 x86_64"));
    }

    void updaterSwitch_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("repository");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing") << "" << "" << "" << false;
        // A feed address counts only together with its key, whereas a repository is enough alone.
        QTest::newRow("feed without key") << "https://u" << "" << "" << false;
        QTest::newRow("feed and key") << "https://u" << "k" << "" << true;
        QTest::newRow("repository") << "" << "" << "r" << true;
    }

    void updaterSwitch()
    {
        BuildInfo info;
        QFETCH(QString, feed);
        QFETCH(QString, key);
        QFETCH(QString, repository);
        info.updateFeedAddress = feed;
        info.updateFeedKey = key;
        info.updateRepository = repository;
        // Set for every row, so the rows expecting false also show that an artifact name alone
        // does not enable the updater.
        info.buildArtifact = QStringLiteral("Linux-GNU-Qt6");
        info.finishInitialisation();
        QTEST(info.updaterEnabled, "enabled");
        QVERIFY(info.javaDownloaderEnabled);
    }

    void currentBuildHoldsNoSecrets()
    {
        const BuildInfo &info = BuildInfo::current();
        QCOMPARE(info.applicationName, QStringLiteral("VeltraneClient"));
        QCOMPARE(info.printableVersion(), QStringLiteral("1.0.0"));
        QVERIFY(info.flameApiKey.isEmpty());
        QVERIFY(info.metaUrl.endsWith(QLatin1String("/v1/")));
        // The channel depends on the checkout that was built, so it is only required to be filled.
        QVERIFY(!info.versionChannel.isEmpty());
    }
};

QTEST_GUILESS_MAIN(BuildInfoTest)
#include "BuildInfoTest.moc"
