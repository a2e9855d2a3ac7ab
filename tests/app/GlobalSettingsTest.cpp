/*
 * Tests the catalogue of global settings against real settings files in temporary folders.
 * loadCatalogue writes text into the current settings file, builds a settings object over the
 * known file names and registers the catalogue on it, so the tests read values back after
 * registration has corrected them. Table-driven tests get their rows from the slot of the same
 * name ending in _data, and a new folder for each row keeps stored values apart. Play time
 * settings are tested on an object of their own.
 */
#include "app/GlobalSettings.h"
#include "core/settings/INISettingsObject.h"
#include "core/logs/LogModel.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"

#include <QTest>
#include <QFileDevice>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

namespace {

// The global settings of a data folder holding the given settings file content.
std::unique_ptr<INISettingsObject> loadCatalogue(const QTemporaryDir &dir, const QByteArray &content,
                                                 LogModel *log = nullptr)
{
    // Null and empty content differ: a null QByteArray writes no file, as in a new data folder,
    // while an empty non-null one would leave an empty settings file behind. A failed write gives
    // a null result.
    if (!content.isNull() && !TestFiles::write(dir.filePath("VeltraneClient.cfg"), content))
        return nullptr;
    QStringList paths;
    for (const QString &name : GlobalSettings::fileNames())
        paths.append(dir.filePath(name));
    auto settings = std::make_unique<INISettingsObject>(paths);
    // Registration also repairs stored values and passes the console settings to a non-null log,
    // so the values are read only after this call.
    GlobalSettings::registerAll(*settings, log);
    return settings;
}

} // namespace

class GlobalSettingsTest : public QObject {
    Q_OBJECT

private slots:
    // The order counts as much as the names: loadCatalogue writes under the first one, and
    // olderLaunchersFileIsTakenOver relies on the last being an older launcher's file.
    void fileNamesPutTheCurrentFileFirst()
    {
        QCOMPARE(GlobalSettings::fileNames(), QStringList({"VeltraneClient.cfg", "dorvak.cfg", "zephlor.cfg"}));
        QCOMPARE(GlobalSettings::playTimeFileName(), QStringLiteral("playtime.cfg"));
    }

