/*
 * Checks that launcher files carry a program and its arguments unchanged to the desktop, and that
 * reading such a file gives back the same list or a refusal. FS::makeShellLink is used for whole
 * launchers, while DesktopEntry and ShellLinkWriter are called directly where quoting, reading or
 * a failed write is the point. Qt Test runs a slot ending in _data first and then the slot of the
 * same name once per row. Files live in a QTemporaryDir of the running case, so cases do not see
 * each other's files. The expected texts follow the Linux desktop entry format.
 */
#include "core/files/links/ShellLink.h"
#include "platform/ShellLinkWriter.h"
#include "platform/linux/DesktopEntry.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/TestFiles.h"

#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The key file's string escapes undone, as a desktop reads an Exec value.
QString unescapeValue(const QString &value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        // Advancing i here consumes both characters, so an escaped backslash followed by the
        // letter n becomes a backslash and an n, not a line break. A character without a special
        // meaning stands for itself, which is how two backslashes give one.
        const QChar next = value[++i];
        text += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next == u'r' ? QChar(u'\r')
              : next == u's' ? QChar(u' ') : next;
    }
    return text;
}

// Returns the value of the first line that begins with the key and an equals sign, whatever group
// it stands in, with its escapes still in place. A missing key gives a null string, which compares
// equal to an empty one, so this cannot tell a missing key from an empty value.
QString keyValue(const QByteArray &file, const QString &key)
{
    for (const QString &line : QString::fromUtf8(file).split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}

// A path of exactly `length` characters below the folder, made of folders and a final name.
QString pathOfLength(const QString &folder, qsizetype length)
{
    // Each folder step adds 100 characters and the loop stops with 2 to 101 left, so the final
    // name has 1 to 100. With a 20-character folder and a length of 259, the missing 239 shrink to
    // 139 and 39, leaving a slash and 38 letters. The names stay well under the 255 bytes that
    // common Linux file systems allow for one, so a refusal concerns the whole path. The folder
    // must be at least two characters shorter than the length.
    QString path = folder;
    while (length - path.size() > 101)
        path += QLatin1Char('/') + QString(99, QLatin1Char('d'));
    return path + QLatin1Char('/') + QString(length - path.size() - 1, QLatin1Char('f'));
}

} // namespace

