/*
 * Runs the managed pack pages for Modrinth and CurseForge against fake servers and checks what
 * their widgets show and what they leave on disk. Before each test init fills both fakes with one
 * pack of two versions and points the fixture's services at them. A test then calls makeInstance
 * to write an instance and record it as a managed pack, builds a page on it and calls opened,
 * which starts the fetch. Replies arrive through the event loop, so results are awaited with the
 * QTRY macros, while plain checks cover what must hold at once.
 */
#include "ui/pages/instance/managed/ManagedPackPage.h"

#include "minecraft/instances/InstanceList.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"
#include "tests/modplatform/fakes/PlatformFakes.h"
#include "ui/pages/instance/managed/FlameManagedPackPage.h"
#include "ui/pages/instance/managed/ModrinthManagedPackPage.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Catches the web addresses the page opens instead of the browser, while it lives.
class OpenedWebUrls : public QObject {
    Q_OBJECT

public:
    // URL handlers apply to the whole process and refer to this object, so the destructor has to
    // unregister each scheme that was set here.
    OpenedWebUrls()
    {
        for (const QString &scheme : schemes())
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~OpenedWebUrls() override
    {
        for (const QString &scheme : schemes())
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> urls;

public slots:
    // Found by its name as a string in setUrlHandler, so it has to remain a slot called open that
    // takes a QUrl.
    void open(const QUrl &url) { urls << url; }

private:
    // The ftp and file schemes are caught as well, so that a link which must not open would land
    // in urls and fail the test instead of starting a program.
    static QStringList schemes() { return {"http", "https", "ftp", "file"}; }
};

// Returns the texts of the visible message boxes with that title. Hidden boxes are skipped, since
// a closed one can remain among the top-level widgets.
QStringList topLevelBoxTexts(const QString &title)
{
    QStringList texts;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->windowTitle() == title && box->isVisible())
            texts.append(box->text());
    }
    return texts;
}

void closeBoxes()
{
    // topLevelWidgets returns a list of its own, so closing boxes does not disturb the loop.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox *>(widget))
            widget->close();
    }
}

} // namespace

class ManagedPackPageTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void marksInstalledVersionCurrent_data();
    void marksInstalledVersionCurrent();
    void reopeningDoesNotFetchAgainButReloadDoes();
    void failedFetchShowsFailStateUntilReload();
    void curseForgeChangelogArrivesAsJob();
    void renamesOnlyTrailingVersionName_data();
    void renamesOnlyTrailingVersionName();
    void changelogLinksOpenOnlyWebAddresses_data();
    void changelogLinksOpenOnlyWebAddresses();
    void originLineEscapesPackFields();
    void failedUpdateLeavesInstanceAsItWas();

private:
    // Writes to the same folder on each call, so a test can have one such instance at a time.
    std::unique_ptr<TestInstance> makeInstance(const QString &type, const QString &id, const QString &versionId,
                                               const QString &versionName, const QString &name = "Pack 1.0");
    QStringList comboTexts(const ManagedPackPage &page) const;

    std::unique_ptr<InstanceFixture> m_fixture;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<PlatformFakes> m_fakes;
};

void ManagedPackPageTest::init()
{
    m_fixture = std::make_unique<InstanceFixture>();
    // A failed check in init keeps the test function from running, so the tests can rely on a
    // working fixture and listening servers.
    QVERIFY(m_fixture->isValid());
    m_network = std::make_unique<QNetworkAccessManager>();
    m_fakes = std::make_unique<PlatformFakes>();
    QVERIFY(m_fakes->isListening());
    m_fakes->install(m_fixture->services());
    // The services get a plain pointer; m_network remains the owner and has to outlive whatever
    // sends requests.
    m_fixture->services().networkManager = m_network.get();
    m_fixture->services().capabilityFlags = AppServices::SupportsFlame;

    FakeModrinth &modrinth = m_fakes->modrinth;
    modrinth.addProject(FakeModrinth::project("proj1", "pack", "Pack", "modpack"));
    for (const auto &[id, number, date] : {std::tuple{"v10", "1.0", "2024-01-01T00:00:00Z"},
                                           std::tuple{"v11", "1.1", "2024-02-01T00:00:00Z"}}) {
        QJsonObject version = FakeModrinth::version(id, "proj1", number, {"1.20.1"}, {"fabric"},
                                                    modrinth.addFile(QStringLiteral("/%1.mrpack").arg(id), "pack"), date);
        // Modrinth's changelog is part of the version entry and written in Markdown, so the page
        // shows the number without the asterisks.
        version.insert("changelog", QStringLiteral("Changes of **%1**").arg(number));
        modrinth.addVersion(version);
    }
    FakeCurseForge &curseForge = m_fakes->curseForge;
    curseForge.addMod(FakeCurseForge::mod(4000, "pack", "Pack", 4471));
    for (const qint64 fileId : {501, 502}) {
        curseForge.addFile(FakeCurseForge::file(fileId, 4000, QStringLiteral("pack-%1.zip").arg(fileId),
                                                curseForge.addDownload(QStringLiteral("/pack-%1.zip").arg(fileId), "zip"),
                                                0, {"1.20.1"}));
        // CurseForge's changelog is stored apart from the file entry, under the file's id, and as
        // HTML.
        curseForge.changelogs.insert(fileId, QStringLiteral("<p>Notes of file %1</p>").arg(fileId));
    }
}

