/*
 * Checks the shortcut list that an instance keeps as JSON text in its settings, and the decision
 * whether the file behind a shortcut is a launcher that may be removed. The text form is tested
 * alone first, then through NullInstance objects on fixture folders, and last isLauncherOf is run
 * against real files created for each case. Table-driven tests come in pairs: a slot ending in
 * _data fills rows, and the slot of the same name runs once per row, fetching the columns by name
 * and type, so both halves must change together.
 */
#include "core/files/links/ShellLink.h"
#include "minecraft/instances/InstanceShortcut.h"
#include "minecraft/instances/NullInstance.h"
#include "platform/ShellLinkWriter.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/instances/InstanceFixture.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Shared by the launcher arguments, the hand-written files and the isLauncherOf call. The "other
// uuid" case uses a different id of the same length, so it can be refused only for its value.
const QString uuid = QStringLiteral("0123456789abcdef0123456789abcdef");

} // namespace

class InstanceShortcutTest : public QObject {
    Q_OBJECT

private slots:
    void listFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty default") << QString() << 0;
        QTest::newRow("not an array") << QStringLiteral("{\"name\":\"a\"}") << 0;
        // 2 is the highest target accepted; the next row's 3 drops the entry instead of being
        // clamped or replaced by a default.
        QTest::newRow("valid") << QStringLiteral("[{\"name\":\"a\",\"filePath\":\"/x\",\"target\":2}]") << 1;
        QTest::newRow("target out of range") << QStringLiteral("[{\"name\":\"a\",\"filePath\":\"/x\",\"target\":3}]") << 0;
        // Types are checked strictly: the text "0" is not taken as the number 0, and in the next
        // row a missing target does not count as 0 either.
        QTest::newRow("target as text") << QStringLiteral("[{\"name\":\"a\",\"filePath\":\"/x\",\"target\":\"0\"}]") << 0;
        QTest::newRow("target missing") << QStringLiteral("[{\"name\":\"a\",\"filePath\":\"/x\"}]") << 0;
        QTest::newRow("path not text") << QStringLiteral("[{\"name\":\"a\",\"filePath\":5,\"target\":0}]") << 0;
        // A bad element is skipped by itself: the bare 7 is ignored and the object after it still
        // counts, giving 1.
        QTest::newRow("one of two valid")
            << QStringLiteral("[7,{\"name\":\"b\",\"filePath\":\"/y\",\"target\":1}]") << 1;
    }

    void listFromText()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(InstanceShortcut::listFromText(text).size(), count);
    }

    void listRoundTrips()
    {
        // The quotes in the second name need escaping in JSON, and the two targets differ, so a
        // lost escape or a fixed target would break the comparison.
        const QList<InstanceShortcut> shortcuts{
            {QStringLiteral("Pack"), QStringLiteral("/home/u/Desktop/Pack.desktop"), ShortcutTarget::Desktop},
            {QStringLiteral("Pack \"2\""), QStringLiteral("/opt/links/Pack.desktop"), ShortcutTarget::Other},
        };
        QCOMPARE(InstanceShortcut::listFromText(InstanceShortcut::listToText(shortcuts)), shortcuts);
        // An empty list is written as an empty array, not as empty text, though reading accepts
        // both.
        QCOMPARE(InstanceShortcut::listToText({}), QStringLiteral("[]"));
    }

    void readShortcutsKeepsThoseWhoseFilesExist()
    {
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("pack"), "name=Pack\n"));
        const QString root = fixture.instanceRoot(QStringLiteral("instances"), QStringLiteral("pack"));
        NullInstance instance(&fixture.global(), fixture.openSettings(root), root);
        QVERIFY(instance.readShortcuts().isEmpty());

        const QString present = fixture.path(QStringLiteral("links/present.desktop"));
        QVERIFY(TestFiles::write(present, "x"));
        const QString gone = fixture.path(QStringLiteral("links/gone.desktop"));
        // The missing file comes first, so reading has to go on past it to find the present one.
        instance.writeShortcuts({{QStringLiteral("gone"), gone, ShortcutTarget::Other},
                                 {QStringLiteral("present"), present, ShortcutTarget::Other}});
        // Has to be set up before the call that logs. Qt Test also fails the test if the expected
        // warning never comes, so this checks the warning as well as hiding it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("have non-existent path.*gone.desktop")));
        const QList<InstanceShortcut> read = instance.readShortcuts();
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().filePath, present);
        // Reading dropped nothing from the setting.
        QCOMPARE(InstanceShortcut::listFromText(instance.settingsObject()->value(QStringLiteral("shortcuts")).toString())
                     .size(),
                 2);
    }

    void linkedInstanceIds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("default") << QStringLiteral("[]") << QStringList{};
        QTest::newRow("two ids") << QStringLiteral("[\"a\",\"b\"]") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // Unlike the shortcut list, one wrong element empties the whole result: ["a",1] gives no
        // ids, not just "a".
        QTest::newRow("one not text") << QStringLiteral("[\"a\",1]") << QStringList{};
        QTest::newRow("not json") << QStringLiteral("a,b") << QStringList{};
    }

    void linkedInstanceIds()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, ids);
        InstanceFixture fixture;
        QVERIFY(fixture.writeInstance(QStringLiteral("instances"), QStringLiteral("pack")));
        const QString root = fixture.instanceRoot(QStringLiteral("instances"), QStringLiteral("pack"));
        NullInstance instance(&fixture.global(), fixture.openSettings(root), root);
        // The raw text goes in through the setting, so linkedInstanceIds() has to cope with
        // malformed content itself.
        instance.settingsObject()->setValue(QStringLiteral("linkedInstances"), text);
        QCOMPARE(instance.linkedInstanceIds(), ids);
    }

    // Only a launcher this program wrote for this very instance, where its target says, may go.
    void isLauncherOf_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("removable");
        // The kind picks the branch in isLauncherOf() that creates the file, and the target is
        // what the shortcut claims about it. The same "launcher" file is accepted as Other but
        // refused as Desktop or Applications, because it lies in neither folder.
        QTest::newRow("our launcher elsewhere") << "launcher" << int(ShortcutTarget::Other) << true;
        QTest::newRow("our launcher on the desktop") << "desktop launcher" << int(ShortcutTarget::Desktop) << true;
        QTest::newRow("desktop target but elsewhere") << "launcher" << int(ShortcutTarget::Desktop) << false;
        QTest::newRow("in the applications folder") << "applications launcher" << int(ShortcutTarget::Applications) << true;
        QTest::newRow("applications target but elsewhere") << "launcher" << int(ShortcutTarget::Applications) << false;
        QTest::newRow("another instance's launcher") << "other uuid" << int(ShortcutTarget::Other) << false;
        QTest::newRow("someone else's launcher") << "foreign" << int(ShortcutTarget::Other) << false;
        QTest::newRow("a folder") << "folder" << int(ShortcutTarget::Other) << false;
        QTest::newRow("a link to our launcher") << "link" << int(ShortcutTarget::Other) << false;
        QTest::newRow("a plain file") << "plain" << int(ShortcutTarget::Other) << false;
        QTest::newRow("a relative path") << "relative" << int(ShortcutTarget::Other) << false;
    }

    void isLauncherOf()
    {
        QFETCH(QString, kind);
        QFETCH(int, target);
        QFETCH(bool, removable);
        InstanceFixture fixture;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        // Points the standard folders into the fixture before any launcher is made, so the desktop
        // and applications cases resolve there and leave the real home of whoever runs the tests
        // alone.
        qputenv("HOME", QFile::encodeName(fixture.path(QStringLiteral("home"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(fixture.path(QStringLiteral("home/.config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(fixture.path(QStringLiteral("home/.local/share"))));
        // QVERIFY and QCOMPARE return from the function on failure, so the environment is put back
        // by a guard instead of by lines at the end.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            qputenv("XDG_CONFIG_HOME", oldConfig);
            qputenv("XDG_DATA_HOME", oldData);
        });

        // The running test binary is the program the launchers start, which makes them count as
        // this program's own.
        const QString program = QCoreApplication::applicationFilePath();
        // Returns the path makeShellLink reports, which is used from here on instead of the
        // requested one; an empty result means that nothing was created.
        const auto launcher = [&](const QString &at, const QStringList &arguments) {
            return FS::makeShellLink(at, program, arguments, QStringLiteral("Pack"), QString());
        };
        // The extra arguments after the id, one with a space in it, check that quoting and further
        // options do not hide the launcher's owner.
        const QStringList ours{QStringLiteral("--launch"), uuid, QStringLiteral("--server"), QStringLiteral("a b")};
        QString path;
        if (kind == QLatin1String("launcher")) {
            path = launcher(fixture.path(QStringLiteral("links/Pack")), ours);
        } else if (kind == QLatin1String("desktop launcher")) {
            // An empty location leaves the choice of place to makeShellLink; the row expects the
            // result to pass as a Desktop shortcut.
            path = launcher(QString(), ours);
        } else if (kind == QLatin1String("applications launcher")) {
            path = launcher(fixture.path(QStringLiteral("home/.local/share/applications/Veltrane Client Instances/Pack")), ours);
        } else if (kind == QLatin1String("other uuid")) {
            path = launcher(fixture.path(QStringLiteral("links/Pack")),
                            {QStringLiteral("--launch"), QStringLiteral("fedcba9876543210fedcba9876543210")});
        } else if (kind == QLatin1String("foreign")) {
            path = fixture.path(QStringLiteral("links/editor.desktop"));
            // Carries the right option and the right id but starts another program, so matching on
            // the arguments alone would wrongly accept it.
            QVERIFY(TestFiles::write(path, "[Desktop Entry]\nType=Application\nExec=editor --launch " + uuid.toUtf8() + " %F\n"));
        } else if (kind == QLatin1String("folder")) {
            path = fixture.path(QStringLiteral("links/folder.desktop"));
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("link")) {
            // The file behind the link would pass on its own, so the refusal comes from the path
            // being a symbolic link.
            const QString real = launcher(fixture.path(QStringLiteral("links/Pack")), ours);
            path = fixture.path(QStringLiteral("links/alias.desktop"));
            QVERIFY(QFile::link(real, path));
        } else if (kind == QLatin1String("plain")) {
            path = fixture.path(QStringLiteral("links/notes.txt"));
            QVERIFY(TestFiles::write(path, "--launch " + uuid.toUtf8()));
        } else {
            // A genuine launcher is created in the fixture, yet the shortcut records only a
            // relative path, which would depend on the working directory.
            path = QStringLiteral("links/Pack.desktop");
            QVERIFY(!launcher(fixture.path(QStringLiteral("links/Pack")), ours).isEmpty());
        }
        // Without this, a launcher that could not be created would let the rows expecting a
        // refusal pass for the wrong reason.
        QVERIFY(!path.isEmpty());

        const InstanceShortcut shortcut{QStringLiteral("Pack"), path, ShortcutTarget(target)};
        QString why;
        QCOMPARE(shortcut.isLauncherOf(uuid, &why), removable);
        // The reason is filled in exactly when the answer is no: a removable launcher leaves it
        // empty, and each refusal has to explain itself.
        QCOMPARE(why.isEmpty(), removable);
    }
};

QTEST_GUILESS_MAIN(InstanceShortcutTest)
#include "InstanceShortcutTest.moc"