// Qt Test finds the cases through the meta-object, so a case has to be a private slot; a plain
// private function would compile but not run.
class ShellLinkTest : public QObject {
    Q_OBJECT

private slots:
    // Quotes appear only where an argument needs them: --launch stays bare while a blank, a tab or
    // a quote brings them in. The Exec line in writesALauncher differs, as it quotes each part.
    void joinQuotedArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("joined");
        QTest::newRow("blank is quoted") << QStringList{QStringLiteral("--launch"), QStringLiteral("My Pack")}
                                         << QStringLiteral("--launch \"My Pack\"");
        QTest::newRow("quote is escaped and quoted") << QStringList{QStringLiteral("a\"b")} << QStringLiteral("\"a\\\"b\"");
        QTest::newRow("tab is quoted") << QStringList{QStringLiteral("a\tb")} << QStringLiteral("\"a\tb\"");
        QTest::newRow("empty list") << QStringList{} << QString();
    }

    void joinQuotedArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, joined);
        // The second parameter is the quote put around an argument, the third is what replaces a
        // quote inside it.
        QCOMPARE(FS::joinQuotedArguments(arguments, QStringLiteral("\""), QStringLiteral("\\\"")), joined);
    }

    // These arguments change if anything reads them as more than text: a touch command would leave
    // a file, %f would be expanded, and the empty argument would vanish without its quotes.
    void execLineKeepsEveryArgumentLiteral_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::newRow("command substitution") << QStringLiteral("$(touch pwned)");
        QTest::newRow("backticks") << QStringLiteral("`touch pwned`");
        QTest::newRow("command separator") << QStringLiteral("x; touch pwned");
        QTest::newRow("quotes") << QStringLiteral("it's \"quoted\"");
        QTest::newRow("backslashes") << QStringLiteral("C:\\a\\\\b\\");
        QTest::newRow("field code") << QStringLiteral("%f 100%");
        QTest::newRow("line break") << QStringLiteral("one\ntwo");
        QTest::newRow("leading blank") << QStringLiteral(" x");
        QTest::newRow("empty") << QString();
    }

    // A desktop splits the unescaped Exec value by the same quoting rules as a POSIX shell's
    // double quotes (after "%%" becomes "%"); the shell here stands in for it.
    void execLineKeepsEveryArgumentLiteral()
    {
        QFETCH(QString, argument);
        QTemporaryDir dir;
        const QStringList arguments{QStringLiteral("--launch"), argument};
        const QString value = DesktopEntry::escapeValue(DesktopEntry::execLine(QStringLiteral("/usr/bin/printf"), arguments));
        // A key file value ends at the line break, so a raw one inside an argument would cut the
        // command short.
        QVERIFY(!value.contains(QLatin1Char('\n')));
        // The layers come off in the reverse order of writing: escapeValue was applied last, so
        // its escapes are undone before the doubled percent signs are folded.
        const QString command = unescapeValue(value).replace(QStringLiteral("%%"), QStringLiteral("%"));

        // The set command makes the shell parse the line into positional parameters without
        // running the program, and shift drops the program's name. The printf that follows repeats
        // its format for each remaining argument and ends each with a NUL, a byte no argument can
        // hold, so line breaks and empty arguments stay visible.
        QProcess shell;
        // A substitution that did run would create its file here, where the last check looks for
        // it.
        shell.setWorkingDirectory(dir.path());
        // printf '%s\0' and the arguments: the program's own quoted name is replaced by the format.
        const QString script = QStringLiteral("set -- %1; shift; printf '%s\\0' \"$@\"").arg(command);
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        QVERIFY(shell.waitForFinished());
        QCOMPARE(shell.exitCode(), 0);
        QList<QByteArray> received = shell.readAllStandardOutput().split('\0');
        // The output ends with a NUL, so split leaves an empty piece after the last argument. Just
        // that one goes: the empty argument gives --launch and two empty pieces, of which one must
        // stay.
        received.removeLast();
        QCOMPARE(received, (QList<QByteArray>{"--launch", argument.toUtf8()}));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("pwned"))));
    }

    void writesALauncher()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("bin/program"));
        QVERIFY(TestFiles::write(target, "#!/bin/sh\n"));
        // Nothing here creates the links folder or the icon, so the call is expected to make the
        // folder and to accept an icon path without a file behind it.
        const QString written = FS::makeShellLink(dir.filePath(QStringLiteral("links/My Pack")), target,
                                                  {QStringLiteral("--launch"), QStringLiteral("My Pack")},
                                                  QStringLiteral("My Pack"), dir.filePath(QStringLiteral("icon.png")));
        QCOMPARE(written, dir.filePath(QStringLiteral("links/My Pack")) + ShellLinkWriter::fileSuffix());
        const QByteArray file = TestFiles::read(written);
        // The raw value is compared without undoing escapes, which works as long as the temporary
        // path holds no character that needs one.
        QCOMPARE(keyValue(file, QStringLiteral("Exec")),
                 QStringLiteral("\"%1\" \"--launch\" \"My Pack\"").arg(target));
        QCOMPARE(keyValue(file, QStringLiteral("Path")), dir.filePath(QStringLiteral("bin")));
        QCOMPARE(keyValue(file, QStringLiteral("Icon")), dir.filePath(QStringLiteral("icon.png")));
        QCOMPARE(keyValue(file, QStringLiteral("Name")), QStringLiteral("My Pack"));
        QVERIFY(QFileInfo(written).permissions() & QFile::ExeOwner);
    }

    // An empty icon leaves the key out altogether instead of writing it with an empty value.
    void withoutIconTheLauncherHasNone()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("program")), "x"));
        const QString written = FS::makeShellLink(dir.filePath(QStringLiteral("link")), dir.filePath(QStringLiteral("program")),
                                                  {}, QStringLiteral("link"), QString());
        QVERIFY(!written.isEmpty());
        QVERIFY(!TestFiles::read(written).contains("Icon="));
    }

    void emptyDestinationMeansTheDesktop()
    {
        QTemporaryDir dir;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        // Qt works out the desktop folder from HOME and the user-dirs file in the config folder.
        // Both point into the temporary folder, or the launcher would land on the real desktop of
        // whoever runs the test.
        qputenv("HOME", QFile::encodeName(dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("program")), "x"));
        // Without a destination the file name comes from the display name, with the slash and the
        // colon each turned into a dash.
        const QString written = FS::makeShellLink(QString(), dir.filePath(QStringLiteral("program")), {},
                                                  QStringLiteral("A/B:C"), QString());
        // This has to be asked while the variables still point to the temporary folder. They are
        // put back before the checks below because a failing check returns from the slot at once.
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
        QVERIFY(desktop.startsWith(dir.path()));
        QCOMPARE(written, desktop + QStringLiteral("/A-B-C") + ShellLinkWriter::fileSuffix());
        QVERIFY(QFileInfo::exists(written));
    }

    void refusesWhatDoesNotFit_data()
    {
        QTest::addColumn<int>("targetLength");
        QTest::addColumn<int>("destinationLength"); // without the suffix
        QTest::addColumn<int>("iconLength");
        QTest::addColumn<int>("argumentLength");
        QTest::addColumn<bool>("written");
        const int suffix = int(ShellLinkWriter::fileSuffix().size());
        // A length of 259 passes and 260 is refused, tried for one value at a time in the rows
        // below. The destination is given without its suffix: for .desktop, with 8 characters, 251
        // plus 8 makes 259.
        QTest::newRow("everything at the limit") << 259 << 259 - suffix << 259 << 259 << true;
        QTest::newRow("target too long") << 260 << 100 << 0 << 0 << false;
        QTest::newRow("destination too long") << 100 << 260 - suffix << 0 << 0 << false;
        QTest::newRow("icon too long") << 100 << 100 << 260 << 0 << false;
        QTest::newRow("arguments too long") << 100 << 100 << 0 << 260 << false;
    }

    void refusesWhatDoesNotFit()
    {
        QFETCH(int, targetLength);
        QFETCH(int, destinationLength);
        QFETCH(int, iconLength);
        QFETCH(int, argumentLength);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString target = pathOfLength(dir.filePath(QStringLiteral("t")), targetLength);
        QVERIFY(TestFiles::write(target, "x"));
        // Target and destination start from different folders, so equal lengths do not lead both
        // into the same one.
        const QString destination = pathOfLength(dir.filePath(QStringLiteral("d")), destinationLength);
        // Zero means none. The icon is a run of letters and not an existing file, so its length is
        // what decides.
        const QString icon = iconLength ? QString(iconLength, QLatin1Char('i')) : QString();
        const QStringList arguments = argumentLength ? QStringList{QString(argumentLength, QLatin1Char('a'))} : QStringList{};
        const QString result = FS::makeShellLink(destination, target, arguments, QStringLiteral("name"), icon);
        QCOMPARE(!result.isEmpty(), written);
        // A refusal must leave no file behind, so the disk is held to the same flag as the
        // returned path.
        QCOMPARE(QFileInfo::exists(destination + ShellLinkWriter::fileSuffix()), written);
    }

    // What write() puts into a launcher comes back argument by argument, however odd.
    void readCommandReturnsWhatWasWritten()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("bin/my program"));
        QVERIFY(TestFiles::write(target, "#!/bin/sh\n"));
        // On the way out and back these pass through the quotes of the Exec line, the doubled
        // percent signs and the key file's escapes. The last argument is empty and survives only
        // as a pair of quotes.
        const QStringList arguments{QStringLiteral("--launch"), QStringLiteral("$(x) `y` \"q\" 100% \\"),
                                    QStringLiteral(" lead"), QStringLiteral("line\nbreak"), QString()};
        const QString written =
            FS::makeShellLink(dir.filePath(QStringLiteral("Pack")), target, arguments, QStringLiteral("Pack"), QString());
        QVERIFY(!written.isEmpty());
        QCOMPARE(ShellLinkWriter::readCommand(written), QStringList{target} + arguments);
    }

    // The rows break rules that the writer keeps: it quotes every part, doubles a literal percent
    // sign and puts Exec into the [Desktop Entry] group. A single percent sign therefore marks a
    // field code, inside quotes too.
    void readCommandRefusesWhatItDidNotWrite_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("unquoted program") << QByteArray("[Desktop Entry]\nExec=editor --launch x\n");
        QTest::newRow("field code") << QByteArray("[Desktop Entry]\nExec=\"editor\" %F\n");
        QTest::newRow("bare percent in quotes") << QByteArray("[Desktop Entry]\nExec=\"editor\" \"%F\"\n");
        QTest::newRow("unclosed quote") << QByteArray("[Desktop Entry]\nExec=\"editor\" \"x\n");
        QTest::newRow("other group") << QByteArray("[Desktop Action new]\nExec=\"editor\"\n");
        QTest::newRow("no exec") << QByteArray("[Desktop Entry]\nName=x\n");
        QTest::newRow("not a launcher") << QByteArray("just some text");
    }

    void readCommandRefusesWhatItDidNotWrite()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        // The proper suffix is used so that the refusal has to come from the content.
        const QString path = dir.filePath(QStringLiteral("x") + ShellLinkWriter::fileSuffix());
        QVERIFY(TestFiles::write(path, content));
        QVERIFY(!ShellLinkWriter::readCommand(path));
    }

    void readCommandRefusesFoldersAndLinks()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("program")), "x"));
        const QString written = FS::makeShellLink(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("program")),
                                                  {QStringLiteral("--launch")}, QStringLiteral("real"), QString());
        // Reading the real launcher must succeed first. Each refusal below then comes down to one
        // difference: a symbolic link, a folder under a launcher's name, or the same bytes under
        // another suffix.
        QVERIFY(ShellLinkWriter::readCommand(written));
        const QString link = dir.filePath(QStringLiteral("link") + ShellLinkWriter::fileSuffix());
        QVERIFY(QFile::link(written, link));
        QVERIFY(!ShellLinkWriter::readCommand(link));
        const QString folder = dir.filePath(QStringLiteral("folder") + ShellLinkWriter::fileSuffix());
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(!ShellLinkWriter::readCommand(folder));
        const QString otherSuffix = dir.filePath(QStringLiteral("copy.txt"));
        QVERIFY(QFile::copy(written, otherSuffix));
        QVERIFY(!ShellLinkWriter::readCommand(otherSuffix));
    }

    // The long name is meant to outgrow the write buffer, so that writing itself fails, while the
    // short one can wait in the buffer until the last flush. Both must report the failure.
    void failedWriteKeepsTheOldLauncher_data()
    {
        QTest::addColumn<int>("nameLength");
        QTest::newRow("fails while writing") << 64 * 1024;
        QTest::newRow("fails at the last flush") << 8;
    }

    // A full disk: the write fails with the reason and the old launcher stays whole.
    void failedWriteKeepsTheOldLauncher()
    {
        QFETCH(int, nameLength);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("link") + ShellLinkWriter::fileSuffix());
        QVERIFY(TestFiles::write(path, "old"));
        ShellLinkWriter::Shortcut shortcut;
        shortcut.path = path;
        shortcut.name = QString(nameLength, QLatin1Char('n'));
        shortcut.target = dir.filePath(QStringLiteral("program"));
        QString error;
        {
            // The block ends the life of the limit before the checks run. The group header with
            // its line feed already takes 16 bytes, so even the short name goes past it.
            FileSizeLimit limit(16);
            error = ShellLinkWriter::write(shortcut);
        }
        QVERIFY2(error.startsWith(QStringLiteral("Cannot write %1: ").arg(path)), qPrintable(error));
        QCOMPARE(TestFiles::read(path), QByteArray("old"));
        // Hidden files are listed too, so a leftover temporary file would show up even under a
        // name with a leading dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("link.desktop")});
    }

    void refusesAMissingTarget()
    {
        QTemporaryDir dir;
        QVERIFY(FS::makeShellLink(dir.filePath(QStringLiteral("link")), dir.filePath(QStringLiteral("missing")), {},
                                  QStringLiteral("link"), QString())
                    .isEmpty());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("link")) + ShellLinkWriter::fileSuffix()));
    }
};

// The cases need no window, so this main function runs them without a display. The moc output is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(ShellLinkTest)
#include "ShellLinkTest.moc"