void ManagedPackPageTest::cleanup()
{
    // Boxes left open by a page would otherwise still be found by their title in a later test.
    closeBoxes();
    // Taken down in the reverse order of init, the fixture last, because its services were pointed
    // at the other two.
    m_fakes.reset();
    m_network.reset();
    m_fixture.reset();
}

std::unique_ptr<TestInstance> ManagedPackPageTest::makeInstance(const QString &type, const QString &id,
                                                                const QString &versionId, const QString &versionName,
                                                                const QString &name)
{
    // The settings file has to exist before openSettings reads the instance's folder below.
    m_fixture->writeInstance("instances", "pack", "name=" + name.toUtf8() + "\n");
    const QString root = m_fixture->instanceRoot("instances", "pack");
    auto instance = std::make_unique<TestInstance>(&m_fixture->global(), m_fixture->openSettings(root), root);
    // Records what the pages go by: platform, pack id, pack name, version id and version name.
    instance->markManagedPack(type, id, "Pack", versionId, versionName);
    return instance;
}

QStringList ManagedPackPageTest::comboTexts(const ManagedPackPage &page) const
{
    const auto *combo = page.findChild<QComboBox *>("versionsComboBox");
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

void ManagedPackPageTest::marksInstalledVersionCurrent_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("versionId");
    QTest::addColumn<QString>("versionName");
    QTest::addColumn<QString>("currentId"); // empty: none

    // For Modrinth the recorded name decides: the id says v11, yet the name Version 1.0 marks v10.
    // In the next row the id v10 is listed but its name is not, so nothing is marked.
    QTest::newRow("modrinth by name") << "modrinth" << "v11" << "Version 1.0" << "v10";
    QTest::newRow("modrinth name not listed") << "modrinth" << "v10" << "Version 0.9" << "";
    // For CurseForge it is the other way round: file id 501 is marked although the name belongs to
    // 502, and a listed name does not help the unlisted id 499.
    QTest::newRow("curseforge by file id") << "flame" << "501" << "pack-502.zip" << "501";
    QTest::newRow("curseforge id not listed") << "flame" << "499" << "pack-501.zip" << "";
}

void ManagedPackPageTest::marksInstalledVersionCurrent()
{
    QFETCH(QString, type);
    QFETCH(QString, versionId);
    QFETCH(QString, versionName);
    QFETCH(QString, currentId);

    // The pack ids are those of the projects that init put into the fakes.
    auto instance = makeInstance(type, type == "flame" ? "4000" : "proj1", versionId, versionName);
    // The instance's recorded type decides which platform's page is created, so one test body
    // serves both.
    std::unique_ptr<ManagedPackPage> page(ManagedPackPage::create(instance.get()));
    page->opened();
    QTRY_VERIFY(page->isLoaded());
    const QStringList texts = comboTexts(*page);
    // Checked first, because the loop below would pass on an empty list.
    QCOMPARE(texts.size(), 2);
    const auto *combo = page->findChild<QComboBox *>("versionsComboBox");
    for (int row = 0; row < texts.size(); ++row)
        QCOMPARE(texts[row].endsWith(" (Current)"), combo->itemData(row).toString() == currentId);
    auto *button = page->findChild<QPushButton *>("updateButton");
    // Updating has to be possible even when the installed version is not in the list.
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Update Pack"));
}

void ManagedPackPageTest::reopeningDoesNotFetchAgainButReloadDoes()
{
    auto instance = makeInstance("modrinth", "proj1", "v10", "Version 1.0");
    ModrinthManagedPackPage page(instance.get());
    const QString path = "/v2/project/proj1/version";
    page.opened();
    QTRY_VERIFY(page.isLoaded());
    // Waits for the changelog too, so that the first load is finished before the page is opened
    // again.
    QTRY_VERIFY(page.findChild<ProjectDescriptionPage *>()->toPlainText().contains("Changes of 1.1"));
    page.opened();
    // There is no event to wait for when nothing should happen; the pause gives an unwanted second
    // request time to reach the server and be counted.
    QTest::qWait(50);
    QCOMPARE(m_fakes->modrinth.api.requests(path).size(), 1);

    page.findChild<QPushButton *>("reloadButton")->click();
    // The count goes from 1 to 2, so reload asks the server again instead of showing the list it
    // already has.
    QTRY_COMPARE(m_fakes->modrinth.api.requests(path).size(), 2);
    QTRY_VERIFY(page.isLoaded());
}