    // Rows with null content expect the default. The rows after them store an older key and read
    // the current one; the last stores both, and /new from CentralModsDir must win over /old from
    // ModsDir.
    void valuesAndOlderKeys_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("instances folder default") << QByteArray() << "InstanceDir" << QVariant("instances");
        QTest::newRow("widget theme default") << QByteArray() << "ApplicationTheme" << QVariant("veltrane");
        QTest::newRow("paste type default") << QByteArray() << "PastebinType" << QVariant(3);
        QTest::newRow("console lines default") << QByteArray() << "ConsoleMaxLines" << QVariant(100000);
        QTest::newRow("proxy type default") << QByteArray() << "ProxyType" << QVariant("None");
        QTest::newRow("mods folder from ModsDir")
            << QByteArray("ModsDir=/srv/mods\n") << "CentralModsDir" << QVariant("/srv/mods");
        QTest::newRow("window width from MCWindowWidth")
            << QByteArray("MCWindowWidth=1280\n") << "MinecraftWinWidth" << QVariant("1280");
        QTest::newRow("proxy host from ProxyHostName")
            << QByteArray("ProxyHostName=proxy.lan\n") << "ProxyAddr" << QVariant("proxy.lan");
        QTest::newRow("key override from CFKeyOverride")
            << QByteArray("CFKeyOverride=abc\n") << "FlameKeyOverride" << QVariant("abc");
        QTest::newRow("pre-launch command from PreLaunchCmd")
            << QByteArray("PreLaunchCmd=echo hi\n") << "PreLaunchCommand" << QVariant("echo hi");
        QTest::newRow("current key wins over older key")
            << QByteArray("ModsDir=/old\nCentralModsDir=/new\n") << "CentralModsDir" << QVariant("/new");
    }

    // Both sides are compared as text, so a row need not match the type of the stored value: the
    // default QVariant(3) is compared as "3".
    void valuesAndOlderKeys()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const auto settings = loadCatalogue(dir, content);
        QVERIFY(settings);
        QVERIFY(settings->findSetting(key));
        QCOMPARE(settings->value(key).toString(), expected.toString());
    }

    // Two migrations meet here: the only file present has an older name, and its keys are older
    // too. Null content leaves VeltraneClient.cfg unwritten, so finding it afterwards shows that
    // loading created it.
    void olderLaunchersFileIsTakenOver()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(TestFiles::write(dir.filePath("zephlor.cfg"), "ModsDir=/srv/mods\nMCWindowWidth=1000\n"));
        const auto settings = loadCatalogue(dir, QByteArray());
        QVERIFY(QFileInfo::exists(dir.filePath("VeltraneClient.cfg")));
        QCOMPARE(settings->value("CentralModsDir").toString(), QStringLiteral("/srv/mods"));
        QCOMPARE(settings->value("MinecraftWinWidth").toInt(), 1000);
    }

    void automaticJavaFollowsAChosenJava_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("automatic");
        QTest::newRow("new data folder") << QByteArray() << true;
        QTest::newRow("java chosen") << QByteArray("JavaPath=/opt/jdk/bin/java\n") << false;
    }

    // Neither automatic key is stored in any row, so the values read are defaults worked out from
    // JavaPath: on when no path is stored, off when there is one.
    void automaticJavaFollowsAChosenJava()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, automatic);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const auto settings = loadCatalogue(dir, content);
        QCOMPARE(settings->value("AutomaticJavaSwitch").toBool(), automatic);
        QCOMPARE(settings->value("AutomaticJavaDownload").toBool(), automatic);
    }

    // These defaults depend on the machine, so they are compared with what Qt reports or only
    // required to be non-empty or positive.
    void computedDefaultsAreFilled()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const auto settings = loadCatalogue(dir, QByteArray());
        QVERIFY(!settings->value("ConsoleFont").toString().isEmpty());
        QCOMPARE(settings->value("DownloadsDir").toString(),
                 QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
        QVERIFY(settings->value("MaxMemAlloc").toInt() > 0);
    }

    // A PastebinURL other than the old default moves to PastebinCustomAPIBase, which sets the type
    // to 0 and empties the old key. The old default stays in place and leaves the type at 3. An
    // unknown type falls back to 3 and takes the stored base with it, so 7 and -1 lose theirs
    // while 1 keeps it.
    void pasteSettings_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("base");

        const QString oldDefault = GlobalSettings::oldDefaultPasteAddress();
        QTest::newRow("custom old address moves")
            << QByteArray("PastebinURL=https://paste.example.org\n") << "" << 0 << "https://paste.example.org";
        QTest::newRow("old default address changes nothing")
            << ("PastebinURL=" + oldDefault.toUtf8() + "\n") << oldDefault << 3 << "";
        QTest::newRow("valid type kept") << QByteArray("PastebinType=1\nPastebinCustomAPIBase=https://h.example\n")
                                         << "" << 1 << "https://h.example";
        QTest::newRow("type 7 reset") << QByteArray("PastebinType=7\nPastebinCustomAPIBase=https://h.example\n")
                                      << "" << 3 << "";
        QTest::newRow("negative type reset") << QByteArray("PastebinType=-1\nPastebinCustomAPIBase=https://h.example\n")
                                             << "" << 3 << "";
        // A plain toInt turns "abc" into 0, and 0 is a type in use, as the first row shows. The
        // failed conversion must therefore be told apart from a stored 0.
        QTest::newRow("text type reset") << QByteArray("PastebinType=abc\nPastebinCustomAPIBase=https://h.example\n")
                                         << "" << 3 << "";
    }

    // QTEST compares with the named column of the current row, so only content is fetched. All
    // three settings are read because correcting one can change the others.
    void pasteSettings()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const auto settings = loadCatalogue(dir, content);
        QTEST(settings->value("PastebinURL").toString(), "url");
        QTEST(settings->value("PastebinType").toInt(), "type");
        QTEST(settings->value("PastebinCustomAPIBase").toString(), "base");
    }

    // Overrides must be valid http or https addresses, or they read as empty. The row with the
    // unclosed bracket has an accepted scheme, so it is refused as an unparsable URL.
    void addressOverrides_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("https kept") << "MetaURLOverride" << "https://meta.example.org/v1/"
                                    << "https://meta.example.org/v1/";
        QTest::newRow("http kept") << "LegacyFMLLibsURLOverride" << "http://10.0.0.2/fmllibs/"
                                   << "http://10.0.0.2/fmllibs/";
        QTest::newRow("ftp reset") << "MetaURLOverride" << "ftp://meta.example.org/" << "";
        QTest::newRow("no URL reset") << "MetaURLOverride" << "http://[::1" << "";
        QTest::newRow("older key checked too") << "ResourceURLOverride" << "file:///etc/passwd" << "";
    }

    void addressOverrides()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        // The older key of ResourceURLOverride is written, so the check covers values found there.
        const QString storedKey = key == "ResourceURLOverride" ? QStringLiteral("ResourceURL") : key;
        const auto settings = loadCatalogue(dir, (storedKey + "=" + stored + "\n").toUtf8());
        QTEST(settings->value(key).toString(), "expected");
    }

    // Numbers out of range are clamped to the ends LogModel defines, but text that is no number
    // gives the default. 2147483647 is the largest 32-bit int, so adding to it before clamping
    // would overflow.
    void launcherLogTakesTheConsoleSettings_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("stop");
        QTest::newRow("defaults") << QByteArray() << 100000 << true;
        QTest::newRow("stored") << QByteArray("ConsoleMaxLines=50\nConsoleOverflowStop=false\n") << 50 << false;
        QTest::newRow("nonsense limit") << QByteArray("ConsoleMaxLines=lots\n") << 100000 << true;
        QTest::newRow("huge limit is clamped")
            << QByteArray("ConsoleMaxLines=2147483647\n") << LogModel::maxLineLimit << true;
        QTest::newRow("negative limit is clamped")
            << QByteArray("ConsoleMaxLines=-5\n") << LogModel::minLineLimit << true;
    }

    void launcherLogTakesTheConsoleSettings()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, limit);
        QFETCH(bool, stop);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        // Registration prints this warning, so it is announced before loading. Qt Test fails a
        // test whose announced message never comes, hence the condition.
        if (content.contains("lots"))
            QTest::ignoreMessage(QtWarningMsg, "ConsoleMaxLines has nonsensical value, defaulting to 100000");
        LogModel log;
        const auto settings = loadCatalogue(dir, content, &log);
        QCOMPARE(log.lineLimit(), limit);

        // With stop on overflow the last free line carries the overflow text.
        log.setLineLimit(2);
        log.addLine(MessageLevel::Info, "one");
        log.addLine(MessageLevel::Info, "two");
        const QString last = log.index(log.rowCount() - 1).data().toString();
        const QString message("Cannot display this log since the log length surpassed %1 lines or %2 characters.");
        // The text quotes the configured limit, not the 2 set above, so it must be fixed before
        // the limit is lowered. In the row with stop off the last line is not this text, and false
        // equals stop.
        QCOMPARE(last == message.arg(limit).arg(LogModel::defaultCharacterLimit), stop);
    }

    void secretsStayOwnerOnlyAndOutOfTheLog()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        // Capturing starts before loading, so messages printed during registration are searched
        // too.
        LogCapture capture;
        const auto settings =
            loadCatalogue(dir, "ProxyPassword=hunter2-proxy\nModrinthToken=mrp_secret\nCFKeyOverride=cf-secret\n");
        QVERIFY(settings->setValue("ProxyPass", "hunter3-proxy"));
        QVERIFY(settings->setValue("MSAClientIDOverride", "msa-secret"));

        QCOMPARE(settings->value("ProxyPass").toString(), QStringLiteral("hunter3-proxy"));
        const QFileDevice::Permissions groupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                      QFileDevice::ReadOther | QFileDevice::WriteOther;
        // Checked after both setValue calls, so a save that recreated the file with wider rights
        // would be caught.
        QCOMPARE(QFile::permissions(dir.filePath("VeltraneClient.cfg")) & groupOrOther, QFileDevice::Permissions());
        for (const char *secret : {"hunter2", "hunter3", "mrp_secret", "cf-secret", "msa-secret"})
            QVERIFY2(!capture.messages().join('\n').contains(secret), secret);
    }

    // With no file in the folder, both values must come from the registered defaults.
    void playTimeSettings()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        INISettingsObject playTime(dir.filePath(GlobalSettings::playTimeFileName()));
        GlobalSettings::registerPlayTime(playTime);
        QCOMPARE(playTime.value("TotalPlayTime").toInt(), 0);
        QCOMPARE(playTime.value("TotalPlayTimeMigrated").toBool(), false);
    }
};

QTEST_MAIN(GlobalSettingsTest)
#include "GlobalSettingsTest.moc"
