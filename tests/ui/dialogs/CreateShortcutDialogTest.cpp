/*
 * Opens the shortcut dialog on a temporary instance, sets its widgets by object name, calls
 * writeShortcut() and checks what comes out: the launcher file, the instance's shortcut records,
 * the shared icon and the message boxes. init() builds a new home folder, instance, world list,
 * icon list and account list before each data row, and cleanup() takes them down in reverse
 * dependency. Worlds, accounts, traits and icon keys are set before openDialog(). Launchers are
 * found through the recorded path and parsed back by desktopCommand(), so a test compares the
 * arguments a desktop would pass, not the text of the file.
 */
#include "ui/dialogs/instance/CreateShortcutDialog.h"

#include "minecraft/auth/AccountList.h"
#include "minecraft/world/WorldList.h"
#include "tests/common/TestFiles.h"
#include "tests/minecraft/world/WorldFixtures.h"
#include "tests/ui/MainWindowFakes.h"
#include "ui/dialogs/instance/InstanceShortcutWriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Goes into instance.cfg in init() and comes back as the argument after "--launch", which ties a
// launcher to its instance.
const QString uuid = QStringLiteral("0123456789abcdef0123456789abcdef");

// The Exec key of a launcher, split into the program and its arguments the way a desktop does
// it under the freedesktop rules: the string value's escapes first, then blanks separate
// arguments outside double quotes, inside which a backslash escapes '"', '`', '$' and '\'; then
// "%%" is a percent sign and any other field code is marked, as a desktop would expand it.
std::optional<QStringList> desktopCommand(const QString &path)
{
    // A file that cannot be opened gives no command, so a record that points at a missing launcher
    // fails the caller's QVERIFY(command).
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString value;
    bool found = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Exec="))) {
            // A line break written raw into a value could begin a line of its own with "Exec=".
            // Taking the first or last such line would hide that, so two of them count as no
            // command.
            if (found)
                return std::nullopt; // a second Exec line was smuggled in
            // Drops the five characters of "Exec=" and keeps the rest untouched, blanks included.
            value = line.mid(5);
            found = true;
        }
    }
    if (!found)
        return std::nullopt;
    // The two layers of escapes must be undone in this order. A single backslash inside a quoted
    // argument stands in the file as four: this pass turns four into two, and the quote pass below
    // turns two into one. Likewise a dollar sign written as two backslashes and "$" becomes
    // backslash and "$" here, then "$" alone.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept as it is.
        if (value.at(i) != u'\\' || i + 1 == value.size()) {
            unescaped += value.at(i);
            continue;
        }
        const QChar next = value.at(++i);
        // An escape outside the five known ones becomes "?", so a wrongly written launcher shows
        // up as a difference in the compared arguments.
        unescaped += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t')
                   : next == u'r' ? QChar(u'\r') : next == u'\\' ? QChar(u'\\') : QChar(u'?');
    }
    QStringList arguments;
    QString current;
    bool inQuotes = false;
    // Tells an empty argument from none: a pair of quotes with nothing between sets it and yields
    // "", while two blanks in a row leave it false and add nothing.
    bool started = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped.at(i);
        if (inQuotes) {
            // A closing quote does not end the argument; a blank or the end of the line does. So
            // a"b c"d is the one argument "ab cd".
            if (c == u'"') {
                inQuotes = false;
            } else if (c == u'\\' && i + 1 < unescaped.size() && QStringLiteral("\"`$\\").contains(unescaped.at(i + 1))) {
                // The increment skips the escaped character, so an escaped quote is taken as text
                // and does not close the argument.
                current += unescaped.at(++i);
            } else {
                current += c;
            }
        } else if (c == u' ') {
            // Reached only outside quotes, so blanks in a quoted world name stay part of the
            // argument.
            if (started)
                arguments.append(current);
            current.clear();
            started = false;
        } else if (c == u'"') {
            inQuotes = true;
            started = true;
        } else {
            current += c;
            started = true;
        }
    }
    // A quote left open means the line was cut or wrongly escaped, and there is no command to
    // compare.
    if (inQuotes)
        return std::nullopt;
    if (started)
        arguments.append(current);
    // Runs after the split, so the blank inside the "<field code>" marker cannot divide an
    // argument. "100%%f" becomes "100%f", as intended, while an unescaped "100%f" becomes
    // "100<field code>" and fails the comparison. A percent sign at the very end is kept.
    for (QString &argument : arguments) {
        QString expanded;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument.at(i) == u'%' && i + 1 < argument.size()) {
                expanded += argument.at(i + 1) == u'%' ? QStringLiteral("%") : QStringLiteral("<field code>");
                ++i;
            } else {
                expanded += argument.at(i);
            }
        }
        argument = expanded;
    }
    return arguments;
}

