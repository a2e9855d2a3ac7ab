/*
 * Checks how the paths of possible javas are gathered and how the environment for a java process
 * is cleaned. The search tests build folders and links in a temporary directory, hand them over
 * through TestPlaces, the services or a made-up environment, and compare the whole list, order
 * included. The candidates are plain paths, and some of the expected ones name no existing file.
 * Environments are written as "NAME=value" strings, so the variables of the machine that runs the
 * tests do not decide the results.
 */
#include "java/JavaUtils.h"
#include "platform/linux/LinuxJavaPlaces.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace {

// Places made of the test's own folders.
class TestPlaces : public JavaPlaces {
public:
    QStringList runtimeCollections() const override { return collections; }
    QStringList gameLauncherRuntimeFolders() const override { return gameLauncher; }
    QStringList runtimeHomes() const override { return homes; }

    // Public, so that a test fills in just the places it needs; a list left alone stays empty and
    // adds nothing.
    QStringList collections;
    QStringList gameLauncher;
    QStringList homes;
};

QProcessEnvironment environment(const QStringList &variables)
{
    QProcessEnvironment result;
    for (const QString &variable : variables) {
        // Splits at the first equals sign, so "JAVA_TOOL_OPTIONS=-Dx=1" gives the value "-Dx=1".
        // Each string needs one: without it, the whole text would become both name and value.
        const qsizetype equals = variable.indexOf(QLatin1Char('='));
        result.insert(variable.left(equals), variable.mid(equals + 1));
    }
    return result;
}

bool makeFile(const QString &path)
{
    return TestFiles::write(path, "#!/bin/sh\n");
}

} // namespace

class JavaUtilsTest : public QObject {
    Q_OBJECT

private slots:
    void sanitizedProcessEnvironment_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // null: left out