void ManagedPackPageTest::failedFetchShowsFailStateUntilReload()
{
    auto instance = makeInstance("modrinth", "proj1", "v10", "Version 1.0");
    // Set before opened, so that the very first fetch fails.
    m_fakes->modrinth.api.fail(FakePlatformServer::Failure::ServerError);
    ModrinthManagedPackPage page(instance.get());
    page.opened();
    auto *button = page.findChild<QPushButton *>("updateButton");
    auto *reload = page.findChild<QPushButton *>("reloadButton");
    // Only this check waits; once the button shows the failure, the other widgets must already
    // agree with it.
    QTRY_COMPARE(button->text(), QStringLiteral("Cannot update!"));
    QVERIFY(!button->isEnabled());
    QVERIFY(!reload->isHidden());
    // The message is the only entry, so no version can be chosen after a failure.
    QCOMPARE(comboTexts(page), QStringList{"Failed to search for available versions."});
    QVERIFY(!page.isLoaded());

    m_fakes->modrinth.api.fail(FakePlatformServer::Failure::None);
    reload->click();
    // Checked without waiting: the button has to disappear as soon as the new fetch starts, not
    // when its reply arrives.
    QVERIFY(reload->isHidden());
    QTRY_VERIFY(page.isLoaded());
    QCOMPARE(comboTexts(page).size(), 2);
    // The failed state must not stick, so the same button has to be usable again after a good
    // reply.
    QVERIFY(button->isEnabled());
}

void ManagedPackPageTest::curseForgeChangelogArrivesAsJob()
{
    auto instance = makeInstance("flame", "4000", "501", "pack-501.zip");
    FlameManagedPackPage page(instance.get());
    page.opened();
    QTRY_VERIFY(page.isLoaded());
    auto *browser = page.findChild<ProjectDescriptionPage *>();
    auto *combo = page.findChild<QComboBox *>("versionsComboBox");
    // The id is taken from the row itself, so the test does not depend on the order in which the
    // page lists the files.
    const QString first = combo->itemData(0).toString();
    QTRY_COMPARE(browser->toPlainText(), QStringLiteral("Notes of file %1").arg(first));

    // Choosing another row must replace the text with that file's changelog, which again arrives
    // later.
    combo->setCurrentIndex(1);
    QTRY_COMPARE(browser->toPlainText(), QStringLiteral("Notes of file %1").arg(combo->itemData(1).toString()));
}

void ManagedPackPageTest::renamesOnlyTrailingVersionName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("renamed");

    QTest::newRow("version at the end") << "Pack 1.0" << "1.0" << "Pack 1.1";
    // Every name ends with an empty text, so without a special case the new version would simply
    // be appended, giving Pack 1.01.1.
    QTest::newRow("empty recorded name") << "Pack 1.0" << "" << "Pack 1.0";
    // Only the last 1 is replaced. Replacing each occurrence would also change the server number,
    // to Server 1.1 pack 1.1.
    QTest::newRow("short name also inside") << "Server 1 pack 1" << "1" << "Server 1 pack 1.1";
    // The version is followed by more text, so the name is taken as the user's own and stays as it
    // is.
    QTest::newRow("version not at the end") << "Pack 1.0 (copy)" << "1.0" << "Pack 1.0 (copy)";
}

void ManagedPackPageTest::renamesOnlyTrailingVersionName()
{
    QFETCH(QString, name);
    QFETCH(QString, recorded);
    QFETCH(QString, renamed);
    QCOMPARE(ManagedPackPage::renamedForVersion(name, recorded, "1.1"), renamed);
}

