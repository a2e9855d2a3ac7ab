/*
 * Tests the page that imports instances of the FTB app from disk. Each test writes settings files
 * and instance folders under a temporary home, makes the dialog, opens the page and checks rows,
 * messages, icons or the stored folder. Order matters: the home has to be redirected first, and
 * the app's settings written before the dialog is made, because the page looks up the app's
 * location at that moment. Folders are scanned on opening, so rows can be read directly afterwards
 * without waiting.
 */
#include "core/settings/SettingsObject.h"
#include "modplatform/import_ftb/PackInstallTask.h"
#include "tests/common/TestFiles.h"
#include "tests/ui/dialogs/NewInstanceBench.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/modplatform/import_ftb/FilterModel.h"
#include "ui/pages/modplatform/import_ftb/ImportFTBPage.h"
#include "ui/pages/modplatform/import_ftb/ListModel.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

using FTBImportAPP::ImportFTBPage;

namespace {

// Encodes a small picture in the given format, "JPG" or "PNG", so that the page reads real image
// data.
QByteArray image(const char *format)
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    picture.save(&buffer, format);
    return bytes;
}

// Where an instance keeps its picture: nowhere, as a JPEG beside its record, or in the app's own
// logo file. The data tables carry it as an int and the test casts it back.
enum class Picture { None, FolderJpg, AppLogo };

// An FTB app instance folder.
bool writeInstance(const QString &folder, const QString &name, int id, const QString &mcVersion,
                   Picture picture = Picture::None)
{
    // The version id is derived from the instance id, so instance 12 has 120. The other fields
    // hold neutral values; tests vary the name, the id and the game version.
    const QJsonObject instance{{"uuid", QString::number(id)}, {"id", id},           {"versionId", id * 10},
                               {"name", name},                {"version", "1.0"},   {"mcVersion", mcVersion},
                               {"jvmArgs", ""},               {"totalPlayTime", 0}, {"modLoader", ""}};
    if (!TestFiles::write(folder + "/instance.json", QJsonDocument(instance).toJson()))
        return false;
    if (picture == Picture::FolderJpg)
        return TestFiles::write(folder + "/folder.jpg", image("JPG"));
    // The logo file starts with one zero byte before the PNG data, so it is not a plain picture
    // file. Reading it has to cope with that byte.
    if (picture == Picture::AppLogo)
        return TestFiles::write(folder + "/.ftbapp/logo", QByteArray(1, '\0') + image("PNG"));
    return true;
}

// The settings file can lie in either of two subfolders, "storage" or "bin", which the caller
// names.
bool writeAppSettings(const QString &home, const char *where, const QByteArray &content)
{
    return TestFiles::write(home + "/.ftba/" + where + "/settings.json", content);
}

QByteArray locationSettings(const QString &location)
{
    return QJsonDocument(QJsonObject{{"instanceLocation", location}}).toJson();
}

// The new-instance dialog with its FTB app page, the home folder a temporary one.
struct ImportBench {
    NewInstanceBench bench;
    QTemporaryDir home;
    // Read while the bench is constructed, before setUp changes the variable; the destructor puts
    // this value back.
    QByteArray oldHome = qgetenv("HOME");
    std::unique_ptr<NewInstanceDialog> dialog;
    // Borrowed from the dialog's container, so it must not be used after the dialog is reset.
    ImportFTBPage *page = nullptr;
    QStringList chooserStarts;
    QString chosen;

