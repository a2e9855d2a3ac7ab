/*
 * Tests how icon themes are recognised, how the registry lists them and whether the built-in ones
 * can draw the icons that the program asks for. Single themes are loaded from index files written
 * to a temporary folder. The registry test scans a prepared iconthemes folder below the working
 * directory, and the drawing test renders icons from the resource bundles. QIcon's search paths
 * and theme name are shared by the whole process, so a test that depends on them sets them itself
 * or lets the registry do so.
 */
#include "ui/themes/IconTheme.h"

#include "resources/ResourceBundles.h"
#include "tests/common/ImageChecks.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/common/WorkingFolderScope.h"
#include "ui/themes/ThemeRegistry.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The icon names the rest of the program asks the icon themes for.
const QStringList vocabulary = {
    "about", "accounts", "appearance", "bug", "cat", "centralmods", "checkupdate", "copy",
    "coremods", "custom-commands", "datapacks", "delete", "discord", "export", "externaltools",
    "help", "instance-settings", "java", "language", "launch", "loadermods", "lock", "log",
    "minecraft", "new", "news", "notes", "proxy", "reddit-alien", "refresh", "rename",
    "resourcepacks", "screenshot-placeholder", "screenshots", "server", "settings", "shaderpacks",
    "shortcut", "star", "status-bad", "status-good", "status-running", "status-yellow", "tag",
    "unlock", "viewfolder", "worlds",
};

} // namespace

class IconThemeTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. Without the registered bundles nothing would be found below
    // :/icons and no built-in theme could load.
    void initTestCase() { ResourceBundles::registerAll(); }

    void load_data()
    {
        QTest::addColumn<QByteArray>("index"); // null: no index.theme
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("name");
        QTest::newRow("named") << QByteArray("[Icon Theme]\nName=Good\nDirectories=scalable\n") << true << "Good";
        // The key has to be present but may be empty; the next row, without the key, is refused.
        QTest::newRow("empty name") << QByteArray("[Icon Theme]\nName=\n") << true << "";
        QTest::newRow("no name") << QByteArray("[Icon Theme]\nComment=nameless\n") << false << "";
        // A Name key counts only inside the [Icon Theme] group.
        QTest::newRow("name in another group") << QByteArray("[scalable]\nName=Elsewhere\n") << false << "";
        // The length is given because the data starts with a zero byte, at which a plain C string
        // would end: 3 control bytes and 7 characters make 10.
        QTest::newRow("not an ini file") << QByteArray("\x00\x01\x02 binary", 10) << false << "";
        // A default-constructed QByteArray is null, which load() tells apart from an empty one
        // with isNull().
        QTest::newRow("no index file") << QByteArray() << false << "";
    }

    void load()
    {
        QFETCH(QByteArray, index);
        QFETCH(bool, usable);
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        // Creates the folder even when no index is written, so that row tests a missing file and
        // not a missing folder.
        QVERIFY(QDir(dir.path()).mkpath("theme"));
        if (!index.isNull())
            QVERIFY(TestFiles::write(dir.filePath("theme/index.theme"), index));

        // No name is given here; load() fills it in from the index file.
        IconTheme theme{"theme", dir.filePath("theme"), {}};
        const auto loaded = theme.load();
        QCOMPARE(loaded.has_value(), usable);
        if (usable)
            QCOMPARE(theme.name, name);
        else
            QVERIFY2(loaded.error().contains(dir.filePath("theme/index.theme")), qPrintable(loaded.error()));
    }

    void loadFailsForMissingFolder()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        IconTheme theme{"gone", dir.filePath("gone"), {}};
        QVERIFY(!theme.load());
    }

    void registryLoadsBuiltInAndUserThemes()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        // Declared after dir, so it is destroyed before the temporary folder is removed.
        const WorkingFolderScope scope(dir.path());
        QVERIFY(scope.entered());
        // Of the five folders only this one should be added: the others lack a name, lack an index
        // file, reuse a built-in id or are hidden.
        QVERIFY(TestFiles::write("iconthemes/good/index.theme", "[Icon Theme]\nName=Good\n"));
        QVERIFY(TestFiles::write("iconthemes/broken/index.theme", "[Icon Theme]\nComment=no name\n"));
        QVERIFY(QDir().mkpath("iconthemes/bare"));
        QVERIFY(TestFiles::write("iconthemes/flat_white/index.theme", "[Icon Theme]\nName=Impostor\n"));
        QVERIFY(TestFiles::write("iconthemes/.hidden/index.theme", "[Icon Theme]\nName=Hidden\n"));

        const LogCapture log;
        const ThemeRegistry registry;
        QStringList ids;
        QStringList names;
        for (const IconTheme *theme : registry.iconThemes()) {
            ids.append(theme->id);
            names.append(theme->name);
        }
        // Built-in and user themes are sorted together by id, which puts "good" between
        // "flat_white" and "kv_blue". The names below follow the same order, so "Material (White)"
        // shows that the folder reusing that id did not replace the built-in.
        QCOMPARE(ids, (QStringList{"breeze_dark", "breeze_light", "flat", "flat_white", "good", "kv_blue",
                                   "kv_colored", "kv_dark", "kv_light", "zephlor"}));
        QCOMPARE(names, (QStringList{"Breeze (White)", "Breeze (Black)", "Material (Black)", "Material (White)",
                                     "Good", "Simple (Blue)", "Simple (Colored)", "Simple (Black)",
                                     "Simple (White)", "Legacy"}));

        // Each folder that is no theme is named in the log, with the file it lacks.
        QVERIFY(!log.linesWith("iconthemes/broken/index.theme").isEmpty());
        QVERIFY(!log.linesWith("iconthemes/bare/index.theme").isEmpty());
        QVERIFY(!log.linesWith("IconTheme(\"flat_white\") not added").isEmpty());
        QVERIFY(log.linesWith("Couldn't load built-in icon theme").isEmpty());

        // Qt's default search path already contains ":/icons", so putting it in front must not
        // leave a second entry.
        const QStringList paths = QIcon::themeSearchPaths();
        QCOMPARE(paths.mid(0, 2), (QStringList{":/icons", "iconthemes"}));
        QCOMPARE(paths.count(":/icons"), 1);
    }

    // Every built-in theme draws the whole vocabulary, its own or through the legacy theme, and
    // each draws it its own way.
    void builtInThemesDrawTheVocabulary()
    {
        // Limits the search to the bundles, so folders that the registry added in another test
        // play no part.
        QIcon::setThemeSearchPaths({QStringLiteral(":/icons")});
        QSet<QByteArray> looks;
        for (const QString &id : ThemeRegistry::builtinIconThemeIds) {
            QIcon::setThemeName(id);
            for (const QString &name : vocabulary) {
                // The legacy theme has no icons of its own for these two.
                if (id == QLatin1String("zephlor") && (name == "externaltools" || name == "notes"))
                    continue;
                // An icon that is not found gives a null pixmap, and one that is found may still
                // draw nothing, hence both checks.
                const QImage image = QIcon::fromTheme(name).pixmap(24, 24).toImage();
                QVERIFY2(!image.isNull() && ImageChecks::hasInk(image), qPrintable(id + " does not draw " + name));
            }
            // One fixed format makes the raw bytes comparable; at 32 bits per pixel the lines have
            // no padding bytes that could differ.
            const QImage settings = QIcon::fromTheme("settings").pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
            looks.insert(QByteArray(reinterpret_cast<const char *>(settings.constBits()), settings.sizeInBytes()));
        }
        // Equal pictures collapse into one entry of the set, so the sizes match only if no two
        // themes draw this icon alike.
        QCOMPARE(looks.size(), ThemeRegistry::builtinIconThemeIds.size());
    }
};

QTEST_MAIN(IconThemeTest)
#include "IconThemeTest.moc"