        QTest::newRow("JAVA_HOME left out") << "JAVA_HOME" << QString();
        QTest::newRow("CLASSPATH left out") << "CLASSPATH" << QString();
        QTest::newRow("JAVA_TOOL_OPTIONS left out") << "JAVA_TOOL_OPTIONS" << QString();
        QTest::newRow("_JAVA_OPTIONS left out") << "_JAVA_OPTIONS" << QString();
        QTest::newRow("LAUNCHER_ variables left out") << "LAUNCHER_QT_PLUGIN_PATH" << QString();
        // Names are matched with their case, so only the upper-case JAVA_HOME is taken out.
        QTest::newRow("lower-case java_home kept") << "java_home" << "/jdk";
        QTest::newRow("unrelated kept") << "HOME" << "/home/player";
        // LAUNCHER_QT_PLUGIN_PATH names the entry to remove, "/ours/plugins", which leaves
        // "/usr/plugins:/more" of the three folders.
        QTest::newRow("listed plugin folder stripped") << "QT_PLUGIN_PATH" << "/usr/plugins:/more";
        // The environment below has no LAUNCHER_QT_FONTPATH, so nothing is taken from the value.
        QTest::newRow("font path without a strip list kept") << "QT_FONTPATH" << "/fonts";
    }

    void sanitizedProcessEnvironment()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // All rows share this one environment, and each looks at a single name in the result.
        const QProcessEnvironment system = environment({
            "JAVA_HOME=/jdk", "CLASSPATH=/cp", "JAVA_TOOL_OPTIONS=-Dx=1", "_JAVA_OPTIONS=-Xmx1g",
            "LAUNCHER_QT_PLUGIN_PATH=/ours/plugins", "java_home=/jdk", "HOME=/home/player",
            "QT_PLUGIN_PATH=/usr/plugins:/ours/plugins:/more", "QT_FONTPATH=/fonts",
        });
        const QProcessEnvironment sanitized = JavaUtils::sanitizedProcessEnvironment(system);
        // Null and empty differ here: a variable that was kept but emptied would fail, because
        // null demands that it is absent.
        QCOMPARE(sanitized.contains(name), !expected.isNull());
        if (!expected.isNull())
            QCOMPARE(sanitized.value(name), expected);
    }

    void stripListEntries_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("expected");

        QTest::newRow("one entry") << "/a:/b:/c" << "/b" << "/a:/c";
        // The entries to remove need not come in the order of the target: "/c:/a" leaves "/b".
        QTest::newRow("several entries") << "/a:/b:/c" << "/c:/a" << "/b";
        // One mention removes one occurrence, the first, so the later "/a" stays.
        QTest::newRow("each taken once") << "/a:/b:/a" << "/a" << "/b:/a";
        QTest::newRow("absent entry kept out of the way") << "/a:/b" << "/x" << "/a:/b";
        // An empty strip list still counts as one empty entry, which matches the gap between the
        // two colons and closes it.
        QTest::newRow("no strip list looks for an empty entry") << "/a::/b" << "" << "/a:/b";
        QTest::newRow("no strip list, no empty entry") << "/a:/b" << "" << "/a:/b";
    }

    void stripListEntries()
    {
        QFETCH(QString, target);
        QFETCH(QString, entries);
        QTEST(JavaUtils::stripListEntries("QT_PLUGIN_PATH", target, entries), "expected");
    }

    void environmentJavaPaths_data()
    {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QStringList>("expected");

        // Folders on PATH get "/java" added, while the launcher's own variable, in the rows below,
        // lists complete paths to a java.
        QTest::newRow("variable unset adds no empty candidate")
            << QStringList{"PATH=/usr/bin:/opt/bin"} << QStringList{"/usr/bin/java", "/opt/bin/java"};
        // The value splits into four pieces at its colons, and only one of them has any text.
        QTest::newRow("empty pieces of the list are no candidates")
            << QStringList{"VELTRANECLIENT_JAVA_PATHS=:/jdk/bin/java::", "PATH=/usr/bin"}
            << QStringList{"/jdk/bin/java", "/usr/bin/java"};
        QTest::newRow("listed paths come first")
            << QStringList{"VELTRANECLIENT_JAVA_PATHS=/jdk/bin/java:/jre/bin/java", "PATH=/usr/bin"}
            << QStringList{"/jdk/bin/java", "/jre/bin/java", "/usr/bin/java"};
        // The empty piece after the last colon would otherwise become the candidate "/java".
        QTest::newRow("trailing separator on PATH")
            << QStringList{"VELTRANECLIENT_JAVA_PATHS=/jdk/bin/java", "PATH=/usr/bin:"}
            << QStringList{"/jdk/bin/java", "/usr/bin/java"};
    }

    void environmentJavaPaths()
    {
        QFETCH(QStringList, variables);
        QFETCH(QStringList, expected);
        // The list starts with an entry of its own to show that the function adds to what it is
        // given and keeps it in front.
        QCOMPARE(JavaUtils::appendEnvironmentJavaPaths({"/first"}, environment(variables)),
                 QStringList{"/first"} + expected);
    }

    // Every source in its place, each path once, nothing checked for being a Java.
    void candidatesInOrder()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        TestServices services;
        // The temporary folder may itself be reached through a link. Its canonical path is used so
        // that the expected texts match results in which links are resolved.
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const QString jdk = root + "/jvm/jdk-17";
        QVERIFY(makeFile(jdk + "/bin/java"));
        // A folder in a collection that holds no java gives no candidate, so this one must not
        // appear in the result.
        QVERIFY(QDir().mkpath(root + "/jvm/not-a-runtime/lib"));
        // The alias a distribution links to its runtime is the same candidate.
        QVERIFY(QFile::link(jdk, root + "/jvm/jdk-17-alias"));
        const QString vendorRuntime = root + "/vendor/java-runtime-gamma/linux/java-runtime-gamma";
        // Only the bin folder is made, without a java in it: for these runtimes the folder alone
        // is enough for a candidate.
        QVERIFY(QDir().mkpath(vendorRuntime + "/bin"));
        QVERIFY(QDir().mkpath(root + "/managed/temurin-21"));
        services.javaDir = root + "/managed";
        // A search-path folder whose java leads to a runtime already listed.
        QVERIFY(QDir().mkpath(root + "/usr-bin"));
        QVERIFY(QFile::link(jdk + "/bin/java", root + "/usr-bin/java"));

        TestPlaces places;
        // A collection that does not exist is passed over and must not disturb the others.
        places.collections = {root + "/jvm", root + "/missing"};
        places.gameLauncher = {root + "/vendor"};
        places.homes = {root + "/home-jdk"};
        // Several ways lead to the same java here: the listed variable repeats the JDK, PATH names
        // home-jdk/bin twice, and the runtime homes name it as well. Each must appear once, at its
        // first place. The folder "nowhere" does not exist, yet its path is kept, since PATH
        // entries are not checked.
        const QProcessEnvironment env = environment({
            "VELTRANECLIENT_JAVA_PATHS=" + jdk + "/bin/java",
            "PATH=" + root + "/home-jdk/bin:" + root + "/usr-bin:" + root + "/nowhere:" + root + "/home-jdk/bin",
        });

        const QString managed = root + "/managed/temurin-21";
        // The order is collections, game launcher runtimes, managed runtimes, runtime homes and
        // then the environment. The empty managed folder still gives three candidates, one for
        // each place where its java might lie.
        QCOMPARE(JavaUtils::candidateJavaPaths(places, env),
                 QStringList({
                     jdk + "/bin/java",
                     vendorRuntime + "/bin/java",
                     managed + "/jre/bin/java",
                     managed + "/bin/java",
                     managed + "/java",
                     root + "/home-jdk/bin/java",
                     root + "/nowhere/java",
                 }));
    }

    void gameLauncherRuntimes_data()
    {
        QTest::addColumn<QStringList>("folders"); // below the runtime folder
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("bin at depth three") << QStringList{"gamma/linux/gamma/bin"}
                                            << QStringList{"gamma/linux/gamma/bin/java"};
        // The folder's name need not be exactly "bin", and the candidate keeps the name as it is
        // found.
        QTest::newRow("bin.old counts as bin") << QStringList{"legacy/bin.old"} << QStringList{"legacy/bin.old/java"};
        // Once alpha is seen to have a bin folder, the search does not go on into its other
        // folders, so the bin below lib/inner is not reported.
        QTest::newRow("nothing below a folder with bin")
            << QStringList{"alpha/bin", "alpha/lib/inner/bin"} << QStringList{"alpha/bin/java"};
        QTest::newRow("no runtime") << QStringList{"empty/lib"} << QStringList();
    }

    void gameLauncherRuntimes()
    {
        QFETCH(QStringList, folders);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString runtime = QFileInfo(dir.path()).canonicalFilePath() + "/runtime";
        for (const QString &folder : folders)
            QVERIFY(QDir().mkpath(runtime + "/" + folder));
        TestPlaces places;
        // The second folder is never made, so every row also checks that a missing runtime folder
        // adds nothing.
        places.gameLauncher = {runtime, dir.filePath("absent")};
        QStringList expectedPaths;
        for (const QString &path : expected)
            expectedPaths.append(runtime + "/" + path);
        QCOMPARE(JavaUtils::gameLauncherRuntimeJavas(places), expectedPaths);
    }

    void linkBackUpEndsTheSearch()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString runtime = QFileInfo(dir.path()).canonicalFilePath() + "/runtime";
        QVERIFY(QDir().mkpath(runtime + "/a/b"));
        // The link leads back to the top, so following it freely would go round through a/b/loop
        // without end and would find c/bin again under a longer path. Exactly one result is
        // expected.
        QVERIFY(QFile::link(runtime, runtime + "/a/b/loop"));
        QVERIFY(QDir().mkpath(runtime + "/c/bin"));
        TestPlaces places;
        places.gameLauncher = {runtime};
        QCOMPARE(JavaUtils::gameLauncherRuntimeJavas(places), QStringList{runtime + "/c/bin/java"});
    }

    void managedRuntimesNeedTheFolder()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        // Has to come before the services are created, because their presence is what makes the
        // next two calls differ from this one.
        QVERIFY(JavaUtils::managedRuntimeJavas().isEmpty()); // no application
        TestServices services;
        QVERIFY(JavaUtils::managedRuntimeJavas().isEmpty()); // no folder set: not the current folder
        services.javaDir = dir.filePath("java");
        QVERIFY(JavaUtils::managedRuntimeJavas().isEmpty()); // folder missing
    }

    void linuxPlacesFollowTheEnvironment()
    {
        const LinuxJavaPlaces places(environment({"HOME=/home/p", "JAVA_HOME=/opt/jdk"}));
        QCOMPARE(places.runtimeHomes(), QStringList{"/opt/jdk"});
        // Only membership is checked, as the list holds other folders too; the two named here
        // cover a fixed place and one below HOME.
        QVERIFY(places.runtimeCollections().contains("/usr/lib/jvm"));
        QVERIFY(places.runtimeCollections().contains("/home/p/.jdks"));
        QCOMPARE(places.gameLauncherRuntimeFolders(), QStringList{"/home/p/.minecraft/runtime"});

        // The braces matter: with round brackets this line would declare a function instead of an
        // object.
        const LinuxJavaPlaces bare{QProcessEnvironment()};
        QVERIFY(bare.runtimeHomes().isEmpty());
        QVERIFY(bare.gameLauncherRuntimeFolders().isEmpty());
        // With no HOME set, a folder below it must not turn into a relative path, which would
        // depend on the current folder.
        for (const QString &folder : bare.runtimeCollections())
            QVERIFY2(QDir::isAbsolutePath(folder), qPrintable(folder));
    }
};

QTEST_GUILESS_MAIN(JavaUtilsTest)

#include "JavaUtilsTest.moc"
