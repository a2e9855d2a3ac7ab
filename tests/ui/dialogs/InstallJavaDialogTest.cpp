/*
 * Runs the Java install dialog against a local metadata server and checks the lists it shows, when
 * Download is enabled and what an install leaves on disk. javaTree() turns a short list of majors
 * into the documents served, and these must be served before a dialog is opened, since it starts
 * asking for them by itself. Lists arrive through the event loop, so cases wait for them with QTRY
 * macros before acting. Each row gets a new ProfileFixture in init(), with its own data folder,
 * and cleanup() clears leftover message boxes before dropping it.
 */
#include "ui/dialogs/InstallJavaDialog.h"

#include "core/files/FileSystem.h"
#include "java/JavaCommon.h"
#include "meta/versionfile/VersionFile.h"
#include "minecraft/profile/Component.h"
#include "minecraft/profile/PackProfile.h"
#include "net/cache/HttpMetaCache.h"
#include "tests/common/TestFiles.h"
#include "tests/java/download/RuntimeFixtures.h"
#include "tests/meta/MetaDocuments.h"
#include "tests/minecraft/profile/ProfileFixture.h"
#include "ui/pages/BasePage.h"
#include "ui/pages/PageContainer.h"
#include "ui/widgets/versions/VersionListView.h"
#include "ui/widgets/versions/VersionProxyModel.h"
#include "ui/widgets/versions/VersionSelectWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using RuntimeFixtures::runtimeEntry;

namespace {

// Runtime entries that carry this name count as made for this machine; downloadNeedsRuntime() uses
// another name for one that does not.
const QString platform = JavaCommon::javaRuntimePlatformName();

// One major of a vendor's list with the runtimes its document offers.
struct Major {
    // The fields are filled by position in the cases, as in {"net.minecraft.java", "java17", {}},
    // so their order must stay as it is.
    QString uid;
    QString version;
    QJsonArray runtimes;
    bool recommended = false;
};

// The metadata tree of the majors, each document with its runtimes.
QMap<QString, QByteArray> javaTree(const QList<Major> &majors)
{
    // Majors with the same uid become versions of one package, in the order given.
    QList<MetaDocuments::TreePackage> packages;
    // Each major gets a time 100 seconds after the one before it, across packages too: the first
    // has 1100, the second 1200. The later a major stands in the list, the newer it is.
    qint64 seconds = 1000;
    for (const Major &major : majors) {
        auto package = std::find_if(packages.begin(), packages.end(),
                                    [&major](const MetaDocuments::TreePackage &p) { return p.uid == major.uid; });
        // Inserting may move the packages in memory, so the iterator is replaced by the one that
        // insert() returns before it is used below.
        if (package == packages.end())
            package = packages.insert(packages.end(), {major.uid, major.uid, {}});
        MetaDocuments::TreeVersion version;
        version.version = major.version;
        version.seconds = seconds += 100;
        version.recommended = major.recommended;
        package->versions.append(version);
    }
    QMap<QString, QByteArray> tree = MetaDocuments::tree(packages);
    for (const Major &major : majors) {
        const QString path = major.uid + '/' + major.version + ".json";
        // The runtimes are not part of what tree() builds, so the finished document is parsed,
        // extended and put back under the same path, such as "net.minecraft.java/java17.json".
        QJsonObject document = QJsonDocument::fromJson(tree.value(path)).object();
        document.insert("runtimes", major.runtimes);
        tree.insert(path, MetaDocuments::bytes(document));
    }
    // The version documents have changed since the tree was built, so this step has to come last,
    // over their final bytes.
    MetaDocuments::reseal(tree);
    return tree;
}

QWidget *shownPage(Java::InstallDialog &dialog)
{
    // The container hands out the page through its page type, and the cast gets from there to the
    // widget of the same object.
    return dynamic_cast<QWidget *>(dialog.container()->selectedPage());
}

VersionSelectWidget *selector(Java::InstallDialog &dialog, const char *name)
{
    // The search starts at the selected page and not at the dialog, so a selector of the same name
    // on another vendor's page is not picked up. A page must be selected when this is called.
    return shownPage(dialog)->findChild<VersionSelectWidget *>(QLatin1String(name));
}

QStringList shownRows(VersionSelectWidget *select)
{
    // Reads the proxy model, so filtered rows are left out, and keeps the order shown, which the
    // expected lists check as well.
    QStringList rows;
    const VersionProxyModel *model = select->proxyModel();
    for (int row = 0; row < model->rowCount(); ++row)
        rows.append(model->index(row, 0).data().toString());
    return rows;
}

QStringList shownMajors(Java::InstallDialog &dialog)
{
    return shownRows(selector(dialog, "majorVersionSelect"));
}

QModelIndex rowShowing(VersionSelectWidget *select, const QString &text)
{
    // Compares the whole shown text, so "Java 1" would not find "Java 17". The index is invalid
    // when the row is filtered out.
    const VersionProxyModel *model = select->proxyModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == text)
            return model->index(row, 0);
    }
    return {};
}

