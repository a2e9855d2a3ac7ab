/*
 * Runs the three export dialogs, for packs, instance archives and mod lists, against temporary
 * instances and checks the written files, the stored settings and the proposed names. A test puts
 * SaveAnswer::asker() in place of the dialog's save-file question and finishes with done() or a
 * click on OK. Where the dialog reads an exclusion list and the export itself matters,
 * exclusionsRead() comes first, because that reading ends only while events are processed.
 * Archives are then read back and compared by their entries.
 */
#include "ui/dialogs/export/ExportInstanceDialog.h"
#include "ui/dialogs/export/ExportPackDialog.h"
#include "ui/dialogs/export/ExportToModListDialog.h"
#include "ui/dialogs/export/FileIgnoreProxy.h"

#include "core/settings/SettingsObject.h"
#include "minecraft/mod/Mod.h"
#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"
#include "ui/icons/IconList.h"
#include "tests/minecraft/profile/ProfileFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// Records the save-file question and answers it.
struct SaveAnswer {
    // An empty answer stands for a cancelled question. Caption and start stay empty until the
    // dialog asks, which shows whether it asked at all.
    QString answer;
    QString caption;
    QString start;
    auto asker()
    {
        // Captures this and reads the answer at the time of the call. So a test may change the
        // answer after installing the function, but the SaveAnswer must stay alive and in place
        // for as long as the dialog may ask.
        return [this](const QString &askedCaption, const QString &askedStart, const QString &) {
            caption = askedCaption;
            start = askedStart;
            return answer;
        };
    }
};

template <typename T> T *child(QWidget &parent, const char *name)
{
    return parent.findChild<T *>(QString::fromLatin1(name));
}

// A mod of the folder "/i/mods" with those details.
std::shared_ptr<Mod> listedMod(const ModDetails &details)
{
    // The path only gives the mod a file name. No jar is created there, since the details are set
    // by hand.
    auto mod = std::make_shared<Mod>(QFileInfo(QStringLiteral("/i/mods/a.jar")));
    mod->setDetails(details);
    return mod;
}

// Uses the button box named "buttonBox", so that name has to match in the dialogs that are checked
// with it.
QPushButton *okButton(QWidget &dialog)
{
    return child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok);
}

// The dialogs read the user's exclusions off the interface thread; OK waits for them.
bool exclusionsRead(QDialog &dialog)
{
    // A dialog without this proxy gives false at once, so the function suits the two dialogs with
    // a file tree and not the mod list.
    auto *proxy = dialog.findChild<FileIgnoreProxy *>();
    // qWaitFor() keeps processing events while it polls, which lets the worker's result arrive. It
    // gives up after its default of five seconds and returns false, so a reader that hangs fails
    // the test instead of blocking it.
    return proxy && QTest::qWaitFor([proxy] { return !proxy->readingBlockedPaths(); });
}

} // namespace

class ExportDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void modrinthNeedsAVersion()
    {
        ProfileFixture env;
        auto instance = env.openInstance();
        ExportPackDialog dialog(instance.get(), nullptr, ModPlatform::ResourceProvider::MODRINTH);
        dialog.show();
        QVERIFY(exclusionsRead(dialog));
        auto *version = child<QLineEdit>(dialog, "version");
        // The version is filled in beforehand, so the empty case has to be made by selecting and
        // deleting the text.
        QCOMPARE(version->text(), QStringLiteral("1.0.0"));
        version->selectAll();
        QTest::keyClick(version, Qt::Key_Backspace);
        QVERIFY(!okButton(dialog)->isEnabled());
        QTest::keyClicks(version, QStringLiteral("2"));
        QVERIFY(okButton(dialog)->isEnabled());
        // The memory recommendation belongs to the CurseForge pack and is hidden for Modrinth.
        QVERIFY(child<QWidget>(dialog, "recommendedMemoryWidget")->isHidden());
    }

    void curseForgeMemoryDefaultsAndSettings()
    {
        ProfileFixture env;
        auto instance = env.openInstance();
        SettingsObject *settings = instance->settingsObject();
        // Set before the dialog opens, because the proposed memory is derived from it: 16384 gives
        // 12288 here, which is three quarters.
        env.global().setValue(QStringLiteral("MaxMemAlloc"), 16384);
        {
            // The inner scope destroys the dialog before the settings are read, so the values
            // compared below are those it left behind.
            ExportPackDialog dialog(instance.get(), nullptr, ModPlatform::ResourceProvider::FLAME);
            QVERIFY(exclusionsRead(dialog));
            QVERIFY(!child<QCheckBox>(dialog, "recommendedMemoryCheckBox")->isChecked());
            QCOMPARE(child<QSpinBox>(dialog, "recommendedMemory")->value(), 12288);
            // The number is shown but cannot be edited while its box is unticked.
            QVERIFY(!child<QSpinBox>(dialog, "recommendedMemory")->isEnabled());
            child<QLineEdit>(dialog, "author")->setText(QStringLiteral("Me"));
            // Even a rejected dialog keeps what was typed: the author and the exclusion file are
            // both checked after this.
            dialog.reject();
        }
        QCOMPARE(settings->value(QStringLiteral("ExportAuthor")).toString(), QStringLiteral("Me"));
        // With the box unticked nothing is stored, so the proposed 12288 does not turn into a
        // setting of the instance.
        QVERIFY(!settings->value(QStringLiteral("ExportRecommendedRAM")).isValid());
        // The name was not touched, so no name is stored for the pack.
        QCOMPARE(settings->value(QStringLiteral("ExportName")).toString(), QString());
        QVERIFY(QFileInfo::exists(env.instanceRoot() + QStringLiteral("/.packignore")));
    }

    void proposedPackPaths_data()
    {
        QTest::addColumn<bool>("flame");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("used");
        // The suffix check respects case: ".ZIP" is not taken as ".zip", and another one is added.
        QTest::newRow("curseforge appends to another case") << true << "/x/pack.ZIP" << "/x/pack.ZIP.zip";
        QTest::newRow("curseforge keeps .zip") << true << "/x/pack.zip" << "/x/pack.zip";
        // A Modrinth pack may also be saved as ".zip"; a different ending such as ".txt" stays in
        // the name and ".mrpack" is added behind it.
        QTest::newRow("modrinth keeps .zip") << false << "/x/pack.zip" << "/x/pack.zip";
        QTest::newRow("modrinth appends .mrpack") << false << "/x/pack.txt" << "/x/pack.txt.mrpack";
    }

    void proposedPackPaths()
    {
        QFETCH(bool, flame);
        QFETCH(QString, typed);
        QFETCH(QString, used);
        ProfileFixture env;
        auto instance = env.openInstance();
        ExportPackDialog dialog(instance.get(), nullptr,
                                flame ? ModPlatform::ResourceProvider::FLAME : ModPlatform::ResourceProvider::MODRINTH);
        child<QLineEdit>(dialog, "name")->setText(QStringLiteral("My: Pack/1"));
        SaveAnswer save;
        dialog.askSaveFile = save.asker();
        // Rejecting must not open the save question, which the caption that is still empty proves.
        dialog.done(QDialog::Rejected);
        QVERIFY(save.caption.isEmpty());
        // The dialog has to be visible first; otherwise the later isVisible() could not tell an
        // open dialog from a closed one.
        dialog.show();
        // No path: the dialog stays open and nothing is written.
        dialog.done(QDialog::Accepted);
        QCOMPARE(save.caption, QStringLiteral("Export My: Pack/1"));
        // The caption shows the name as typed, while the proposed file name has "-" for ":" and
        // "/": "My: Pack/1" becomes "My- Pack-1".
        QCOMPARE(QFileInfo(save.start).fileName(), flame ? QStringLiteral("My- Pack-1.zip") : QStringLiteral("My- Pack-1.mrpack"));
        QVERIFY(dialog.isVisible());
        // The suffix rule is called by itself, so these paths need not exist and no pack is
        // written.
        QCOMPARE(ExportPackDialog::withPackSuffix(flame ? ModPlatform::ResourceProvider::FLAME
                                                        : ModPlatform::ResourceProvider::MODRINTH,
                                                  typed),
                 used);
    }

    void instanceDialogProposesCleanName()
    {
        ProfileFixture env;
        auto instance = env.openInstance();
        instance->assignName(QStringLiteral("My: Pack/1"));
        ExportInstanceDialog dialog(instance.get(), nullptr, nullptr);
        QVERIFY(exclusionsRead(dialog));
        SaveAnswer save;
        dialog.askSaveFile = save.asker();
        // The answer is empty, so no archive is made, yet the exclusion file has to be there
        // afterwards.
        dialog.done(QDialog::Accepted);
        QCOMPARE(save.caption, QStringLiteral("Export My: Pack/1"));
        QCOMPARE(QFileInfo(save.start).fileName(), QStringLiteral("My- Pack-1.zip"));
        QVERIFY(QFileInfo::exists(env.instanceRoot() + QStringLiteral("/.packignore")));
    }

    // The archive holds the ticked files under their paths in the instance folder: hidden ones as
    // the tree shows them, never the always-ignored ones or what a link leads to elsewhere.
    void instanceZipHoldsTheTickedFiles()
    {
        ProfileFixture env;
        // Each file stands for one rule: an ordinary file that goes in, a hidden one that also
        // goes in, a log that is always left out and a config file that the exclusion list leaves
        // out.
        QVERIFY(env.writeFile(QStringLiteral("minecraft/options.txt"), "o"));
        QVERIFY(env.writeFile(QStringLiteral("minecraft/.hidden"), "h"));
        QVERIFY(env.writeFile(QStringLiteral("minecraft/logs/latest.log"), "l"));
        QVERIFY(env.writeFile(QStringLiteral("minecraft/config/drop.cfg"), "d"));
        QTemporaryDir outside;
        QVERIFY(TestFiles::write(outside.filePath(QStringLiteral("secret.txt")), "s"));
        // The link lies inside the instance but leads to a folder outside it, so following it
        // would put secret.txt into the archive.
        QVERIFY(QFile::link(outside.path(), env.instanceRoot() + QStringLiteral("/minecraft/linked")));
        // Ends in a carriage return and a line feed. If the carriage return stayed part of the
        // entry, it would not match "minecraft/config" and drop.cfg would be exported.
        QVERIFY(env.writeFile(QStringLiteral(".packignore"), "minecraft/config\r\n"));
        auto instance = env.openInstance();
        ExportInstanceDialog dialog(instance.get(), nullptr, nullptr);
        SaveAnswer save;
        // The archive is written outside the instance, so it cannot turn up among the files being
        // collected.
        save.answer = outside.filePath(QStringLiteral("out.zip"));
        dialog.askSaveFile = save.asker();
        dialog.show();
        // Until the exclusions are known the ticks are not final, and exporting now could include
        // files the user had left out.
        QVERIFY(!okButton(dialog)->isEnabled());
        QVERIFY(exclusionsRead(dialog));
        QVERIFY(okButton(dialog)->isEnabled());
        okButton(dialog)->click();
        QVERIFY(!dialog.isVisible());
        QStringList names = ArchiveFixtures::readArchive(save.answer).keys();
        // The list is exact, so an additional entry fails as much as a missing one. The exclusion
        // file itself and instance.cfg travel along.
        QCOMPARE(names, (QStringList{".packignore", "instance.cfg", "minecraft/.hidden", "minecraft/options.txt"}));
    }

    // The dialog closes when the file is written: a box that stays says where it went.
    void finishedExportSaysWhereTheFileWent_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("instance zip") << "zip" << "out.zip";
        QTest::newRow("modrinth pack") << "modrinth" << "out.mrpack";
        QTest::newRow("mod list") << "list" << "list.html";
    }

    void finishedExportSaysWhereTheFileWent()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fileName);
        ProfileFixture env;
        auto instance = env.openInstance();
        QTemporaryDir outside;
        SaveAnswer save;
        save.answer = outside.filePath(fileName);
        std::unique_ptr<QDialog> dialog;
        if (kind == "zip") {
            // The question is a member of each dialog class and not of QDialog, so it is set
            // through the concrete pointer before the common owner takes over.
            auto *zip = new ExportInstanceDialog(instance.get(), nullptr, nullptr);
            zip->askSaveFile = save.asker();
            dialog.reset(zip);
        } else if (kind == "modrinth") {
            auto *pack = new ExportPackDialog(instance.get(), nullptr, ModPlatform::ResourceProvider::MODRINTH);
            pack->askSaveFile = save.asker();
            dialog.reset(pack);
        } else {
            auto *list = new ExportToModListDialog(QStringLiteral("x"), {});
            list->askSaveFile = save.asker();
            dialog.reset(list);
        }
        dialog->show();
        // The mod list has no file tree and so no exclusions to wait for.
        if (kind != "list")
            QVERIFY(exclusionsRead(*dialog));
        dialog->done(QDialog::Accepted);
        QVERIFY(!dialog->isVisible());
        QVERIFY(QFileInfo::exists(save.answer));
        QMessageBox *told = nullptr;
        // done() has already returned, so the box does not block and has to be looked for among
        // the open windows. The path in the platform's own notation identifies it, and the
        // temporary folder makes that path different for each row.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible() && box->text().contains(QDir::toNativeSeparators(save.answer)))
                told = box;
        }
        QVERIFY(told);
        QCOMPARE(told->icon(), QMessageBox::Information);
        // Removes the box so that it does not stay open into the next row.
        delete told;
    }

    // The instance's own icon travels in the archive; a file of that name the user keeps in the
    // instance folder is left as it is.
    void instanceIconIsCopiedWithoutOverwriting_data()
    {
        QTest::addColumn<bool>("ownFile");
        QTest::newRow("no file of that name") << false;
        QTest::newRow("the user's own file") << true;
    }

    void instanceIconIsCopiedWithoutOverwriting()
    {
        QFETCH(bool, ownFile);
        ProfileFixture env;
        QTemporaryDir icons;
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(icons.filePath(QStringLiteral("custom.png"))));
        // Created after the picture was saved, so that the key "custom" in instance.cfg can be
        // found in this list.
        IconList list({}, icons.path());
        QVERIFY(env.writeFile(QStringLiteral("instance.cfg"), "[General]\nname=inst\niconKey=custom\n"));
        // The text "mine" is no picture, so a replaced file is recognised at once by its content.
        if (ownFile)
            QVERIFY(env.writeFile(QStringLiteral("custom.png"), "mine"));
        auto instance = env.openInstance();
        ExportInstanceDialog dialog(instance.get(), &list, nullptr);
        QVERIFY(exclusionsRead(dialog));
        SaveAnswer save;
        save.answer = icons.filePath(QStringLiteral("out.zip"));
        dialog.askSaveFile = save.asker();
        dialog.done(QDialog::Accepted);
        const QByteArray original = TestFiles::read(icons.filePath(QStringLiteral("custom.png")));
        const QByteArray expected = ownFile ? QByteArray("mine") : original;
        // Without a file of the user's, the icon is copied into the instance folder and stays
        // there. With one, both the folder and the archive keep "mine".
        QCOMPARE(env.readFile(QStringLiteral("custom.png")), expected);
        QCOMPARE(ArchiveFixtures::readArchive(save.answer).value(QStringLiteral("custom.png")), expected);
    }

    void modListFollowsFormatAndTemplate()
    {
        ModDetails details;
        details.name = QStringLiteral("A");
        details.version = QStringLiteral("1");
        // Held here for the whole test, as the dialog is given only a raw pointer.
        const auto mod = listedMod(details);
        ExportToModListDialog dialog(QStringLiteral("a/b"), {mod.get()});
        auto *text = child<QPlainTextEdit>(dialog, "finalText");
        auto *templateText = child<QTextEdit>(dialog, "templateText");
        // The list opens as HTML, the first format, with the name alone; the other details are
        // added by their check boxes.
        QCOMPARE(text->toPlainText(), QStringLiteral("<html><body><ul>\n\t<li>A</li>\n</ul></body></html>"));
        QCOMPARE(templateText->toPlainText(), ExportToModListDialog::defaultTemplates.value(0));

        child<QCheckBox>(dialog, "versionCheckBox")->setChecked(true);
        QCOMPARE(text->toPlainText(), QStringLiteral("<html><body><ul>\n\t<li>A [1]</li>\n</ul></body></html>"));

        templateText->setPlainText(QStringLiteral("* {name}"));
        // The button below inserts at the cursor, which setPlainText() leaves at the start.
        // Without this move the template would become "{version}* {name}" and the result "1* A".
        templateText->moveCursor(QTextCursor::End);
        // Editing the template by hand switches the format to the last step of this test's path,
        // index 5, where the template is used as written.
        QCOMPARE(child<QComboBox>(dialog, "formatComboBox")->currentIndex(), 5);
        QCOMPARE(text->toPlainText(), QStringLiteral("* A"));
        // With a free template the check boxes give way to buttons that insert placeholders.
        QVERIFY(child<QCheckBox>(dialog, "versionCheckBox")->isHidden());
        child<QPushButton>(dialog, "versionButton")->click();
        QCOMPARE(text->toPlainText(), QStringLiteral("* A1"));

        child<QComboBox>(dialog, "formatComboBox")->setCurrentIndex(1);
        // Switching to Markdown leaves the user's template in its box, while the result comes from
        // the Markdown format. The version still appears because its check box stayed ticked while
        // hidden.
        QCOMPARE(templateText->toPlainText(), QStringLiteral("* {name}{version}"));
        QCOMPARE(text->toPlainText(), QStringLiteral("- A [1]"));

        SaveAnswer save;
        dialog.askSaveFile = save.asker();
        dialog.done(QDialog::Accepted);
        // The proposed name replaces "/" with "-" and takes its suffix from the format: "a/b" in
        // Markdown gives "a-b.md".
        QCOMPARE(QFileInfo(save.start).fileName(), QStringLiteral("a-b.md"));
    }

    // The folder may be scanned again while the dialog is open: a mod changes or its object goes.
    void modListKeepsWhatWasChosen()
    {
        ModDetails details;
        details.name = QStringLiteral("A");
        details.version = QStringLiteral("1");
        auto mod = listedMod(details);
        ExportToModListDialog dialog(QStringLiteral("x"), {mod.get()});
        auto *text = child<QPlainTextEdit>(dialog, "finalText");
        const QString listed = QStringLiteral("<html><body><ul>\n\t<li>A [1]</li>\n</ul></body></html>");

        // The mod changes after the dialog was opened. The ticked box then makes the list anew,
        // and it still has to show "A", so the details must have been copied at the start.
        details.name = QStringLiteral("Replaced");
        mod->setDetails(details);
        child<QCheckBox>(dialog, "versionCheckBox")->setChecked(true);
        QCOMPARE(text->toPlainText(), listed);

        // Drops the test's own reference to the mod. Making the list again must not go back to the
        // pointer that was passed in.
        mod.reset();
        child<QCheckBox>(dialog, "authorsCheckBox")->setChecked(true);
        // The details name no authors, so ticking that box leaves the line as it was.
        QCOMPARE(text->toPlainText(), listed);
    }

    // A mod's home page and name are its file's text: the Markdown preview shows them and loads
    // nothing they name.
    void modListPreviewLoadsNothingFromTheMods()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString local = dir.filePath(QStringLiteral("local.png"));
        // The picture really exists, so a preview that treated the name as markup would have
        // something to load.
        QVERIFY(QImage(4, 4, QImage::Format_RGB32).save(local));
        ModDetails details;
        details.name = QStringLiteral("A <img src=\"%1\">").arg(local);
        // The closing bracket would end a Markdown link's address early if it were not escaped,
        // and the rest would then stand outside the link as HTML.
        details.homeUrl = QStringLiteral("https://example.org/)<img src=\"%1\">").arg(local);
        const auto mod = listedMod(details);
        ExportToModListDialog dialog(QStringLiteral("x"), {mod.get()});
        child<QCheckBox>(dialog, "urlCheckBox")->setChecked(true);
        child<QComboBox>(dialog, "formatComboBox")->setCurrentIndex(1);

        auto *view = child<QTextBrowser>(dialog, "resultText");
        // The preview may be filled after the format changes, so this waits for its text while
        // events run.
        QTRY_VERIFY(view->toPlainText().contains(QStringLiteral("A <img")));
        const QTextDocument *preview = view->document();
        const QString html = preview->toHtml();
        // toHtml() writes a literal "<" as an entity, so "<img" can appear here only if the
        // document holds a real image.
        QVERIFY2(!html.contains(QStringLiteral("<img")), qPrintable(html));
        // The name has to be shown in full as text; removing the markup from it would not be
        // enough.
        QVERIFY2(preview->toPlainText().contains(details.name), qPrintable(preview->toPlainText()));
    }

    void modListSaveFailureKeepsDialogOpen()
    {
        ExportToModListDialog dialog(QStringLiteral("x"), {});
        QTemporaryDir dir;
        SaveAnswer save;
        save.answer = dir.filePath(QStringLiteral("missing/folder/list.html"));
        // A plain file stands where the path needs a folder, so saving fails even if the dialog
        // tries to create missing parent folders.
        TestFiles::write(dir.filePath(QStringLiteral("missing")), "a file, not a folder");
        dialog.askSaveFile = save.asker();
        dialog.show();
        dialog.done(QDialog::Accepted);
        QVERIFY(dialog.isVisible());

        // The same function is asked again and now returns a path that can be written, so the user
        // can retry in the open dialog.
        save.answer = dir.filePath(QStringLiteral("list.html"));
        dialog.done(QDialog::Accepted);
        QVERIFY(!dialog.isVisible());
        // Without mods the frame of the list is still written, with an empty line between its
        // tags.
        QCOMPARE(TestFiles::read(save.answer), QByteArray("<html><body><ul>\n\t\n</ul></body></html>"));
    }
};

// Supplies main() with a QApplication, which the dialogs and topLevelWidgets() depend on.
QTEST_MAIN(ExportDialogsTest)
#include "ExportDialogsTest.moc"