    // The dialog is destroyed by hand first, while the variable still points to the temporary home
    // and that folder still exists.
    ~ImportBench()
    {
        dialog.reset();
        qputenv("HOME", oldHome);
    }
    // Prepares the profile and the home but makes no dialog, so a test can write its files and set
    // the chosen folder in between.
    bool setUp()
    {
        if (!bench.setUp() || !home.isValid())
            return false;
        // The setting has to be registered before a test writes it or the page reads it. Its empty
        // default means that no folder has been chosen.
        bench.profile.global().registerSettingKey(QStringLiteral("FTBAppInstancesPath"), QString());
        qputenv("HOME", QFile::encodeName(home.path()));
        return true;
    }
    QString homePath(const QString &relative) const { return home.filePath(relative); }
    // Makes the dialog: the page finds the app's location now.
    bool makeDialog()
    {
        dialog = std::make_unique<NewInstanceDialog>(bench.services(), QString());
        page = dynamic_cast<ImportFTBPage *>(dialog->container()->getPage(QStringLiteral("import_ftb")));
        if (!page)
            return false;
        // Takes the place of the folder dialog, which would block the test. It notes the folder
        // the page starts from and returns what the test has set, where an empty string means
        // cancelled. It captures this bench, so the bench must outlive the page.
        page->setFolderChooser([this](QWidget *, const QString &, const QString &start) {
            chooserStarts << start;
            return chosen;
        });
        return true;
    }
    bool open() { return dialog->container()->selectPage(QStringLiteral("import_ftb")); }
    QStringList rows() const
    {
        QStringList names;
        for (int row = 0; row < page->filterModel()->rowCount(); ++row)
            names << page->filterModel()->index(row, 0).data().toString();
        return names;
    }
    // Gives -1 for a name that is not listed. Passed on to select, that makes an invalid index and
    // clears the current row.
    int rowNamed(const QString &name) const { return int(rows().indexOf(name)); }
    void select(int row) { page->modpackList()->setCurrentIndex(page->filterModel()->index(row, 0)); }
    bool offered() const { return NewInstanceBench::okButton(*dialog)->isEnabled(); }
    // The files in the profile's icon folder, which is where an icon lands once the dialog is
    // accepted.
    QStringList icons() const { return QDir(bench.path(QStringLiteral("icons"))).entryList(QDir::Files); }
};

} // namespace

