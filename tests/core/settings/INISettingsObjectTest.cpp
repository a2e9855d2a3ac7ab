/*
 * Runs the settings object, and the INI store under it, against real files in temporary
 * directories. A typical test writes a file, builds the settings from it, registers keys with
 * defaults, changes a value and then looks at the disk, because a change is saved at once unless
 * saves are suspended. Results are read back through QSettings or as raw bytes, and captured log
 * messages show how often a save, a copy or a load error happened. Covered are conversion of older
 * formats, choice among candidate files, owner-only permissions, and files that cannot be read or
 * written.
 */
#include "core/settings/INISettingsObject.h"
#include "core/settings/IniStore.h"
#include "core/settings/Setting.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"

#include <QTest>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QMap>
#include <QSettings>

#include <unistd.h>

namespace {

// How many times the settings went to disk while the capture lived.
int savesIn(const LogCapture &log)
{
    // Counts by the text of the debug message, so a new wording of that message makes this return
    // 0 and fails the tests that expect a save.
    return int(log.messages(QtDebugMsg).filter(QStringLiteral("Saving INI settings to")).size());
}

// Keeps what the settings tell the user.
class ReportingServices : public TestServices {
public:
    // Appending rather than overwriting lets a test count the reports as well as read them.
    void reportFailedSave(const QString &message) override { reported.append(message); }
    QStringList reported;
};

// Gives a test its own writable copy, so the fixture in the source tree is never changed.
// QFile::copy takes over the permissions of the source, so a read-only fixture would give a
// read-only copy without the second step. Returns an empty string if either step fails, which the
// caller has to check.
QString copyFixture(const QTemporaryDir &dir, const QString &name)
{
    // Named from the test area's folder, which is where the test data search starts.
    const QString source = QFINDTESTDATA(QStringLiteral("settings/data/ini/") + name);
    const QString target = dir.filePath(name);
    return QFile::copy(source, target) &&
                   QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
               ? target
               : QString();
}

// Reads through QSettings and not through IniStore, so a mistake made alike in the store's reading
// and writing cannot hide itself. A missing key gives an invalid QVariant, which turns into 0 or
// an empty string.
QVariant fileValue(const QString &path, const QString &key)
{
    QSettings file(path, QSettings::IniFormat);
    return file.value(key);
}

// Mode 0600, the mode a settings file must have after a save.
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Makes the result comparable with ownerOnly by plain equality.
QFileDevice::Permissions modeBits(const QString &path)
{
    // Qt adds the flags of the current user; only the owner, group and other bits are in the file.
    return QFile::permissions(path) &
           (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

} // namespace

// The tests that use files each make their own temporary directory, so they share nothing and can
// run alone or in any order. A slot whose name ends in _data fills the table for the slot of the
// same name without it, which Qt Test then runs once per row.
class INISettingsObjectTest : public QObject {
    Q_OBJECT

private slots:
    void missingFileStartsEmptyAndIsCreatedOwnerOnly()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString path = dir.filePath(QStringLiteral("instance.cfg"));
        LogCapture log;
        INISettingsObject settings(path);
        // Registering only supplies the default: 4096 is readable right away, but no file may
        // appear until a value is set.
        settings.registerSettingKey(QStringLiteral("MaxMemAlloc"), 4096);
        QVERIFY(log.messages(QtCriticalMsg).isEmpty());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(settings.value(QStringLiteral("MaxMemAlloc")).toInt(), 4096);

        QVERIFY(settings.setValue(QStringLiteral("MaxMemAlloc"), 2048));
        // Opened only after the save, since QSettings reads the file when it is constructed.
        QSettings file(path, QSettings::IniFormat);
        // Exactly two keys: the one that was set, and the version, which the save adds by itself.
        // Without the version a later load could not tell this file from an older format.
        QCOMPARE(file.allKeys(),
                 (QStringList{QStringLiteral("ConfigVersion"), QStringLiteral("MaxMemAlloc")}));
        QCOMPARE(file.value(QStringLiteral("ConfigVersion")).toString(), QStringLiteral("1.3"));
        QCOMPARE(file.value(QStringLiteral("MaxMemAlloc")).toInt(), 2048);
        QCOMPARE(modeBits(path), ownerOnly);
    }

    void savingNarrowsAnExistingFileToItsOwner()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("VeltraneClient.cfg"));
        QVERIFY(TestFiles::write(path, "[General]\nConfigVersion=1.3\nProxyUser=me\n"));
        // Starts at mode 0644, so the test fails if a save simply keeps the permissions it finds.
        QVERIFY(QFile::setPermissions(path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        INISettingsObject settings(path);
        settings.registerSettingKey(QStringLiteral("ProxyPass"), QString());
        settings.setValue(QStringLiteral("ProxyPass"), QStringLiteral("hunter2"));
        QCOMPARE(modeBits(path), ownerOnly);
        // ProxyUser was never registered with this object. A save must carry over keys it does not
        // know, or settings would be lost whenever only some of them are registered.
        QCOMPARE(fileValue(path, QStringLiteral("ProxyUser")).toString(), QStringLiteral("me"));
    }

    // Each row names a fixture, one key in it and the value expected after conversion. Several
    // rows load the same file, so that a failure names the one rule that broke.
    void olderVersionsConvert_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value"); // invalid: the key is absent

        const QString v12 = QStringLiteral("version-1.2.cfg");
        // From 1.2 on down, the values listed here change their encoding, while a plain value such
        // as JavaPath must come through as it was.
        QTest::newRow("1.2 column layout to Base64") << v12 << "UI/Mods_Page/Columns" << QVariant("AAH8b2wA");
        QTest::newRow("1.2 window geometry to text")
            << v12 << "MainWindowGeometry" << QVariant("AdnQywADAAAAAAA=");
        QTest::newRow("1.2 linked instances to JSON")
            << v12 << "linkedInstances" << QVariant("[\"alpha\",\"beta\"]");
        QTest::newRow("1.2 environment to JSON")
            << v12 << "Env" << QVariant("{\"JAVA_TOOL_OPTIONS\":\"-Xss2M\"}");
        QTest::newRow("1.2 other key unchanged") << v12 << "JavaPath" << QVariant("/usr/bin/java");
        QTest::newRow("1.2 version") << v12 << "ConfigVersion" << QVariant("1.3");

        const QString v11 = QStringLiteral("version-1.1.cfg");
        // The quotes go only if the text between them holds a separator: "a;b" becomes a;b, while
        // "ab" in the next row keeps its quotes.
        QTest::newRow("1.1 quotes around a separator dropped") << v11 << "Separated" << QVariant("a;b");
        QTest::newRow("1.1 quotes without a separator kept") << v11 << "Unseparated" << QVariant("\"ab\"");
        QTest::newRow("1.1 column layout to Base64") << v11 << "UI/Mods_Page/Columns" << QVariant("AQI=");
        QTest::newRow("1.1 version") << v11 << "ConfigVersion" << QVariant("1.3");

        const QString legacy = QStringLiteral("legacy.cfg");
        QTest::newRow("legacy comment after the value") << legacy << "name" << QVariant("Old instance");
        // A commented line with an equals sign must not turn into a key, neither with its hash
        // sign nor, in the next row, without it.
        QTest::newRow("legacy comment line holding equals") << legacy << "#IntendedVersion" << QVariant();
        QTest::newRow("legacy comment line key") << legacy << "IntendedVersion" << QVariant();
        QTest::newRow("legacy escapes") << legacy << "title" << QVariant("Issue #12 = done");
        QTest::newRow("legacy line feed and tab") << legacy << "notes" << QVariant("first\nsecond\ttabbed");
        QTest::newRow("legacy later line wins") << legacy << "MaxMemAlloc" << QVariant("2048");
        QTest::newRow("legacy quotes around a separator") << legacy << "JvmArgs" << QVariant("-Da=b;c");
        QTest::newRow("legacy quotes without a separator") << legacy << "Quoted" << QVariant("\"plain\"");
        QTest::newRow("legacy linked instances") << legacy << "linkedInstances" << QVariant("[\"alpha\"]");
        QTest::newRow("legacy version") << legacy << "ConfigVersion" << QVariant("1.3");

        const QString current = QStringLiteral("current.cfg");
        // The counterpart of the 1.1 row: in a file of the current version the quotes belong to
        // the value. Converting regardless of the version would strip them.
        QTest::newRow("current quotes kept") << current << "Separated" << QVariant("\"a;b\"");
        QTest::newRow("current column layout kept")
            << current << "UI/Mods_Page/Columns" << QVariant("AAH8b2wA");
        QTest::newRow("current linked instances kept")
            << current << "linkedInstances" << QVariant("[\"alpha\"]");
        QTest::newRow("current version") << current << "ConfigVersion" << QVariant("1.3");
    }