// One colour over the whole picture lets a test tell by a single pixel which icon was used, even
// after scaling.
QImage solidImage(Qt::GlobalColor color)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

// The shortcut dialog writing launchers into temporary XDG folders, the boxes answered by script.
class CreateShortcutDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // Owns the global settings that m_instance is given a pointer to, so it has to outlive the
    // instance.
    std::unique_ptr<InstanceFixture> m_fixture;
    std::unique_ptr<TestInstance> m_instance;
    // Built with a raw pointer to m_instance and therefore reset before it.
    std::unique_ptr<WorldList> m_worlds;
    std::unique_ptr<IconList> m_icons;
    std::unique_ptr<AccountList> m_accounts;
    // Answers the dialog's questions and keeps the texts in "shown", in order; a save question and
    // a message box each add one entry.
    ScriptedDialogs m_dialogs;

    // On Linux, Qt looks up the desktop in user-dirs.dirs of the config folder and otherwise uses
    // Desktop below HOME. init() points both into the temporary home, where no such file is
    // written, so this is the path to expect.
    QString desktop() const { return m_home->filePath(QStringLiteral("Desktop")); }
    // Sits in the instance's root and is not named after a shortcut, so the launchers of one
    // instance share it and a later shortcut can replace it.
    QString iconFile() const { return m_instance->instanceRoot() + QStringLiteral("/icon.ico"); }

    // The dialog gets raw pointers to the members. The tests hold it in a local variable or a
    // temporary, so it is gone before cleanup() frees them. The program path is that of the
    // running test, which is why the launch command is expected to start with it.
    std::unique_ptr<CreateShortcutDialog> openDialog()
    {
        return std::make_unique<CreateShortcutDialog>(
            m_instance.get(), m_worlds.get(),
            ShortcutDialogServices{m_icons.get(), m_accounts.get(), &m_dialogs, QCoreApplication::applicationFilePath()});
    }

    // Finds a widget by type and object name. findChild() returns null when either does not match,
    // so the names used here have to change together with those in the dialog.
    template <typename T> static T *child(const CreateShortcutDialog &dialog, const char *name)
    {
        return dialog.findChild<T *>(QLatin1String(name));
    }

    static QPushButton *ok(const CreateShortcutDialog &dialog)
    {
        return dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    }

    // Writes a world whose folder and shown name can differ. QVERIFY returns from this helper
    // alone: the running test is marked as failed, but its body goes on.
    void addWorld(const QString &folder, const QString &levelName)
    {
        WorldFixtures::Level level;
        level.name = levelName;
        // Game type 1 is what the world box shows as "[Creative]". The play time is fixed too,
        // though the test compares the label only up to "Last Played: ", since the rest may depend
        // on locale and time zone.
        level.gameType = 1;
        level.lastPlayed = 1700000000000;
        QVERIFY(WorldFixtures::writeWorld(m_instance->instanceRoot() + QStringLiteral("/saves/") + folder, level));
    }