// Each slot is a separate run with its own temporary home and profile, so settings and files from
// one test do not reach another.
class ImportFTBPageTest : public QObject {
    Q_OBJECT

private slots:
    void appLocationFromItsSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("storage"); // empty: no such file
        QTest::addColumn<QByteArray>("bin");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("error"); // how the error ends; empty: none
        // With both files there, "storage" decides. With neither, the location is empty and that
        // is no error, since the app may simply not be installed.
        QTest::newRow("storage") << locationSettings("/a") << QByteArray() << "/a" << "";
        QTest::newRow("bin") << QByteArray() << locationSettings("/b") << "/b" << "";
        QTest::newRow("both: storage wins") << locationSettings("/a") << locationSettings("/b") << "/a" << "";
        QTest::newRow("none") << QByteArray() << QByteArray() << "" << "";
        // A file that is there but cannot be used is an error, and each row gives the ending that
        // tells why.
        QTest::newRow("not an object") << QByteArray("[1]") << QByteArray() << "" << "Document is not an object";
        QTest::newRow("no location") << QByteArray("{}") << QByteArray() << ""
                                     << "'instanceLocation' is missing from its parent object";
        QTest::newRow("location not text") << QByteArray(R"({"instanceLocation":3})") << QByteArray() << ""
                                           << "'instanceLocation' is not a string";
    }
    void appLocationFromItsSettingsFile()
    {
        QFETCH(QByteArray, storage);
        QFETCH(QByteArray, bin);
        QFETCH(QString, error);
        ImportBench fixture;
        QVERIFY(fixture.setUp());
        // An empty column writes no file at all, which differs from writing an empty one.
        if (!storage.isEmpty())
            QVERIFY(writeAppSettings(fixture.home.path(), "storage", storage));
        if (!bin.isEmpty())
            QVERIFY(writeAppSettings(fixture.home.path(), "bin", bin));
        // Asks the lookup directly, before any dialog exists, so its result is checked apart from
        // how the page displays it.
        const auto location = FTBImportAPP::findAppInstanceLocation();
        QCOMPARE(location.has_value(), error.isEmpty());
        // A failed lookup has to name the settings file as well as the reason, so that the user
        // knows which file to look at.
        if (location)
            QTEST(*location, "location");
        else
            QVERIFY2(location.error().endsWith(error) && location.error().contains("settings.json"),
                     qPrintable(location.error()));

        // What cannot be read shows in the page.
        QVERIFY(fixture.makeDialog());
        QVERIFY(fixture.open());
        // The message shows exactly when the lookup failed; a missing app leaves the page quiet.
        QCOMPARE(fixture.page->messageLabel()->isVisibleTo(fixture.page), !error.isEmpty());
        QCOMPARE(fixture.page->messageLabel()->textFormat(), Qt::PlainText);
    }

    void listsEveryInstanceOnce_data()
    {
        QTest::addColumn<bool>("chooseAppFolder");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("first"); // empty: the file system's order decides
        // Here the chosen folder and the app's own are the same, and each instance must still be
        // listed once. In the other row both folders are scanned, the chosen one first.
        QTest::newRow("chosen folder is the app's") << true << QStringList{"Alpha", "Hidden"} << "";
        QTest::newRow("chosen folder first") << false << QStringList{"Alpha", "Chosen", "Hidden"} << "Chosen";
    }
    void listsEveryInstanceOnce()
    {
        QFETCH(bool, chooseAppFolder);
        QFETCH(QStringList, listed);
        QFETCH(QString, first);
        ImportBench fixture;
        QVERIFY(fixture.setUp());
        const QString app = fixture.homePath("FTB/instances");
        const QString other = fixture.homePath("other");
        QVERIFY(writeAppSettings(fixture.home.path(), "storage", locationSettings(app)));
        QVERIFY(writeInstance(app + "/alpha", "Alpha", 1, "1.20.1"));
        // A folder whose name starts with a dot is hidden on Unix and must be found all the same.
        QVERIFY(writeInstance(app + "/.hidden", "Hidden", 2, "1.19.2"));
        // A plain file and a folder without an instance record are passed over, and neither may
        // raise a message.
        QVERIFY(TestFiles::write(app + "/plain.txt", "not an instance"));
        QVERIFY(QDir().mkpath(app + "/empty"));
        QVERIFY(writeInstance(other + "/chosen", "Chosen", 3, "1.18.2"));
        fixture.bench.profile.global().setValue("FTBAppInstancesPath", chooseAppFolder ? app : other);
        QVERIFY(fixture.makeDialog());
        QAbstractItemModelTester tester(fixture.page->listModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(fixture.open());
        // Read from the list model, which keeps the order of scanning; the filter model would hide
        // it behind its sorting.
        QStringList scanned;
        for (int row = 0; row < fixture.page->listModel()->rowCount(); ++row)
            scanned << fixture.page->listModel()->index(row).data().toString();
        QVERIFY(!scanned.isEmpty());
        if (!first.isEmpty())
            QCOMPARE(scanned.first(), first);
        // The order within one folder is up to the file system, so names are sorted before
        // comparing. A duplicate would still show as an extra entry.
        scanned.sort();
        QCOMPARE(scanned, listed);
        QVERIFY(!fixture.page->messageLabel()->isVisibleTo(fixture.page));
    }

    void sortsAndFilters()
    {
        ImportBench fixture;
        QVERIFY(fixture.setUp());
        const QString folder = fixture.homePath("instances");
        // The versions are picked to tell numeric from text order: newest first gives 1.20.1,
        // 1.12.2, 1.7.10, while comparing as text would put 1.7.10 at the top.
        QVERIFY(writeInstance(folder + "/a", "Pack 10", 1, "1.7.10"));
        QVERIFY(writeInstance(folder + "/b", "Pack 2", 2, "1.20.1"));
        QVERIFY(writeInstance(folder + "/c", "SkyFactory 4", 3, "1.12.2"));
        fixture.bench.profile.global().setValue("FTBAppInstancesPath", folder);
        QVERIFY(fixture.makeDialog());
        QVERIFY(fixture.open());
        QComboBox *sortBox = fixture.page->sortByBox();
        QCOMPARE(sortBox->itemText(0), QStringLiteral("Sort by Game Version"));
        QCOMPARE(sortBox->currentText(), QStringLiteral("Sort by Game Version"));
        QCOMPARE(fixture.rows(), (QStringList{"Pack 2", "SkyFactory 4", "Pack 10"}));
        sortBox->setCurrentText(QStringLiteral("Sort by Name"));
        // Name order is ascending and treats digits as numbers, so "Pack 2" precedes "Pack 10".
        QCOMPARE(fixture.rows(), (QStringList{"Pack 2", "Pack 10", "SkyFactory 4"}));
        fixture.page->setSearchTerm(QStringLiteral("  sky "));
        QCOMPARE(fixture.rows(), QStringList{"SkyFactory 4"});
        // "1.20" is the start of a game version but part of no name. The empty result shows that
        // the search looks at names alone.
        fixture.page->setSearchTerm(QStringLiteral("1.20"));
        QCOMPARE(fixture.rows(), QStringList{});
    }

    void offersTheInstanceWithItsPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("picture");
        QTest::addColumn<QStringList>("icons");
        // The icon file is named from the prefix, the instance's name and its id, here "Sky" and
        // 12. The app's logo gets the same ending, although its data is PNG.
        QTest::newRow("folder.jpg") << "Sky" << int(Picture::FolderJpg) << QStringList{"ftb_Sky_12.jpg"};
        QTest::newRow("app logo") << "Sky" << int(Picture::AppLogo) << QStringList{"ftb_Sky_12.jpg"};
        QTest::newRow("no picture") << "Sky" << int(Picture::None) << QStringList{};
        // Dots, slashes, the backslash and the colon each become a hyphen. The leading "../../"
        // gives six and "/..\" gives four, so the name cannot lead out of the icon folder.
        QTest::newRow("hostile name") << "../../evil/..\\x:y" << int(Picture::FolderJpg)
                                      << QStringList{"ftb_------evil----x-y_12.jpg"};
    }
    void offersTheInstanceWithItsPicture()
    {
        QFETCH(QString, name);
        QFETCH(int, picture);
        QFETCH(QStringList, icons);
        ImportBench fixture;
        QVERIFY(fixture.setUp());
        const QString folder = fixture.homePath("instances");
        QVERIFY(writeInstance(folder + "/sky", name, 12, "1.20.1", Picture(picture)));
        fixture.bench.profile.global().setValue("FTBAppInstancesPath", folder);
        QVERIFY(fixture.makeDialog());
        QVERIFY(fixture.open());
        QVERIFY(!fixture.offered()); // nothing chosen yet
        fixture.select(0);
        QVERIFY(fixture.offered());
        // Only the icon's file name is altered. The suggested instance name keeps its characters
        // and loses no more than surrounding spaces.
        QCOMPARE(fixture.dialog->suggestedName(), name.trimmed());
        // The key is checked by itself as well, because a path in it could put the file outside
        // the folder that the icon list below looks at.
        const QString key = ImportFTBPage::iconKey(fixture.page->listModel()->index(0).data(Qt::UserRole).value<FTBImportAPP::Modpack>());
        QVERIFY2(!key.contains('/') && !key.contains('\\') && !key.contains(".."), qPrintable(key));

        // Accepting is what stores the icon and makes the task available.
        fixture.dialog->accept();
        QCOMPARE(fixture.icons(), icons);
        auto task = fixture.dialog->extractTask();
        QVERIFY(dynamic_cast<FTBImportAPP::PackInstallTask *>(task.get()));
    }

    // A logo from the app has to be written out as a temporary file to be offered, while a
    // folder.jpg can be used where it lies. So only "Sky" creates such a file, and it must go when
    // the selection changes or the dialog closes.
    void temporaryPicturesAreRemoved()
    {
        ImportBench fixture;
        QVERIFY(fixture.setUp());
        const QString folder = fixture.homePath("instances");
        QVERIFY(writeInstance(folder + "/sky", "Sky", 12, "1.20.1", Picture::AppLogo));
        QVERIFY(writeInstance(folder + "/sea", "Sea", 13, "1.20.1", Picture::FolderJpg));
        fixture.bench.profile.global().setValue("FTBAppInstancesPath", folder);
        QVERIFY(fixture.makeDialog());
        QVERIFY(fixture.open());
        const QDir temp = QDir::temp();
        // The pattern stands for "icon", six arbitrary characters and ".png". The folder is the
        // system's own and may hold such files already, so counts are compared with the state
        // before.
        const auto written = [&temp] { return temp.entryList({"icon??????.png"}, QDir::Files); };
        const QStringList before = written();
        fixture.select(fixture.rowNamed("Sky"));
        const QStringList first = written();
        QCOMPARE(first.size(), before.size() + 1);
        // Moving to "Sea" must remove the file made for "Sky" and create none of its own.
        fixture.select(fixture.rowNamed("Sea"));
        QCOMPARE(written(), before);
        fixture.select(fixture.rowNamed("Sky"));
        QCOMPARE(written().size(), before.size() + 1);
        // Destroys the dialog while a temporary file exists, the case where no further selection
        // would clean it up.
        fixture.dialog.reset();
        QCOMPARE(written(), before);
    }

    void browseStoresTheChosenFolder()
    {
        ImportBench fixture;
        QVERIFY(fixture.setUp());
        const QString folder = fixture.homePath("mine");
        QVERIFY(writeInstance(folder + "/one", "One", 1, "1.20.1"));
        QVERIFY(fixture.makeDialog());
        QVERIFY(fixture.open());
        QCOMPARE(fixture.page->listModel()->rowCount(), 0);

        fixture.chosen.clear(); // cancelled
        fixture.page->browseButton()->click();
        // Cancelling must leave the setting alone rather than store the empty answer as a folder.
        QCOMPARE(fixture.bench.profile.global().value("FTBAppInstancesPath").toString(), QString());

        fixture.chosen = folder;
        // Choosing a folder both stores it and scans it at once, without the page being reopened.
        fixture.page->browseButton()->click();
        QCOMPARE(fixture.bench.profile.global().value("FTBAppInstancesPath").toString(), folder);
        QCOMPARE(fixture.rows(), QStringList{"One"});
        fixture.chosen = fixture.homePath("gone");
        fixture.page->browseButton()->click();
        // The chooser starts from the stored setting: empty for the first two clicks, since the
        // first was cancelled, then the folder picked by the second.
        QCOMPARE(fixture.chooserStarts, (QStringList{"", "", folder}));
        // A folder that is not there says so; the setting holds it all the same.
        QCOMPARE(fixture.bench.profile.global().value("FTBAppInstancesPath").toString(), fixture.chosen);
        QVERIFY(fixture.page->messageLabel()->isVisibleTo(fixture.page));
        QVERIFY(fixture.page->messageLabel()->text().contains(fixture.chosen));
    }

    void reopeningDoesNotScanAgain()
    {
        ImportBench fixture;
        QVERIFY(fixture.setUp());
        const QString folder = fixture.homePath("instances");
        QVERIFY(writeInstance(folder + "/one", "One", 1, "1.20.1"));
        fixture.bench.profile.global().setValue("FTBAppInstancesPath", folder);
        QVERIFY(fixture.makeDialog());
        QVERIFY(fixture.open());
        QCOMPARE(fixture.rows(), QStringList{"One"});
        // Added after the first scan. That it stays out of the list shows that coming back to the
        // page uses the rows already there.
        QVERIFY(writeInstance(folder + "/two", "Two", 2, "1.20.1"));
        QVERIFY(fixture.dialog->container()->selectPage(QStringLiteral("vanilla")));
        QVERIFY(fixture.open());
        QCOMPARE(fixture.rows(), QStringList{"One"});
        // No row was selected before leaving, so coming back offers nothing.
        QVERIFY(!fixture.offered());
        // Now a row is selected before leaving. The page has to keep it and make its offer again
        // on return, because the other page was in charge in between.
        fixture.select(0);
        QVERIFY(fixture.dialog->container()->selectPage(QStringLiteral("vanilla")));
        QVERIFY(fixture.open());
        QVERIFY(fixture.offered());
        QCOMPARE(fixture.dialog->suggestedName(), QStringLiteral("One"));
    }
};

// Supplies the main function with a GUI application, which the widgets need. The moc output
// follows because the test class is defined in this source file.
QTEST_MAIN(ImportFTBPageTest)
#include "ImportFTBPageTest.moc"