void ManagedPackPageTest::changelogLinksOpenOnlyWebAddresses_data()
{
    QTest::addColumn<QUrl>("link");
    QTest::addColumn<QUrl>("opened"); // empty: nothing opens

    QTest::newRow("https") << QUrl("https://example.org/notes") << QUrl("https://example.org/notes");
    QTest::newRow("ftp") << QUrl("ftp://example.org/pack.zip") << QUrl();
    QTest::newRow("file") << QUrl("file:///etc/passwd") << QUrl();
    // The target is percent-encoded twice: %253A decodes to %3A and that to a colon, so one pass
    // alone would not give a usable address.
    QTest::newRow("relative with https remoteUrl")
        << QUrl("/linkout?remoteUrl=https%253A%252F%252Fexample.org%252Fpage") << QUrl("https://example.org/page");
    // The rule about schemes applies to the decoded target as well, not just to the link that was
    // clicked.
    QTest::newRow("relative with ftp remoteUrl")
        << QUrl("/linkout?remoteUrl=ftp%253A%252F%252Fexample.org%252Fpack.zip") << QUrl();
    QTest::newRow("relative without remoteUrl") << QUrl("/linkout?other=1") << QUrl();
}

void ManagedPackPageTest::changelogLinksOpenOnlyWebAddresses()
{
    QFETCH(QUrl, link);
    QFETCH(QUrl, opened);

    // Registered before the link is clicked, so that no address reaches the desktop.
    OpenedWebUrls urls;
    auto instance = makeInstance("modrinth", "proj1", "v10", "Version 1.0");
    ModrinthManagedPackPage page(instance.get());
    // Emitting the browser's signal stands for a click. The page is not opened first, so links
    // have to work without a loaded version list.
    emit page.findChild<ProjectDescriptionPage *>()->anchorClicked(link);
    QCOMPARE(urls.urls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{opened});
}

void ManagedPackPageTest::originLineEscapesPackFields()
{
    // The quote would end the href attribute and the tags would format the label if the fields
    // were inserted as they are.
    auto instance = makeInstance("modrinth", "a\"b <i>x</i>", "<b>v</b>", "Version 1.0");
    ModrinthManagedPackPage page(instance.get());
    page.opened();
    const QString origin = page.findChild<QLabel *>("packOrigin")->text();
    QVERIFY2(!origin.contains("<i>") && !origin.contains("<b>"), qPrintable(origin));
    // In the address the id is percent-encoded, including its slash as %2F, so it stays one path
    // segment. The version id is shown as text and is HTML-escaped instead.
    QVERIFY2(origin.contains("href=\"https://modrinth.com/mod/a%22b%20%3Ci%3Ex%3C%2Fi%3E\""), qPrintable(origin));
    QVERIFY(origin.contains("Version ID: &lt;b&gt;v&lt;/b&gt;"));
}

void ManagedPackPageTest::failedUpdateLeavesInstanceAsItWas()
{
    // Without a pack id or version the page has no list to choose from; the update comes from the
    // address typed in below.
    auto instance = makeInstance("modrinth", "", "", "", "Local Pack");
    const QString broken = m_fixture->path("broken.mrpack");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The name ends in .mrpack but the content is no zip archive, so the update starts and then
    // fails while unpacking.
    file.write("this is no archive");
    file.close();

    InstanceList list(&m_fixture->global(), {m_fixture->path("instances")});
    ModrinthManagedPackPage page(instance.get());
    page.setInstanceList(&list);
    QStringList asked;
    // Takes the place of the question to the user: it records what was asked and agrees, so the
    // click goes on without a dialog.
    page.setConfirmation([&asked](const QString &title, const QString &text) {
        asked << title + "|" + text;
        return true;
    });
    page.opened();
    auto *url = page.findChild<QLineEdit *>("urlLine");
    // The spaces around the address must be trimmed before it is stored, as the next check shows.
    url->setText("  " + QUrl::fromLocalFile(broken).toString() + "  ");
    QCOMPARE(instance->settingsObject()->value("ManagedPackURL").toString(), QUrl::fromLocalFile(broken).toString());
    const QString config = m_fixture->instanceRoot("instances", "pack") + "/instance.cfg";
    QFile before(config);
    QVERIFY(before.open(QIODevice::ReadOnly));
    // Read only now, because typing the address has already changed a setting; an earlier copy
    // could differ for that reason alone.
    const QByteArray configBefore = before.readAll();
    before.close();

    page.findChild<QPushButton *>("updateButton")->click();
    // The question is asked within the click, so it can be counted at once, whereas the update
    // itself finishes later.
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked.first().startsWith("Confirm Update|You are about to update the modpack to a new version."));
    // The failure box marks the end of the update, so the files are compared only after it has
    // appeared.
    QTRY_COMPARE(topLevelBoxTexts("Update Failed").size(), 1);
    QCOMPARE(topLevelBoxTexts("Update Successful").size(), 0);

    QFile after(config);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), configBefore);
    // Only the original folder may remain, so the failed update must not leave a second instance
    // beside it.
    QCOMPARE(QDir(m_fixture->path("instances")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"pack"});
}

QTEST_MAIN(ManagedPackPageTest)
#include "ManagedPackPageTest.moc"