QString selectedRuntimeName(Java::InstallDialog &dialog)
{
    const BaseVersion::Ptr runtime = selector(dialog, "javaVersionSelect")->currentVersion();
    // An empty name stands for no selection, which lets the cases poll this while the lists are
    // still loading.
    return runtime ? runtime->displayName() : QString();
}

// The texts of the visible message boxes, each closed and gone afterwards.
QStringList takeBoxTexts()
{
    QStringList texts;
    // topLevelWidgets() returns a list by value, so the loop does not walk a list that shrinks as
    // the boxes are deleted.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible()) {
            texts.append(box->text());
            delete box;
        }
    }
    return texts;
}

} // namespace

// The Java install dialog against the loopback metadata service, installing into a Java folder
// of the test's own.
class InstallJavaDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProfileFixture> m_env;

    QString javaFolder() const { return m_env->meta().dataFolder() + "/java"; }

    std::unique_ptr<MinecraftInstance> instanceWithMajors(const QList<qint32> &majors)
    {
        auto instance = m_env->openInstance();
        // The instance's majors reach the dialog through a net.minecraft component whose version
        // file names them. An empty list makes an instance that names no major.
        auto file = std::make_shared<VersionFile>();
        file->compatibleJavaMajors = majors;
        instance->packProfile()->pushComponent(
            makeShared<Component>(instance->packProfile(), QStringLiteral("net.minecraft"), file));
        return instance;
    }

    // Offers one runtime for this machine, its archive at "/runtimes/gamma.zip" (not yet served);
    // returns the archive, empty when it could not be made.
    QByteArray serveRuntime(const QString &name, const QString &type)
    {
        QTemporaryDir dir;
        if (!RuntimeFixtures::makeRuntimeArchive(dir.filePath("runtime.zip"), "jdk"))
            return {};
        // The archive is read into memory here because the temporary folder goes away on return.
        // The checksum in the served entry is taken from these same bytes, so it matches what a
        // case serves later.
        const QByteArray archive = TestFiles::read(dir.filePath("runtime.zip"));
        const QString url = m_env->meta().server().url("/runtimes/gamma.zip").toString();
        // The entry already names the archive's address. Whether anything answers there is up to
        // the caller, which is how the failed downloads are made.
        m_env->meta().serve(javaTree(
            {{"net.minecraft.java", "java17", {runtimeEntry(name, platform, type, url, RuntimeFixtures::sha256(archive), 17)}}}));
        return archive;
    }

