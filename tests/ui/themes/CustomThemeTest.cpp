/*
 * Loads user themes from manifests, from bare style sheets and through the registry's scan of the
 * themes folder, and checks what each theme ends up with and what is logged. Each test first
 * enters a temporary data folder, because the theme paths are relative to the working directory.
 * The log capture is created before the theme or registry under test, so that it sees the messages
 * of the loading. Much of the checking is about fallback: which parts of a bad theme are still
 * used and which come from the base theme, DarkTheme.
 */
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/common/WorkingFolderScope.h"
#include "ui/themes/CustomTheme.h"
#include "ui/themes/DarkTheme.h"
#include "ui/themes/ThemeRegistry.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Copies the fixture folder's files below target.
bool copyFixture(const QString &fixture, const QString &target)
{
    // These paths must be relative to the fixture folder, as they are joined to both source and
    // target; QDir::filePath returns an absolute path unchanged.
    const QStringList files = TestFiles::filesBelow(fixture);
    // An empty fixture counts as a failure, so test data that was not found cannot pass for a
    // successful copy.
    if (files.isEmpty())
        return false;
    for (const QString &file : files) {
        if (!TestFiles::write(QDir(target).filePath(file), TestFiles::read(QDir(fixture).filePath(file))))
            return false;
    }
    return true;
}

// A temporary data folder, entered as the working directory.
struct DataFolder {
    DataFolder() : scope(dir.path()) {}
    bool valid() const { return dir.isValid() && scope.entered(); }
    // Members are initialised in declaration order and scope needs dir's path, so dir has to stay
    // first. On destruction scope goes first, while the folder still exists.
    QTemporaryDir dir;
    WorkingFolderScope scope;
};

} // namespace

class CustomThemeTest : public QObject {
    Q_OBJECT

private slots:
    void manifest_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");       // the logged read error; empty: read
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("faded");          // the disabled group follows the fade
        QTest::addColumn<bool>("derivedLogColors");