    // Takes each row through two loads with a save between them. The first load must convert, and
    // the second must find the current version and give the same value, so no conversion is
    // applied twice.
    void olderVersionsConvert()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QTemporaryDir dir;
        const QString path = copyFixture(dir, fixture);
        QVERIFY(!path.isEmpty());
        // Kept to show that load() converts in memory only and leaves the file as it was.
        const QByteArray before = TestFiles::read(path);

        IniStore store;
        QVERIFY(store.load(path));
        // An invalid expected value stands for absence, so this one comparison covers both kinds
        // of row; the value itself is compared only where there is one.
        QCOMPARE(store.contains(key), value.isValid());
        if (value.isValid())
            QCOMPARE(store.value(key).toString(), value.toString());
        QCOMPARE(TestFiles::read(path), before);

        // The next save writes the converted form.
        QVERIFY(store.save(path));
        IniStore reread;
        QVERIFY(reread.load(path));
        QCOMPARE(reread.value(QStringLiteral("ConfigVersion")).toString(), QStringLiteral("1.3"));
        if (value.isValid())
            QCOMPARE(reread.value(key).toString(), value.toString());
    }

    // Feeds single lines straight to the parser, without files. The C++ literals double each
    // backslash: the row "escaped backslash" holds two in the content and expects one in the
    // value.
    void legacyLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("value"); // of key k; "-" when absent

        QTest::newRow("spaces and a note") << QByteArray("k = v #note") << QStringLiteral("v");
        QTest::newRow("comment line with equals") << QByteArray("#k=v") << QStringLiteral("-");
        QTest::newRow("escaped hash") << QByteArray("k=a\\#b") << QStringLiteral("a#b");
        QTest::newRow("escaped line feed") << QByteArray("k=a\\nb") << QStringLiteral("a\nb");
        QTest::newRow("escaped backslash") << QByteArray("k=a\\\\b") << QStringLiteral("a\\b");
        QTest::newRow("backslash at the end dropped") << QByteArray("k=ab\\") << QStringLiteral("ab");
        QTest::newRow("no equals sign") << QByteArray("k v") << QStringLiteral("-");
        QTest::newRow("later line wins") << QByteArray("k=1\nk=2") << QStringLiteral("2");
        QTest::newRow("value holding equals") << QByteArray("k=a=b") << QStringLiteral("a=b");
        QTest::newRow("carriage returns trimmed") << QByteArray("k=v\r\n") << QStringLiteral("v");
        QTest::newRow("quoted list unquoted") << QByteArray("k=\"a,b\"") << QStringLiteral("a,b");
    }

    void legacyLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, value);
        const QMap<QString, QString> parsed = IniStore::parseLegacy(content);
        // The fallback "-" tells a missing key from an empty value, so no row may use "-" as a
        // real value.
        QCOMPARE(parsed.value(QStringLiteral("k"), QStringLiteral("-")), value);
    }

    // Bytes without a section header or version load as plain key=value lines, and the dots stay
    // part of the key.
    void propertiesFromBytes()
    {
        IniStore store;
        QVERIFY(store.loadFromBytes("forge.major.number=14\nforge.minor.number=23\n"));
        QCOMPARE(store.value(QStringLiteral("forge.major.number")).toString(), QStringLiteral("14"));
        // The fallback is for missing keys only. A key stored with an invalid value counts as
        // present, so below valueOr returns that invalid value and not 5.
        QCOMPARE(store.valueOr(QStringLiteral("forge.build.number"), 0).toInt(), 0);
        store.insert(QStringLiteral("empty"), QVariant());
        QVERIFY(!store.valueOr(QStringLiteral("empty"), 5).isValid());
    }

    void synonymIsReadAndReplacedAtTheFirstChange()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("instance.cfg"));
        QVERIFY(TestFiles::write(path, "[General]\nConfigVersion=1.3\nOldName=7\n"));
        INISettingsObject settings(path);
        // One setting under two names: the first is the one it is written under, the second is
        // only looked up in the file.
        settings.registerSettingKeys({QStringLiteral("NewName"), QStringLiteral("OldName")}, 1);
        QCOMPARE(settings.value(QStringLiteral("NewName")).toInt(), 7);
        // The old name is no setting of its own, so code still asking for it finds nothing.
        QVERIFY(!settings.findSetting(QStringLiteral("OldName")));

        settings.setValue(QStringLiteral("NewName"), 9);
        QSettings file(path, QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("NewName")).toInt(), 9);
        QVERIFY(!file.contains(QStringLiteral("OldName")));

        // The default 1 must come back here. If the change to 9 had left OldName in the store, the
        // reset would bring its 7 to light again.
        settings.resetValue(QStringLiteral("NewName"));
        QCOMPARE(settings.value(QStringLiteral("NewName")).toInt(), 1);
    }

    // The line format takes keys Qt's format spells otherwise; the saved file holds what was
    // set, whatever other spelling of the key the old file had.
    void legacyKeyOfAnotherSpellingNeverHidesTheKey_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("before");
        // QSettings drops leading and trailing slashes, merges doubled ones and reads a backslash
        // as a slash, so "name/" and "name" are one key to it. The exact spelling has to win
        // wherever it stands in the file; the last row shows that another spelling counts when it
        // is alone.
        QTest::newRow("trailing slash") << QByteArray("name=Old\nname/=Evil\n") << "Old";
        QTest::newRow("leading slash") << QByteArray("/name=Evil\nname=Old\n") << "Old";
        QTest::newRow("doubled and backslash") << QByteArray("name=Old\n\\\\name//=Evil\n") << "Old";
        QTest::newRow("other spelling alone") << QByteArray("name/=Old\n") << "Old";
    }

    void legacyKeyOfAnotherSpellingNeverHidesTheKey()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, before);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("instance.cfg"));
        QVERIFY(TestFiles::write(path, content));
        INISettingsObject settings(path);
        settings.registerSettingKey(QStringLiteral("name"), QString());
        QCOMPARE(settings.value(QStringLiteral("name")).toString(), before);
        settings.setValue(QStringLiteral("name"), QStringLiteral("New"));
        QCOMPARE(fileValue(path, QStringLiteral("name")).toString(), QStringLiteral("New"));
        // A second object reads the saved file from scratch, which would bring up the old value if
        // the other spelling had been saved along with the new one.
        INISettingsObject reread(path);
        reread.registerSettingKey(QStringLiteral("name"), QString());
        QCOMPARE(reread.value(QStringLiteral("name")).toString(), QStringLiteral("New"));
    }

    // Suspending is a switch, not a count: after two calls of suspendSave() a single resumeSave()
    // already writes. Nested users therefore cannot rely on the outer suspension to last.
    void suspendedSavesBecomeOne()
    {
        QTemporaryDir dir;
        INISettingsObject settings(dir.filePath(QStringLiteral("instance.cfg")));
        settings.registerSettingKey(QStringLiteral("A"), 0);
        settings.registerSettingKey(QStringLiteral("B"), 0);
        LogCapture log;
        settings.suspendSave();
        settings.suspendSave();
        settings.setValue(QStringLiteral("A"), 1);
        settings.setValue(QStringLiteral("B"), 2);
        QCOMPARE(savesIn(log), 0);
        settings.resumeSave();
        QCOMPARE(savesIn(log), 1);
        // Nothing is waiting any more, so a surplus resume must not write again.
        settings.resumeSave();
        QCOMPARE(savesIn(log), 1);
        QCOMPARE(fileValue(settings.storagePath(), QStringLiteral("B")).toInt(), 2);

        // Without a change in between, a pair of suspend and resume leaves the disk alone.
        settings.suspendSave();
        settings.resumeSave();
        QCOMPARE(savesIn(log), 1);
    }

    void reloadPicksUpOutsideEditsAndWritesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("instance.cfg"));
        QVERIFY(TestFiles::write(path, "[General]\nConfigVersion=1.3\nA=1\nB=1\n"));
        INISettingsObject settings(path);
        for (const char *id : {"A", "B", "C"})
            settings.registerSettingKey(QString::fromLatin1(id), 0);

        // The edit changes A, removes B and adds C, which so far had only its default 0.
        const QByteArray edited("[General]\nConfigVersion=1.3\nA=22\nC=33\n");
        QVERIFY(TestFiles::write(path, edited));
        LogCapture log;
        QVERIFY(settings.reload());
        QCOMPARE(settings.value(QStringLiteral("A")).toInt(), 22);
        // B is gone from the file but keeps its 1: a reload takes over the values it finds and
        // does not drop those it misses.
        QCOMPARE(settings.value(QStringLiteral("B")).toInt(), 1);
        QCOMPARE(settings.value(QStringLiteral("C")).toInt(), 33);
        QCOMPARE(savesIn(log), 0);
        // Byte for byte the outside edit, so the B still held in memory was not written back
        // either.
        QCOMPARE(TestFiles::read(path), edited);
    }

    // Changing the path neither writes nor moves a file; it only decides where the next save goes.
    // The old path stays without a file because nothing was saved before the change.
    void storagePathMovesTheNextSave()
    {
        QTemporaryDir dir;
        INISettingsObject settings(dir.filePath(QStringLiteral("old.cfg")));
        settings.registerSettingKey(QStringLiteral("A"), 0);
        settings.setStoragePath(dir.filePath(QStringLiteral("new.cfg")));
        QCOMPARE(settings.storagePath(), dir.filePath(QStringLiteral("new.cfg")));
        settings.setValue(QStringLiteral("A"), 5);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("old.cfg"))));
        QCOMPARE(fileValue(dir.filePath(QStringLiteral("new.cfg")), QStringLiteral("A")).toInt(), 5);
    }

    void candidateIsCopiedWhenTheFileIsMissing()
    {
        QTemporaryDir dir;
        const QString main = dir.filePath(QStringLiteral("VeltraneClient.cfg"));
        const QString first = dir.filePath(QStringLiteral("first.cfg"));
        const QString second = dir.filePath(QStringLiteral("second.cfg"));
        QVERIFY(TestFiles::write(second, "[General]\nConfigVersion=1.3\nLanguage=de\n"));
        QVERIFY(QFile::setPermissions(second, ownerOnly | QFileDevice::ReadOther));
        LogCapture log;
        // The first path is the settings file itself, the others are candidates in order.
        // first.cfg does not exist, so the search has to go on to second.cfg.
        INISettingsObject settings(QStringList{main, first, second});
        settings.registerSettingKey(QStringLiteral("Language"), QStringLiteral("en"));
        QCOMPARE(settings.value(QStringLiteral("Language")).toString(), QStringLiteral("de"));
        // The copy is made on construction and is exact, before a value is changed or saved.
        QCOMPARE(TestFiles::read(main), TestFiles::read(second));
        // The candidate was readable by others; its permissions must not come along with its
        // content.
        QCOMPARE(modeBits(main), ownerOnly);
        QCOMPARE(log.messages(QtDebugMsg).filter(QStringLiteral("Copied settings from")).size(), 1);
    }

    // With both files present the main one wins, "fr" over "de", and no copy is made that would
    // overwrite it.
    void candidateIsIgnoredWhenTheFileExists()
    {
        QTemporaryDir dir;
        const QString main = dir.filePath(QStringLiteral("VeltraneClient.cfg"));
        const QString old = dir.filePath(QStringLiteral("old.cfg"));
        QVERIFY(TestFiles::write(main, "[General]\nConfigVersion=1.3\nLanguage=fr\n"));
        QVERIFY(TestFiles::write(old, "[General]\nConfigVersion=1.3\nLanguage=de\n"));
        LogCapture log;
        INISettingsObject settings(QStringList{main, old});
        settings.registerSettingKey(QStringLiteral("Language"), QStringLiteral("en"));
        QCOMPARE(settings.value(QStringLiteral("Language")).toString(), QStringLiteral("fr"));
        QVERIFY(log.messages(QtDebugMsg).filter(QStringLiteral("Copied settings from")).isEmpty());
    }

    void unreadableFileIsSetAsideBeforeTheFirstSave()
    {
        QTemporaryDir dir;
        const QString path = copyFixture(dir, QStringLiteral("malformed-section-header.cfg"));
        QVERIFY(!path.isEmpty());
        const QByteArray original = TestFiles::read(path);
        LogCapture log;
        INISettingsObject settings(path);
        settings.registerSettingKey(QStringLiteral("MaxMemAlloc"), 4096);
        // The error is logged once, on loading, and the settings then go on with their defaults.
        QCOMPARE(log.messages(QtCriticalMsg)
                     .filter(QStringLiteral("A format error occurred while loading INI file"))
                     .size(),
                 1);
        QCOMPARE(settings.value(QStringLiteral("MaxMemAlloc")).toInt(), 4096);
        QCOMPARE(TestFiles::read(path), original);

        // Only this first change touches the disk: the broken file moves aside whole, then a new
        // one is written in its place. The warning has to name the new place so that the user can
        // find the old content.
        settings.setValue(QStringLiteral("MaxMemAlloc"), 1024);
        const QString aside = path + QStringLiteral(".unreadable");
        QCOMPARE(TestFiles::read(aside), original);
        const QStringList warnings = log.messages(QtWarningMsg).filter(aside);
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(fileValue(path, QStringLiteral("MaxMemAlloc")).toInt(), 1024);
        QCOMPARE(modeBits(path), ownerOnly);

        // Set aside once; later saves go to the new file only.
        settings.setValue(QStringLiteral("MaxMemAlloc"), 512);
        QCOMPARE(TestFiles::read(aside), original);
        QVERIFY(!QFile::exists(aside + QStringLiteral(".1")));
    }

    void fileBrokenBeforeReloadIsSetAsideToo()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("instance.cfg"));
        QVERIFY(TestFiles::write(path, "[General]\nConfigVersion=1.3\nA=1\n"));
        // The name for the set-aside file is already taken, so the broken file must go to
        // ".unreadable.1" and the earlier one must survive.
        QVERIFY(TestFiles::write(path + QStringLiteral(".unreadable"), "an earlier one"));
        INISettingsObject settings(path);
        settings.registerSettingKey(QStringLiteral("A"), 0);

        // The section header lacks its closing bracket, which makes the whole file a format error.
        const QByteArray broken("[General\nA=2\n");
        QVERIFY(TestFiles::write(path, broken));
        LogCapture log;
        QVERIFY(!settings.reload());
        // A failed reload keeps the values from the last good load: neither the 2 from the broken
        // file nor the default 0.
        QCOMPARE(settings.value(QStringLiteral("A")).toInt(), 1);
        settings.setValue(QStringLiteral("A"), 3);
        QCOMPARE(TestFiles::read(path + QStringLiteral(".unreadable")), QByteArray("an earlier one"));
        QCOMPARE(TestFiles::read(path + QStringLiteral(".unreadable.1")), broken);
        QCOMPARE(fileValue(path, QStringLiteral("A")).toInt(), 3);
    }

    void fileWithoutReadAccessIsSetAside()
    {
        // Permission bits do not stop root from reading, so the load would succeed and the test
        // would fail for no reason.
        if (geteuid() == 0)
            QSKIP("root reads every file");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("instance.cfg"));
        QVERIFY(TestFiles::write(path, "[General]\nConfigVersion=1.3\nA=1\n"));
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        LogCapture log;
        INISettingsObject settings(path);
        settings.registerSettingKey(QStringLiteral("A"), 0);
        QCOMPARE(log.messages(QtCriticalMsg)
                     .filter(QStringLiteral("An access error occurred while loading"))
                     .size(),
                 1);
        settings.setValue(QStringLiteral("A"), 2);
        // The file set aside kept its write-only mode, so the test has to give itself read access
        // before comparing the content.
        QVERIFY(QFile::setPermissions(path + QStringLiteral(".unreadable"), ownerOnly));
        QCOMPARE(TestFiles::read(path + QStringLiteral(".unreadable")),
                 QByteArray("[General]\nConfigVersion=1.3\nA=1\n"));
        QCOMPARE(fileValue(path, QStringLiteral("A")).toInt(), 2);
    }

    void failedSaveIsReported()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("file")), "x"));
        // The parent in this path is a regular file, so the save cannot create anything there,
        // whoever runs the test.
        const QString path = dir.filePath(QStringLiteral("file/instance.cfg"));
        IniStore store;
        store.insert(QStringLiteral("A"), 1);
        LogCapture log;
        QVERIFY(!store.save(path));
        QCOMPARE(
            log.messages(QtCriticalMsg).filter(QStringLiteral("error occurred while saving INI file")).size(),
            1);
        // The failed save leaves the store's content in place, so it can be saved again.
        QCOMPARE(store.value(QStringLiteral("A")).toInt(), 1);
    }

    // A disk that fills up while the file is written: the save fails and the old file stays whole.
    void cutShortSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("instance.cfg"));
        IniStore store;
        store.insert(QStringLiteral("Notes"), QString(200, QLatin1Char('a')));
        QVERIFY(store.save(path));
        const QByteArray before = TestFiles::read(path);

        // 200 characters fit under the limit of 4096 bytes set below, 8000 do not, so this save
        // breaks off while writing.
        store.insert(QStringLiteral("Notes"), QString(8000, QLatin1Char('b')));
        bool saved = true;
        {
            // The limit holds only inside this block, so that the checks after it run without it.
            LogCapture log;
            FileSizeLimit limit(4096);
            saved = store.save(path);
        }
        QVERIFY(!saved);
        QCOMPARE(TestFiles::read(path), before);
        // The target is the only file left, so the save also removed what it had written so far.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("instance.cfg")});
    }

    // A change that could not be kept is told to the user, naming the file and its disk's room:
    // once while saves keep failing, and again after one worked.
    void failedSaveIsShownToTheUser()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("instance.cfg"));
        // Declared before the settings, so it is in place when they report and is destroyed after
        // them.
        ReportingServices services;
        INISettingsObject settings(path);
        settings.registerSettingKey(QStringLiteral("Notes"), QString());
        settings.setValue(QStringLiteral("Notes"), QString(200, QLatin1Char('a')));
        // The two values differ in length, 8000 and 9000, so the second call is a change of its
        // own and leads to a second failing save.
        const auto failTwice = [&settings](QChar letter) {
            LogCapture log;
            FileSizeLimit limit(4096);
            settings.setValue(QStringLiteral("Notes"), QString(8000, letter));
            settings.setValue(QStringLiteral("Notes"), QString(9000, letter));
        };
        failTwice(QLatin1Char('b'));
        // Two saves failed but only the first was reported, so a full disk does not bring a
        // message for each change.
        QCOMPARE(services.reported.size(), 1);
        // A reference into the list, to be used before the next report is appended, since that may
        // move the elements.
        const QString &message = services.reported.constFirst();
        QVERIFY2(message.startsWith(QStringLiteral("Cannot save %1: ").arg(path)) &&
                     message.contains(QStringLiteral("The disk at ")),
                 qPrintable(message));

        // This short value fits and is saved. The success adds no report but makes the next
        // failure count as new, hence two reports after the second round.
        settings.setValue(QStringLiteral("Notes"), QStringLiteral("kept"));
        QCOMPARE(services.reported.size(), 1);
        failTwice(QLatin1Char('c'));
        QCOMPARE(services.reported.size(), 2);
    }

    // Opening a named pipe in place of the file would wait for a writer: it is not opened, the
    // settings count as unreadable, and the pipe is set aside at the first save.
    void namedPipeIsNotOpened()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("instance.cfg"));
        QVERIFY(TestFiles::makeNamedPipe(path));
        LogCapture log;
        INISettingsObject settings(path);
        settings.registerSettingKey(QStringLiteral("A"), 0);
        QVERIFY(settings.isUnreadable());
        QCOMPARE(log.messages(QtCriticalMsg).filter(path).size(), 1);
        settings.setValue(QStringLiteral("A"), 2);
        // It exists but is no regular file: the pipe itself was moved, not copied, as copying
        // would have meant opening it.
        const QFileInfo aside(path + QStringLiteral(".unreadable"));
        QVERIFY(aside.exists() && !aside.isFile());
        QCOMPARE(fileValue(path, QStringLiteral("A")).toInt(), 2);
    }

    // Suspending, resuming and reloading are not changes, so none of them may set the broken file
    // aside.
    void unreadableFileStaysWhileNothingChanges()
    {
        QTemporaryDir dir;
        const QString path = copyFixture(dir, QStringLiteral("malformed-section-header.cfg"));
        const QByteArray original = TestFiles::read(path);
        LogCapture log;
        {
            // The block ends before the checks so that the destructor is covered too: it must not
            // save either.
            INISettingsObject settings(path);
            settings.registerSettingKey(QStringLiteral("MaxMemAlloc"), 4096);
            settings.suspendSave();
            settings.resumeSave();
            QVERIFY(!settings.reload());
        }
        QCOMPARE(TestFiles::read(path), original);
        // One file in the directory means that no ".unreadable" one was made beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc file is included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(INISettingsObjectTest)
#include "INISettingsObjectTest.moc"