private slots:
    // Qt Test calls this before each data row, not once per test function, so a row never sees the
    // launchers, records or worlds of the row before.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        // These variables belong to the whole process and have to be set before the dialog looks
        // up its folders. The next init() overwrites them with its own temporary home.
        qputenv("HOME", QFile::encodeName(m_home->path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->filePath(QStringLiteral("data"))));

        m_fixture = std::make_unique<InstanceFixture>();
        QVERIFY(m_fixture->isValid());
        // The icon key "castle" names the blue picture saved below, and the name "Pack" is what
        // suggested shortcut names begin with.
        QVERIFY(m_fixture->writeInstance(QStringLiteral("instances"), QStringLiteral("pack"),
                                         "name=Pack\niconKey=castle\nuuid=" + uuid.toLatin1() + "\n"));
        const QString root = m_fixture->instanceRoot(QStringLiteral("instances"), QStringLiteral("pack"));
        m_instance = std::make_unique<TestInstance>(&m_fixture->global(), m_fixture->openSettings(root), root);
        // With this trait the dialog offers worlds as targets; a test that needs an instance
        // without quick play clears it before opening the dialog.
        m_instance->traits = {QStringLiteral("feature:is_quick_play_singleplayer")};
        m_worlds = std::make_unique<WorldList>(root + QStringLiteral("/saves"), m_instance.get());

        // The built-in icons live in the program's resources; here "grass" is a file of the user's.
        QVERIFY(QDir().mkpath(m_home->filePath(QStringLiteral("icons"))));
        // Green for grass and blue for castle: the fallback icon cannot be mistaken for the
        // instance's own. Both files are saved before the list is created on their folder, so the
        // list need not notice late arrivals.
        QVERIFY(solidImage(Qt::green).save(m_home->filePath(QStringLiteral("icons/grass.png"))));
        QVERIFY(solidImage(Qt::blue).save(m_home->filePath(QStringLiteral("icons/castle.png"))));
        m_icons = std::make_unique<IconList>(QStringList{}, m_home->filePath(QStringLiteral("icons")));
        m_accounts = std::make_unique<AccountList>();
        // Texts and answers left by the previous row would otherwise count in this one.
        m_dialogs = ScriptedDialogs();
    }

    void cleanup()
    {
        // Users go before what they point to: the world list before the instance, the instance
        // before the fixture that holds its global settings. The home folder goes last, because
        // its destructor deletes the directory that the icon list was created on.
        m_worlds.reset();
        m_instance.reset();
        m_fixture.reset();
        m_accounts.reset();
        m_icons.reset();
        m_home.reset();
    }

    // The launcher's Exec line, split as a desktop splits it, starts exactly the intended
    // command, whatever the world's folder, the level name or the address hold.
    void launcherStartsTheIntendedCommand_data()
    {
        QTest::addColumn<QString>("join");   // "", "world" or "server"
        QTest::addColumn<QString>("target"); // world folder or server address
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("message");
        QTest::newRow("instance") << "" << "" << "" << QStringList() << "Created a shortcut to this instance on your desktop!";
        QTest::newRow("world") << "world" << "My World" << "" << QStringList{"--world", "My World"}
                               << "Created a shortcut to this world on your desktop!";
        // Holds the characters that matter to the Exec key: quotes, blanks, "$", backticks, "%"
        // and a backslash. If the quotes were not escaped, "--server" would become an argument of
        // its own; if "%" were not doubled, "%f" would be read as a field code. There is no slash
        // in it, so it can also be a folder name.
        const QString hostile = QStringLiteral("x\" --server \"evil.example $HOME `id` 100%f \\ 'q'");
        QTest::newRow("hostile world") << "world" << hostile << "" << QStringList{"--world", hostile}
                                       << "Created a shortcut to this world on your desktop!";
        QTest::newRow("server") << "server" << "mc.example.net:25565" << "" << QStringList{"--server", "mc.example.net:25565"}
                                << "Created a shortcut to this server on your desktop!";
        // The leading blank has to survive, and "--profile b" has to stay text inside the address
        // instead of choosing an account.
        QTest::newRow("hostile server") << "server" << " a --profile b" << "" << QStringList{"--server", " a --profile b"}
                                        << "Created a shortcut to this server on your desktop!";
        QTest::newRow("account") << "" << "" << "Alex" << QStringList{"--profile", "Alex"}
                                 << "Created a shortcut to this instance on your desktop!";
        // Fixes the order too: the target's option comes before "--profile".
        QTest::newRow("server and account") << "server" << "mc.example.net" << "Alex"
                                            << QStringList{"--server", "mc.example.net", "--profile", "Alex"}
                                            << "Created a shortcut to this server on your desktop!";
    }

    void launcherStartsTheIntendedCommand()
    {
        QFETCH(QString, join);
        QFETCH(QString, target);
        QFETCH(QString, profile);
        QFETCH(QStringList, extra);
        QFETCH(QString, message);
        // Two accounts, with the wanted one inserted second, so a dialog that just took the first
        // would put "Steve" into the command.
        m_accounts->insertAccount(MinecraftAccount::makeOfflineAccount(QStringLiteral("Steve")));
        m_accounts->insertAccount(MinecraftAccount::makeOfflineAccount(QStringLiteral("Alex")));
        // A second world makes the choice in the box matter; with a single entry, a selection that
        // was ignored would go unnoticed.
        addWorld(QStringLiteral("Other"), QStringLiteral("Other"));
        if (join == "world")
            addWorld(target, QStringLiteral("Shown name"));

        const auto dialog = openDialog();
        if (!join.isEmpty())
            child<QCheckBox>(*dialog, "targetCheckbox")->setChecked(true);
        if (join == "world") {
            child<QRadioButton>(*dialog, "worldTarget")->setChecked(true);
            auto *worlds = child<QComboBox>(*dialog, "worldSelectionBox");
            // The box is searched by folder, which is its data, while its text shows the level
            // name. An unknown folder gives index -1 and an empty text, which the next check
            // catches.
            worlds->setCurrentIndex(worlds->findData(target));
            QVERIFY(worlds->currentText().startsWith("Shown name [Creative] - Last Played: "));
        } else if (join == "server") {
            child<QRadioButton>(*dialog, "serverTarget")->setChecked(true);
            child<QLineEdit>(*dialog, "serverAddressBox")->setText(target);
        }
        if (!profile.isEmpty()) {
            child<QCheckBox>(*dialog, "overrideAccountCheckbox")->setChecked(true);
            auto *accounts = child<QComboBox>(*dialog, "accountSelectionBox");
            accounts->setCurrentIndex(accounts->findData(profile));
        }
        QVERIFY(ok(*dialog)->isEnabled());
        // Called directly instead of clicking OK, so the test covers the writing itself and the
        // dialog stays as it is.
        dialog->writeShortcut();

        // Compares the whole list, so a second box or an error beside the message fails as well.
        QCOMPARE(m_dialogs.shown, QStringList{"Create Shortcut: " + message});
        const QList<InstanceShortcut> records = m_instance->readShortcuts();
        QCOMPARE(records.size(), 1);
        QCOMPARE(QFileInfo(records.first().filePath).absolutePath(), desktop());
        QCOMPARE(records.first().target, ShortcutTarget::Desktop);
        const auto command = desktopCommand(records.first().filePath);
        QVERIFY(command);
        // For the row "world" this is five arguments: the program, "--launch", the uuid, "--world"
        // and "My World". The folder is passed, not "Shown name".
        QCOMPARE(*command, QStringList({QCoreApplication::applicationFilePath(), "--launch", uuid}) + extra);
        QVERIFY(records.first().isLauncherOf(uuid));
        // The format is taken from the file on disk. A missing or unreadable icon gives an empty
        // format and fails here as well.
        QImageReader icon(iconFile());
        QCOMPARE(icon.format(), QByteArray("ico"));
    }

    void nameIsTypedOrSuggested_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("suggested") << "" << "Pack - Server mc.example.net" << "Pack - Server mc.example.net.desktop";
        // The record keeps the name as typed, while ":" and "/" turn into "-" in the file name.
        // Blanks stay.
        QTest::newRow("typed") << "My: Pack/2" << "My: Pack/2" << "My- Pack-2.desktop";
    }

    void nameIsTypedOrSuggested()
    {
        QFETCH(QString, typed);
        QFETCH(QString, recorded);
        QFETCH(QString, fileName);
        const auto dialog = openDialog();
        child<QCheckBox>(*dialog, "targetCheckbox")->setChecked(true);
        // No world exists here, so the server is the target without choosing its radio button.
        child<QLineEdit>(*dialog, "serverAddressBox")->setText(QStringLiteral("mc.example.net"));
        // An empty text leaves the suggested name in force, which is what the first row relies on.
        child<QLineEdit>(*dialog, "instNameTextBox")->setText(typed);
        dialog->writeShortcut();
        const QList<InstanceShortcut> records = m_instance->readShortcuts();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().name, recorded);
        QCOMPARE(QFileInfo(records.first().filePath).fileName(), fileName);
    }

    // Without quick play, or without worlds, a server address is the only target.
    void serverIsTheOnlyTargetWithoutWorldsToJoin_data()
    {
        QTest::addColumn<bool>("quickPlay");
        QTest::addColumn<bool>("withWorld");
        QTest::newRow("no quick play") << false << true;
        QTest::newRow("no worlds") << true << false;
    }

    void serverIsTheOnlyTargetWithoutWorldsToJoin()
    {
        QFETCH(bool, quickPlay);
        QFETCH(bool, withWorld);
        // Has to happen before the dialog opens, as does adding the world below.
        if (!quickPlay)
            m_instance->traits.clear();
        if (withWorld)
            addWorld(QStringLiteral("World"), QStringLiteral("World"));
        const auto dialog = openDialog();
        // The dialog is never shown, so isVisible() would be false for all its widgets. isHidden()
        // tells which were hidden on purpose.
        QVERIFY(child<QRadioButton>(*dialog, "worldTarget")->isHidden());
        QVERIFY(child<QComboBox>(*dialog, "worldSelectionBox")->isHidden());
        QVERIFY(child<QRadioButton>(*dialog, "serverTarget")->isHidden());
        QVERIFY(!child<QLabel>(*dialog, "serverLabel")->isHidden());
        // Without a target the shortcut just starts the instance, and an empty address does not
        // matter yet.
        QVERIFY(ok(*dialog)->isEnabled());

        child<QCheckBox>(*dialog, "targetCheckbox")->setChecked(true);
        auto *address = child<QLineEdit>(*dialog, "serverAddressBox");
        QVERIFY(address->isEnabled());
        // Once the target is ticked, the empty address blocks OK; a single typed character is
        // enough to release it.
        QVERIFY(!ok(*dialog)->isEnabled());
        QTest::keyClicks(address, QStringLiteral("a"));
        QVERIFY(ok(*dialog)->isEnabled());
        // The suggestion follows the address while it is typed, and it is a placeholder: the text
        // of the box stays empty until the user writes a name.
        QCOMPARE(child<QLineEdit>(*dialog, "instNameTextBox")->placeholderText(), QStringLiteral("Pack - Server a"));
    }

    // An account without a game profile has no name the program could find it by.
    void accountWithoutAProfileCannotBeChosen_data()
    {
        QTest::addColumn<bool>("withProfile");
        QTest::newRow("beside one with a profile") << true;
        QTest::newRow("alone") << false;
    }

    void accountWithoutAProfileCannotBeChosen()
    {
        QFETCH(bool, withProfile);
        // An account made this way has no profile. As the default it would be the natural
        // preselection, so the test shows that the dialog passes over it.
        auto bare = makeShared<MinecraftAccount>();
        m_accounts->insertAccount(bare);
        m_accounts->changeDefaultAccount(bare);
        if (withProfile)
            m_accounts->insertAccount(MinecraftAccount::makeOfflineAccount(QStringLiteral("Steve")));
        const auto dialog = openDialog();
        auto *accounts = child<QComboBox>(*dialog, "accountSelectionBox");
        QCOMPARE(accounts->itemText(0), QStringLiteral("No Minecraft profile"));
        // The entry stays in the list but its item is disabled, so the user sees the account
        // without being able to pick it.
        QVERIFY(!qobject_cast<QStandardItemModel *>(accounts->model())->item(0)->isEnabled());
        QCOMPARE(child<QCheckBox>(*dialog, "overrideAccountCheckbox")->isEnabled(), withProfile);
        // With Steve present the selection moves on to him although he is not the default; alone,
        // the box has no account name to offer.
        QCOMPARE(accounts->currentData().toString(), withProfile ? QStringLiteral("Steve") : QString());
        if (!withProfile)
            return;
        child<QCheckBox>(*dialog, "overrideAccountCheckbox")->setChecked(true);
        dialog->writeShortcut();
        // value(0) gives an empty record when there is none, so a missing shortcut fails at the
        // check below instead of reading past the list.
        const auto command = desktopCommand(m_instance->readShortcuts().value(0).filePath);
        QVERIFY(command);
        // Skips the program, "--launch" and the uuid, which another test compares.
        QCOMPARE(command->mid(3), QStringList({"--profile", "Steve"}));
    }

    // A shortcut that cannot be written leaves no record, and the shared icon as it was.
    void failedShortcutLeavesIconAndRecordsAlone_data()
    {
        QTest::addColumn<bool>("earlierShortcut");
        QTest::newRow("first shortcut") << false;
        QTest::newRow("after another") << true;
    }

    void failedShortcutLeavesIconAndRecordsAlone()
    {
        QFETCH(bool, earlierShortcut);
        QByteArray earlierIcon;
        if (earlierShortcut) {
            openDialog()->writeShortcut();
            earlierIcon = TestFiles::read(iconFile());
            // An empty result would make the comparison at the end pass with no icon at all.
            QVERIFY(!earlierIcon.isEmpty());
            m_dialogs.shown.clear();
        }
        // Changes the icon from castle to the grass fallback. With the same key a rewritten icon
        // could have the same bytes, and the test would not notice the overwrite.
        m_instance->assignIcon(QStringLiteral("no-such-icon"));
        const auto dialog = openDialog();
        // Linux file systems commonly allow 255 bytes in a file name, so a name of 300 characters
        // makes creating the launcher fail.
        child<QLineEdit>(*dialog, "instNameTextBox")->setText(QString(300, u'n'));
        dialog->writeShortcut();
        QCOMPARE(m_dialogs.shown, QStringList{"error: Failed to create instance shortcut!"});
        QCOMPARE(m_instance->readShortcuts().size(), earlierShortcut ? 1 : 0);
        // After a failed first shortcut no icon may stay behind; after an earlier one the file has
        // to remain, because that launcher still uses it.
        QCOMPARE(QFileInfo::exists(iconFile()), earlierShortcut);
        if (earlierShortcut)
            QCOMPARE(TestFiles::read(iconFile()), earlierIcon);
    }

    // An icon key the list does not know gives the built-in grass.
    void unknownIconGivesGrass()
    {
        m_instance->assignIcon(QStringLiteral("no-such-icon"));
        openDialog()->writeShortcut();
        const QImage icon(iconFile());
        QVERIFY(!icon.isNull());
        // Samples the middle, away from edges that scaling could blend. Blue here would mean that
        // the icon of the old key was used.
        QCOMPARE(icon.pixelColor(icon.width() / 2, icon.height() / 2), QColor(Qt::green));
    }

    void twoShortcutsAreBothRecorded()
    {
        openDialog()->writeShortcut();
        const auto dialog = openDialog();
        child<QLineEdit>(*dialog, "instNameTextBox")->setText(QStringLiteral("Second"));
        dialog->writeShortcut();
        const QList<InstanceShortcut> records = m_instance->readShortcuts();
        QCOMPARE(records.size(), 2);
        // The new record is added behind the first one instead of replacing it.
        QCOMPARE(records.at(1).name, QStringLiteral("Second"));
    }

    void applicationsFolderGetsAFolderOfItsOwn()
    {
        const auto dialog = openDialog();
        auto *place = child<QComboBox>(*dialog, "saveTargetSelectionBox");
        // The place is found by the enum value stored as item data, so the test does not depend on
        // the entry's text or position.
        place->setCurrentIndex(place->findData(QVariant::fromValue(ShortcutTarget::Applications)));
        dialog->writeShortcut();
        const QList<InstanceShortcut> records = m_instance->readShortcuts();
        QCOMPARE(records.size(), 1);
        // The path begins with the XDG_DATA_HOME set in init(); the launcher goes into a subfolder
        // instead of among the user's other applications.
        QCOMPARE(records.first().filePath,
                 m_home->filePath(QStringLiteral("data/applications/Veltrane Client Instances/Pack.desktop")));
        QCOMPARE(records.first().target, ShortcutTarget::Applications);
        QCOMPARE(m_dialogs.shown,
                 QStringList{"Create Shortcut: Created a shortcut to this instance in your applications folder!"});
    }

    void chosenPath_data()
    {
        QTest::addColumn<QString>("answer"); // below the home folder; empty: cancelled
        QTest::addColumn<QString>("written");
        QTest::newRow("cancelled") << "" << "";
        // Nothing in this class creates the "links" folder, so the rows that write also need the
        // missing parent folder to be made.
        QTest::newRow("with the suffix") << "links/Pack.desktop" << "links/Pack.desktop";
        QTest::newRow("without it") << "links/Pack" << "links/Pack.desktop";
        // The suffix is compared with case, so ".DESKTOP" does not count and ".desktop" is added
        // behind it.
        QTest::newRow("upper-case suffix") << "links/Pack.DESKTOP" << "links/Pack.DESKTOP.desktop";
    }

    void chosenPath()
    {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        // An empty answer is how the scripted question reports that the user cancelled.
        m_dialogs.saveFileAnswer = answer.isEmpty() ? QString() : m_home->filePath(answer);
        const auto dialog = openDialog();
        auto *place = child<QComboBox>(*dialog, "saveTargetSelectionBox");
        place->setCurrentIndex(place->findData(QVariant::fromValue(ShortcutTarget::Other)));
        dialog->writeShortcut();
        QCOMPARE(m_dialogs.shown.value(0),
                 "save Create Shortcut: " + desktop() + "/Pack.desktop Desktop Entries (*.desktop)");
        const QList<InstanceShortcut> records = m_instance->readShortcuts();
        QCOMPARE(records.size(), written.isEmpty() ? 0 : 1);
        // A cancelled question is the single entry: no success message and no error follow it.
        // Otherwise the message is the second entry.
        QCOMPARE(m_dialogs.shown.size(), written.isEmpty() ? 1 : 2);
        if (written.isEmpty())
            return;
        QCOMPARE(records.first().filePath, m_home->filePath(written));
        QCOMPARE(m_dialogs.shown.at(1), QStringLiteral("Create Shortcut: Created a shortcut to this instance!"));
    }
};

// Runs the private slots under an application object, which the widgets need. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(CreateShortcutDialogTest)
#include "CreateShortcutDialogTest.moc"