        // DarkTheme's window colour, expected in the rows where no Window colour could be read.
        const QColor darkWindow(49, 49, 49);
        QTest::newRow("name and widgets only")
            << QByteArray("{\"name\": \"Plain\", \"widgets\": \"Fusion\"}") << "" << "Plain" << darkWindow << true << true;
        QTest::newRow("colours")
            << QByteArray("{\"name\": \"C\", \"widgets\": \"Fusion\", \"colors\": {\"Window\": \"#102030\", \"fadeAmount\": 0.1}}")
            << "" << "C" << QColor(0x10, 0x20, 0x30) << true << true;
        QTest::newRow("empty log colours switch the derived ones off")
            << QByteArray("{\"name\": \"L\", \"widgets\": \"Fusion\", \"logColors\": {}}") << "" << "L" << darkWindow << true << false;
        // The error comes after the colours were read: Window keeps #102030, yet the disabled
        // group is not faded and the derived log colours stay.
        QTest::newRow("log colours not an object")
            << QByteArray("{\"name\": \"N\", \"widgets\": \"Fusion\", \"colors\": {\"Window\": \"#102030\"}, \"logColors\": 3}")
            << "'logColors' is not an object" << "N" << QColor(0x10, 0x20, 0x30) << false << true;
        // Here the colours themselves cannot be read, so the window falls back to the base's.
        QTest::newRow("colours not an object")
            << QByteArray("{\"name\": \"N\", \"widgets\": \"Fusion\", \"colors\": []}") << "'colors' is not an object" << "N"
            << darkWindow << false << true;
        QTest::newRow("no name") << QByteArray("{\"widgets\": \"Fusion\"}")
                                 << "Theme name is missing from its parent object" << "" << darkWindow << false << true;
        QTest::newRow("style not a string") << QByteArray("{\"name\": \"S\", \"widgets\": 4}")
                                            << "Qt widget theme is not a string" << "S" << darkWindow << false << true;
        // The error column holds only a part of the logged line, since manifest() looks for it
        // with contains().
        QTest::newRow("broken JSON") << QByteArray("{\"name\": ") << "Theme JSON file: Error parsing JSON at: " << ""
                                     << darkWindow << false << true;
        QTest::newRow("not an object") << QByteArray("[]") << "Theme JSON file is not an object" << "" << darkWindow
                                       << false << true;
    }

    // Whatever the manifest gives is used; a broken one still makes a theme on the base theme's
    // palette and sheet, and the log names the reason.
    void manifest()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QFETCH(QString, name);
        QFETCH(QColor, window);
        QFETCH(bool, faded);
        QFETCH(bool, derivedLogColors);
        DataFolder data;
        QVERIFY(data.valid());
        QVERIFY(TestFiles::write("themes/mine/theme.json", json));

        // The theme is given a pointer to base, so base is declared first and outlives it.
        const DarkTheme base;
        const LogCapture log;
        // The last argument tells that the file is a manifest; the test of a bare style sheet
        // passes false.
        const CustomTheme theme(&base, QFileInfo("themes/mine/theme.json"), true);
        // A manifest theme takes its id from the folder's name, so even a manifest without a name
        // yields a theme that can be found.
        QCOMPARE(theme.id(), QStringLiteral("mine"));
        QCOMPARE(theme.name(), name);
        const QStringList failures = log.linesWith("Couldn't read theme json:");
        if (error.isEmpty()) {
            QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
            // No sheet file was written. A manifest that reads well then gives an empty sheet,
            // while a failed one takes over the base's.
            QCOMPARE(theme.styleSheet(), QString());
        } else {
            QCOMPARE(failures.size(), 1);
            QVERIFY2(failures.first().contains(error), qPrintable(failures.first()));
            QCOMPARE(theme.styleSheet(), base.styleSheet());
        }
        const QPalette palette = theme.palette();
        QCOMPARE(palette.color(QPalette::Window), window);
        // The first call reads the current group, which is Active by default, so a difference
        // shows that the fade reached the disabled group.
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Window) != window, faded);
        QCOMPARE(!theme.logColors().foreground.isEmpty(), derivedLogColors);
        // The test wrote nothing but the manifest, so creating the theme must have made this
        // folder.
        QVERIFY(QFileInfo("themes/mine/resources").isDir());
    }

    // The fixture's folders: a manifest with colours that are no colours, a manifest whose sheet
    // lies in a subfolder, a folder of two sheets with one base name, and a folder named like a
    // built-in theme.
    void themesFolder()
    {
        DataFolder data;
        QVERIFY(data.valid());
        QVERIFY(copyFixture(QFINDTESTDATA("data/themes"), "themes"));
        const LogCapture log;
        // The registry scans the themes folder when it is created, so the fixture must be copied
        // and the log captured before this line.
        const ThemeRegistry registry;

        ITheme *bad = registry.widgetTheme("badcolors");
        QVERIFY(bad);
        QCOMPARE(bad->name(), QStringLiteral("Bad Colours"));
        const QPalette palette = bad->palette();
        // A value that is no colour falls back to the base theme's colour for that role alone;
        // Base below still takes the manifest's value.
        QCOMPARE(palette.color(QPalette::Window), QColor(49, 49, 49));
        QCOMPARE(palette.color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(palette.color(QPalette::Base), QColor(0x12, 0x34, 0x56));
        QCOMPARE(palette.color(QPalette::Highlight), QColor(218, 112, 214));
        QCOMPARE(bad->fadeAmount(), 0.25);
        QCOMPARE(log.linesWith("Color value \"notacolor\" for \"Window\" was not recognized.").size(), 1);
        QCOMPARE(log.linesWith("Color value \"bogus\" for \"ErrorHighlight\" was not recognized.").size(), 1);
        // A value that was not recognised is also reported as not present, so Window and
        // ErrorHighlight appear in both groups of messages.
        for (const char *key : {"Window", "WindowText", "Button", "ErrorHighlight", "Message"})
            QCOMPARE(log.linesWith(QStringLiteral("Color value for \"%1\" was not present.").arg(key)).size(), 1);
        const ThemeLogColors colors = bad->logColors();
        // Comparing the whole key list also proves that the derived colours were left out:
        // DarkTheme has foregrounds for further levels, such as Error and Debug.
        QCOMPARE(colors.foreground.keys(), QList<MessageLevel::Value>{MessageLevel::Warning});
        QCOMPARE(colors.foreground.value(MessageLevel::Warning), QColor(0xff, 0xaa, 0x00));
        QCOMPARE(colors.background.keys(), QList<MessageLevel::Value>{MessageLevel::Fatal});

        ITheme *sub = registry.widgetTheme("subsheet");
        QVERIFY(sub);
        // The colour serves as a marker: it can be found only if the sheet in the subfolder was
        // read.
        QVERIFY(sub->styleSheet().contains(QStringLiteral("#13ab57")));
        QCOMPARE(sub->resourceSearchPaths(), QStringList{"themes/subsheet/resources"});

        // The id of a bare sheet keeps the file extension, so two sheets with the same base name
        // can coexist although both are shown as "blue".
        ITheme *qss = registry.widgetTheme("blue.qss");
        ITheme *css = registry.widgetTheme("blue.css");
        // QVERIFY returns from the test on failure, so the pointers are not dereferenced below
        // when a theme is absent.
        QVERIFY(qss && css);
        QCOMPARE(qss->name(), QStringLiteral("blue"));
        QCOMPARE(css->name(), QStringLiteral("blue"));
        QVERIFY(qss->styleSheet().contains(QStringLiteral("#1040c0")));
        QVERIFY(qss->logColors().foreground.isEmpty());
        QVERIFY(qss->widgetStyle().isEmpty());
        QVERIFY(qss->resourceSearchPaths().isEmpty());

        // The built-in theme holds the id first, so the folder named "dark" is refused and the
        // built-in's name stays.
        QCOMPARE(registry.widgetTheme("dark")->name(), QStringLiteral("Dark"));
        QCOMPARE(log.linesWith("Theme(\"dark\") not added to prevent id duplication").size(), 1);
    }

    // The sheet's file name comes from the user's manifest: it may name a subfolder but nothing
    // outside the theme's folder.
    void sheetOutsideTheFolderIsNotRead()
    {
        DataFolder data;
        QVERIFY(data.valid());
        // From themes/escape, "../../secret.qss" leads to the data folder's root. The file written
        // there exists, so a failed load comes from the refusal and not from a missing file.
        QVERIFY(TestFiles::write("themes/escape/theme.json",
                                 "{\"name\": \"E\", \"widgets\": \"Fusion\", \"qssFilePath\": \"../../secret.qss\"}"));
        QVERIFY(TestFiles::write("secret.qss", "QLabel { color: red; }"));
        const DarkTheme base;
        const LogCapture log;
        const CustomTheme theme(&base, QFileInfo("themes/escape/theme.json"), true);
        QCOMPARE(theme.styleSheet(), base.styleSheet());
        QCOMPARE(log.linesWith("Couldn't load qss:").size(), 1);
    }

    void styleSheetThemeAppliesOnTheDefaultStyle()
    {
        DataFolder data;
        QVERIFY(data.valid());
        QVERIFY(TestFiles::write("themes/mine/green.qss", "QPushButton#probe { background: #00c000; border: 0; }"));
        const DarkTheme base;
        const CustomTheme theme(&base, QFileInfo("themes/mine/green.qss"), false);
        // apply() changes the look of the whole application, so the palette is kept to be put back
        // at the end.
        const QPalette before = QApplication::palette();
        theme.apply(false);
        QPushButton button;
        button.setObjectName("probe");
        button.resize(80, 30);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // The button has no text and no border, so a pixel near its corner shows the plain
        // background of the sheet.
        QCOMPARE(button.grab().toImage().pixelColor(4, 4), QColor(0, 0xc0, 0));
        // A bare sheet brings no colours of its own, so the palette is the base theme's.
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(49, 49, 49));
        // The sheet is cleared first so that the style is replaced without a sheet wrapped around
        // it. The palette comes last because setting a style can reset it.
        qApp->setStyleSheet(QString());
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QApplication::setPalette(before);
    }
};

QTEST_MAIN(CustomThemeTest)
#include "CustomThemeTest.moc"