private slots:
    void init()
    {
        m_env = std::make_unique<ProfileFixture>();
        QVERIFY2(m_env->error().isEmpty(), qPrintable(m_env->error()));
        // Cache and Java folder are both set below the fixture's data folder, so an install in one
        // row is not there for the next.
        m_env->meta().cache().registerBase("java", m_env->meta().dataFolder() + "/cache/java");
        m_env->meta().services().javaDir = javaFolder();
    }

    void cleanup()
    {
        // A case that stops early leaves its boxes open, and the next call of takeBoxTexts() would
        // count them as its own.
        takeBoxTexts();
        m_env.reset();
    }

    // The majors a vendor page shows with "Recommended" on, then off. The game's own list
    // offers 17 and 21; the vendor offers 8, 17, 21 and 25.
    void recommendedFilter_data()
    {
        QTest::addColumn<bool>("withInstance");
        QTest::addColumn<QList<qint32>>("instanceMajors");
        QTest::addColumn<QStringList>("recommended");
        // In the order of the rows shown: 8 comes last, where a descending comparison as text
        // would put it first.
        const QStringList all{"Java 25", "Java 21", "Java 17", "Java 8"};
        QTest::newRow("instance needing 17 and 21") << true << QList<qint32>{17, 21} << QStringList{"Java 21", "Java 17"};
        QTest::newRow("instance needing 8") << true << QList<qint32>{8} << QStringList{"Java 8"};
        // With no major named there is nothing to filter by, so the full list shows although the
        // filter is on. Having no instance is another matter: the next row falls back on the
        // game's own list, and 17 and 21 are what the vendor's four majors share with it.
        QTest::newRow("instance naming no major") << true << QList<qint32>() << all;
        QTest::newRow("no instance") << false << QList<qint32>() << QStringList{"Java 21", "Java 17"};
    }

    void recommendedFilter()
    {
        QFETCH(bool, withInstance);
        QFETCH(QList<qint32>, instanceMajors);
        QFETCH(QStringList, recommended);
        m_env->meta().serve(javaTree({{"net.minecraft.java", "java17", {}},
                                      {"net.minecraft.java", "java21", {}},
                                      {"net.adoptium.java", "java8", {}},
                                      {"net.adoptium.java", "java17", {}},
                                      {"net.adoptium.java", "java21", {}},
                                      {"net.adoptium.java", "java25", {}}}));
        // Declared before the dialog, which is given a bare pointer to it, so the instance is
        // destroyed after the dialog.
        const auto instance = withInstance ? instanceWithMajors(instanceMajors) : nullptr;

        Java::InstallDialog dialog(QString(), instance.get());
        QVERIFY(dialog.container()->selectPage("net.adoptium.java"));
        QVERIFY(dialog.recommendedCheck()->isChecked());
        // The lists come from the server, so the first look has to wait. Toggling the filter below
        // works on what is already loaded and is compared at once.
        QTRY_COMPARE(shownMajors(dialog), recommended);

        dialog.recommendedCheck()->setChecked(false);
        QCOMPARE(shownMajors(dialog), QStringList({"Java 25", "Java 21", "Java 17", "Java 8"}));
        dialog.recommendedCheck()->setChecked(true);
        QCOMPARE(shownMajors(dialog), recommended);
    }

    // Download offers itself only for a runtime, never for a major alone.
    void downloadNeedsRuntime()
    {
        // The recommended java8 offers a runtime for another platform alone, while java17 has one
        // for this machine. The page thus starts on a major with no runtime to offer here.
        m_env->meta().serve(javaTree({
            {"net.minecraft.java", "java8", {runtimeEntry("elsewhere", "someos-x64", "archive", "http://e/r", "aa", 8)},
             true},
            {"net.minecraft.java", "java17", {runtimeEntry("gamma", platform, "archive", "http://e/r", "aa", 17)}},
        }));
        Java::InstallDialog dialog(QString(), nullptr);
        QVERIFY(!dialog.downloadButton()->isEnabled());

        // The recommended major is chosen first; it has nothing for this machine.
        VersionSelectWidget *runtimes = selector(dialog, "javaVersionSelect");
        QTRY_COMPARE(m_env->meta().hits("net.minecraft.java/java8.json"), 1);
        // The request alone does not show that the answer has arrived. The empty text appears in
        // place of the loading state, so the disabled button is checked after loading and not
        // during it.
        QTRY_COMPARE(runtimes->listView()->emptyMode(), VersionListView::EmptyMode::EmptyText);
        QVERIFY(!dialog.downloadButton()->isEnabled());

        VersionSelectWidget *majors = selector(dialog, "majorVersionSelect");
        majors->listView()->setCurrentIndex(rowShowing(majors, "Java 17"));
        // Choosing the major is enough: its runtime gets selected without a further click, and
        // Download is enabled by that.
        QTRY_COMPARE(selectedRuntimeName(dialog), QStringLiteral("gamma"));
        QVERIFY(dialog.downloadButton()->isEnabled());

        // Taking the current runtime away must disable the button again, though the major is still
        // chosen.
        runtimes->listView()->selectionModel()->clearCurrentIndex();
        QVERIFY(!dialog.downloadButton()->isEnabled());
    }

    // Refresh asks the service again for what the page shows, and only for that.
    void refreshBeforeMajor()
    {
        m_env->meta().serve(javaTree({{"net.minecraft.java", "java17", {}}, {"net.minecraft.java", "java21", {}}}));
        // No served major is 99, so the filter hides both and the page has no chosen major when
        // Refresh is pressed.
        const auto instance = instanceWithMajors({99});
        Java::InstallDialog dialog(QString(), instance.get());
        QTRY_COMPARE(m_env->meta().hits("net.minecraft.java/index.json"), 1);
        // An empty list would also be seen before loading starts; the hidden progress bar tells
        // that the load is over.
        QTRY_VERIFY(selector(dialog, "majorVersionSelect")->progressBar()->isHidden());
        QCOMPARE(shownMajors(dialog), QStringList());

        dialog.refreshButton()->click();
        QTRY_COMPARE(m_env->meta().hits("net.minecraft.java/index.json"), 2);
        // With no major chosen, neither version document may be asked for, before or after the
        // refresh, so the two counts add up to 0.
        QCOMPARE(m_env->meta().hits("net.minecraft.java/java17.json") + m_env->meta().hits("net.minecraft.java/java21.json"),
                 0);
    }

    void download_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("served");
        QTest::addColumn<bool>("installedBefore");
        QTest::addColumn<bool>("byDoubleClick");
        QTest::addColumn<QStringList>("javaFolderAfter"); // below the Java folder
        QTest::addColumn<int>("result"); // -1: the dialog stays open
        QTest::addColumn<QString>("box"); // the start of the text of the box shown; empty: none

        const int accepted = QDialog::Accepted;
        const int rejected = QDialog::Rejected;
        // The archive brings lib/release, which the runtime written beforehand lacks. The folder
        // listing therefore tells a new install from the old one left in place.
        const QStringList installed{"gamma", "gamma/bin", "gamma/bin/java", "gamma/lib", "gamma/lib/release"};
        const QStringList before{"gamma", "gamma/bin", "gamma/bin/java"};
        QTest::newRow("archive") << "gamma" << "archive" << true << false << false << installed << accepted << "";
        QTest::newRow("archive over an installed runtime")
            << "gamma" << "archive" << true << true << false << installed << accepted << "";
        QTest::newRow("archive by double click")
            << "gamma" << "archive" << true << false << true << installed << accepted << "";
        QTest::newRow("failed download") << "gamma" << "archive" << false << false << false << QStringList()
                                         << rejected << "Java download failed: ";
        // The download builds beside the runtime: a failure leaves the one there as it was.
        QTest::newRow("failed download over an installed runtime")
            << "gamma" << "archive" << false << true << false << before << rejected << "Java download failed: ";
        // An unknown type is turned down without closing the dialog, so the user can pick
        // something else, and the runtime on disk stays as it was.
        QTest::newRow("unknown download type")
            << "gamma" << "torrent" << true << true << false << before << -1 << "Could not determine Java download type!";
        // Names that lead out of the Java folder are refused even though the archive is served:
        // the Java folder stays empty, a box is shown and the dialog stays open. An ordinary
        // failed download, in contrast, closes the dialog as rejected.
        QTest::newRow("name leading out of the Java folder")
            << "../outside" << "archive" << true << false << false << QStringList() << -1 << "Java download failed: ";
        QTest::newRow("name of the Java folder's parent")
            << ".." << "archive" << true << false << false << QStringList() << -1 << "Java download failed: ";
    }

    void download()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(bool, served);
        QFETCH(bool, installedBefore);
        QFETCH(bool, byDoubleClick);
        QFETCH(QStringList, javaFolderAfter);
        QFETCH(int, result);
        QFETCH(QString, box);

        const QByteArray archive = serveRuntime(name, type);
        QVERIFY(!archive.isEmpty());
        if (served)
            m_env->meta().server().on("/runtimes/gamma.zip", TestHttpReply::ok(archive));
        // Made up front, so the listing at the end has a folder to read even in rows that install
        // nothing.
        QVERIFY(FS::makeFolder(javaFolder()));
        if (installedBefore)
            QVERIFY(TestFiles::write(javaFolder() + "/gamma/bin/java", "installed"));

        Java::InstallDialog dialog(QString(), nullptr);
        dialog.show();
        // The runtime is selected once both lists have loaded; before that there is nothing to
        // download and no row to double-click.
        QTRY_COMPARE(selectedRuntimeName(dialog), name);
        QVERIFY(dialog.downloadButton()->isEnabled());
        if (byDoubleClick) {
            QAbstractItemView *view = selector(dialog, "javaVersionSelect")->listView();
            const QRect cell = view->visualRect(view->currentIndex());
            // As a mouse sends it: a click, then the double click.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        } else {
            // The call comes back after the download has ended, as it runs inside a progress
            // window of its own. That is why the checks below need no waiting.
            dialog.downloadButton()->click();
        }

        QCOMPARE(dialog.isVisible(), result == -1);
        if (result != -1)
            QCOMPARE(dialog.result(), result);
        QCOMPARE(TestFiles::filesBelow(javaFolder(), TestFiles::Folders::Listed), javaFolderAfter);
        // For the name "../outside" the target would be the Java folder's sibling, so the listing
        // of the Java folder would not show it.
        QVERIFY(!QFileInfo::exists(m_env->meta().dataFolder() + "/outside"));
        const QStringList boxes = takeBoxTexts();
        if (box.isEmpty()) {
            QCOMPARE(boxes, QStringList());
        } else {
            // Exactly one box, so a failure is not reported twice. Just the start of its text is
            // compared, since the rest depends on the cause.
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes.first().startsWith(box), qPrintable(boxes.first()));
        }
    }

    // Abort while the archive downloads: the runtime that was there stays, nothing of the
    // download is left, and the dialog says nothing was installed.
    void abortKeepsInstalledRuntime()
    {
        const QByteArray archive = serveRuntime("gamma", "archive");
        QVERIFY(!archive.isEmpty());
        // The stalled reply keeps the download from finishing, so there is time to press Abort.
        m_env->meta().server().on("/runtimes/gamma.zip", TestHttpReply::ok(archive).stalled());
        QVERIFY(TestFiles::write(javaFolder() + "/gamma/bin/java", "installed"));
        Java::InstallDialog dialog(QString(), nullptr);
        dialog.show();
        QTRY_COMPARE(selectedRuntimeName(dialog), QStringLiteral("gamma"));

        // Pressed once the archive is asked for, inside the download's progress window.
        QTimer abortWhenAsked;
        // The click on Download below does not return while the download runs, so the abort has to
        // come from a timer served by the progress window's event loop.
        connect(&abortWhenAsked, &QTimer::timeout, &dialog, [this] {
            if (m_env->meta().server().hits("/runtimes/gamma.zip") == 0)
                return;
            // The progress window is not reachable through the dialog's own functions, so its
            // button is looked for by text among the visible ones of all top-level windows.
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                for (QPushButton *button : widget->findChildren<QPushButton *>()) {
                    if (button->isVisible() && button->text() == QLatin1String("Abort"))
                        button->click();
                }
            }
        });
        abortWhenAsked.start(20);
        dialog.downloadButton()->click();
        abortWhenAsked.stop();

        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(TestFiles::filesBelow(javaFolder(), TestFiles::Folders::Listed),
                 (QStringList{"gamma", "gamma/bin", "gamma/bin/java"}));
        // The listing would be the same for a replaced file, so the content shows that it is still
        // the old one.
        QCOMPARE(TestFiles::read(javaFolder() + "/gamma/bin/java"), QByteArray("installed"));
        // Stopping the download is the user's own wish, so no failure box may appear for it.
        QCOMPARE(takeBoxTexts(), QStringList());
    }

    // The failure box stays with the window that opened the dialog after the dialog is gone, and
    // shows the server's words as they are, no link in them.
    void failureBoxOutlivesDialog()
    {
        QVERIFY(!serveRuntime("gamma", "archive").isEmpty());
        // The error page holds a link, which would be clickable if the box took its text for rich
        // text.
        m_env->meta().server().on("/runtimes/gamma.zip",
                                  TestHttpReply::withStatus(500, "<a href='file:///etc/passwd'>click</a>"));
        // Declared before the dialog, so it outlives it and can keep the box; what is left of the
        // box goes with the owner at the end of the case.
        QWidget owner;
        owner.show();
        auto dialog = std::make_unique<Java::InstallDialog>(QString(), nullptr, &owner);
        dialog->show();
        QTRY_COMPARE(selectedRuntimeName(*dialog), QStringLiteral("gamma"));
        dialog->downloadButton()->click();
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        // The dialog is destroyed before the search, so a box that belonged to it would be gone
        // and the count below would be 0.
        dialog.reset();

        QList<QMessageBox *> boxes;
        for (QMessageBox *box : owner.findChildren<QMessageBox *>()) {
            if (box->isVisible())
                boxes.append(box);
        }
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first()->text().startsWith("Java download failed: "), qPrintable(boxes.first()->text()));
        // The start of the text would match in either format, so the plain format is what shows
        // that the link stays mere text.
        QCOMPARE(boxes.first()->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(InstallJavaDialogTest)
#include "InstallJavaDialogTest.moc"
