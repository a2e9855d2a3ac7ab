/*
 * Checks the dialog for copying an instance: which link and clone boxes a file system permits, how
 * ticking one box locks or frees the others, and how the options and the name reach the caller.
 * Before each run init() builds a new fixture and instance, and openDialog() gives the dialog a
 * lookup that reports a fixed file system name, so the disk of the test machine has no influence.
 * The link tests condense the boxes and the resulting record into short strings, by linkBoxes()
 * and chosenLinks(), and compare those with the table. The remaining tests cover the select-all
 * box, the name field and the layout on a small screen.
 */
#include "ui/dialogs/instance/CopyInstanceDialog.h"

#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"
#include "ui/WindowSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Check boxes are named by their first letters in the tables: s symbolic, h hard, r recursive,
// d don't link saves, c clone. A capital letter is checked, a lower-case one unchecked; a
// letter in brackets is disabled.
QString linkBoxes(const CopyInstanceDialog &dialog)
{
    QString text;
    // This order fixes the position of each letter in the expected strings, and chosenLinks() uses
    // the same one.
    for (const char *name :
         {"symbolicLinksCheckbox", "hardLinksCheckbox", "recursiveLinkCheckbox", "dontLinkSavesCheckbox",
          "useCloneCheckbox"}) {
        const auto *box = dialog.findChild<QCheckBox *>(QLatin1String(name));
        const QChar letter = box->isChecked() ? QChar::fromLatin1(name[0]).toUpper() : QChar::fromLatin1(name[0]);
        // The clone box's object name begins with u, so its letter is replaced by c here.
        const QChar shown = name[0] == 'u' ? (box->isChecked() ? u'C' : u'c') : letter;
        text += box->isEnabled() ? QString(shown) : QStringLiteral("[%1]").arg(shown);
    }
    return text;
}

// The record knows nothing of disabled boxes, so there are no brackets: boxes shown as
// "[s]H[R]d[c]" go with the record "sHRdc".
QString chosenLinks(const InstanceCopyOptions &options)
{
    QString text;
    text += options.useSymLinks ? u'S' : u's';
    text += options.useHardLinks ? u'H' : u'h';
    text += options.linkRecursively ? u'R' : u'r';
    text += options.dontLinkSaves ? u'D' : u'd';
    text += options.useClone ? u'C' : u'c';
    return text;
}

} // namespace

class CopyInstanceDialogTest : public QObject {
    Q_OBJECT

private:
    // Declared before the instance, which points into the fixture, so that members destroyed in
    // reverse order release the instance first.
    std::unique_ptr<InstanceFixture> m_fixture;
    std::unique_ptr<TestInstance> m_instance;

    // The lookup ignores the path it is asked about. It captures the name by value, so it stays
    // usable after this function has returned.
    std::unique_ptr<CopyInstanceDialog> openDialog(const QString &fileSystem)
    {
        return std::make_unique<CopyInstanceDialog>(*m_instance, nullptr, nullptr, nullptr,
                                                    [fileSystem](const QString &) { return fileSystem; });
    }

    static QCheckBox *box(const CopyInstanceDialog &dialog, const char *name)
    {
        return dialog.findChild<QCheckBox *>(QLatin1String(name));
    }

    static QPushButton *ok(const CopyInstanceDialog &dialog)
    {
        return dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    }

private slots:
    // Qt Test calls this before every test function and again for every data row, so no row sees
    // changes made by an earlier one. If a check fails here, the test body is not run.
    void init()
    {
        m_fixture = std::make_unique<InstanceFixture>();
        QVERIFY(m_fixture->isValid());
        QVERIFY(m_fixture->writeInstance(QStringLiteral("instances"), QStringLiteral("pack"), "name=Pack\n"));
        const QString root = m_fixture->instanceRoot(QStringLiteral("instances"), QStringLiteral("pack"));
        m_instance = std::make_unique<TestInstance>(&m_fixture->global(), m_fixture->openSettings(root), root);
    }

    void cleanup()
    {
        // The instance goes first because it was given a pointer to the fixture's global settings.
        m_instance.reset();
        m_fixture.reset();
    }

    // What the file system that Qt names on Linux allows, as the dialog opens.
    void supportFollowsTheFileSystem_data()
    {
        QTest::addColumn<QString>("fileSystem");
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<QString>("label");
        QTest::newRow("vfat") << "vfat" << "[s][h][r][d][c]" << "Reflinks aren't supported on FAT";
        QTest::newRow("exfat") << "exfat" << "[s][h][r][d][c]" << "Reflinks aren't supported on FAT";
        // An unrecognised file system still offers symbolic and hard links; only cloning is
        // withheld.
        QTest::newRow("tmpfs") << "tmpfs" << "sh[r][d][c]" << "Reflinks aren't supported on UNKNOWN";
        QTest::newRow("ext4") << "ext4" << "sh[r][d][c]" << "Reflinks aren't supported on EXT";
        // Recursion and the saves option start disabled even here, because they depend on a kind
        // of link being ticked first.
        QTest::newRow("btrfs") << "btrfs" << "sh[r][d]c" << "Reflinks are supported on BTRFS";
        QTest::newRow("xfs") << "xfs" << "sh[r][d]c" << "Reflinks are supported on XFS";
    }

    void supportFollowsTheFileSystem()
    {
        QFETCH(QString, fileSystem);
        QFETCH(QString, boxes);
        QFETCH(QString, label);
        const auto dialog = openDialog(fileSystem);
        QCOMPARE(linkBoxes(*dialog), boxes);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("cloneSupportedLabel"))->text(), label);
        // Everything is copied at first.
        QVERIFY(box(*dialog, "selectAllCheckbox")->isChecked());
        QVERIFY(CopyInstanceDialog::allCopyOptionsSet(dialog->getChosenOptions()));
        // The record starts without any link or clone on every file system; only the enabled state
        // of the boxes differs between the rows.
        QCOMPARE(chosenLinks(dialog->getChosenOptions()), QStringLiteral("shrdc"));
        QVERIFY(ok(*dialog)->isEnabled());
    }

    // Clicks in order, then the boxes and the record. Each row starts from a fresh dialog.
    void linkCascade_data()
    {
        QTest::addColumn<QString>("fileSystem");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<QString>("chosen");
        // Hard links force recursion: its box becomes ticked and locked, while the saves option
        // becomes free to choose.
        QTest::newRow("hard links") << "ext4" << QStringList{"hardLinksCheckbox"} << "[s]H[R]d[c]" << "sHRdc";
        QTest::newRow("hard links and back") << "btrfs" << QStringList{"hardLinksCheckbox", "hardLinksCheckbox"}
                                             << "sh[r][d]c" << "shrdc";
        // The first click gives "[s]H[R]d[c]" and the second ticks the saves option. Unticking
        // hard links must then clear and lock both dependent boxes, or a stale D would remain in
        // the record.
        QTest::newRow("hard links, saves kept, back")
            << "ext4" << QStringList{"hardLinksCheckbox", "dontLinkSavesCheckbox", "hardLinksCheckbox"}
            << "sh[r][d][c]" << "shrdc";
        // Unlike hard links, symbolic links leave recursion as a free choice, so r is enabled but
        // not ticked. Cloning is locked although btrfs supports it.
        QTest::newRow("symbolic links") << "btrfs" << QStringList{"symbolicLinksCheckbox"} << "S[h]rd[c]" << "Shrdc";
        QTest::newRow("symbolic links and back")
            << "ext4" << QStringList{"symbolicLinksCheckbox", "symbolicLinksCheckbox"} << "sh[r][d][c]" << "shrdc";
        QTest::newRow("symbolic links recursively")
            << "ext4" << QStringList{"symbolicLinksCheckbox", "recursiveLinkCheckbox"} << "S[h]Rd[c]" << "ShRdc";
        // Cloning excludes both kinds of link, and with them the two options that depend on links.
        QTest::newRow("clone") << "btrfs" << QStringList{"useCloneCheckbox"} << "[s][h][r][d]C" << "shrdC";
        QTest::newRow("clone and back") << "btrfs" << QStringList{"useCloneCheckbox", "useCloneCheckbox"}
                                        << "sh[r][d]c" << "shrdc";
    }

    void linkCascade()
    {
        QFETCH(QString, fileSystem);
        QFETCH(QStringList, clicks);
        QFETCH(QString, boxes);
        QFETCH(QString, chosen);
        const auto dialog = openDialog(fileSystem);
        for (const QString &name : std::as_const(clicks)) {
            QCheckBox *clicked = box(*dialog, qPrintable(name));
            // click() does nothing on a disabled box, so this is checked at each step. Some boxes
            // become enabled only through an earlier click, such as dontLinkSavesCheckbox after
            // hardLinksCheckbox.
            QVERIFY2(clicked->isEnabled(), qPrintable(name));
            clicked->click();
        }
        QCOMPARE(linkBoxes(*dialog), boxes);
        QCOMPARE(chosenLinks(dialog->getChosenOptions()), chosen);
    }

    void selectAllFollowsTheCopyOptions()
    {
        const auto dialog = openDialog(QStringLiteral("ext4"));
        QCheckBox *selectAll = box(*dialog, "selectAllCheckbox");
        // Clearing one option has to clear select-all without that change running back and
        // clearing the other options, which is why the saves are checked too.
        box(*dialog, "copyModsCheckbox")->click();
        QVERIFY(!selectAll->isChecked());
        QVERIFY(!dialog->getChosenOptions().copyMods);
        QVERIFY(dialog->getChosenOptions().copySaves);
        QVERIFY(box(*dialog, "copySavesCheckbox")->isChecked());
        // Ticking the last missing option brings select-all back without a click on it.
        box(*dialog, "copyModsCheckbox")->click();
        QVERIFY(selectAll->isChecked());

        // Select-all is ticked at this point, so the first click clears all eight options and the
        // second one sets them again.
        selectAll->click();
        const InstanceCopyOptions none = dialog->getChosenOptions();
        QVERIFY(!none.copySaves && !none.keepPlayTime && !none.copyGameOptions && !none.copyResourcePacks &&
                !none.copyShaderPacks && !none.copyServers && !none.copyMods && !none.copyScreenshots);
        selectAll->click();
        QVERIFY(CopyInstanceDialog::allCopyOptionsSet(dialog->getChosenOptions()));
    }

    void uncopiedSavesAreNotKeptUnlinked()
    {
        const auto dialog = openDialog(QStringLiteral("ext4"));
        // A kind of link has to be ticked first, since the saves option is disabled until then.
        box(*dialog, "symbolicLinksCheckbox")->click();
        box(*dialog, "dontLinkSavesCheckbox")->click();
        QVERIFY(dialog->getChosenOptions().dontLinkSaves);
        // Saves that are not copied leave nothing to exempt from linking, so the option must go
        // from the box and from the record.
        box(*dialog, "copySavesCheckbox")->click();
        QVERIFY(!box(*dialog, "dontLinkSavesCheckbox")->isChecked());
        QVERIFY(!dialog->getChosenOptions().dontLinkSaves);
    }

    void okNeedsAName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("name") << "Copy" << true;
        QTest::newRow("blanks") << "   " << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("padded") << "  Copy " << true;
    }

    void okNeedsAName()
    {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        const auto dialog = openDialog(QStringLiteral("ext4"));
        dialog->findChild<QLineEdit *>(QStringLiteral("instNameTextBox"))->setText(name);
        QCOMPARE(ok(*dialog)->isEnabled(), enabled);
        // The name is handed out trimmed: "  Copy " becomes "Copy", and three blanks become an
        // empty name, which is why OK is disabled for them.
        QCOMPARE(dialog->instName(), name.trimmed());
    }

    // A 1366x768 screen at 150 % leaves 911x512 logical pixels: fitted to that as it opens, the
    // dialog keeps OK, Cancel and Help on the screen, the options scrolling above them.
    void buttonsStayOnASmallScreen()
    {
        const auto dialog = openDialog(QStringLiteral("ext4"));
        const QRect screen(0, 0, 911, 512);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // Done after the window is exposed, so the size being fitted is the one the dialog really
        // opened with.
        dialog->setGeometry(WindowSettings::fitted(QRect(QPoint(0, 0), dialog->size()), QSize(), screen, 1.0));
        // Applies the layout at once; otherwise the button positions read below could still belong
        // to the old size.
        dialog->layout()->activate();
        QVERIFY2(screen.contains(dialog->geometry()), qPrintable(QStringLiteral("%1x%2").arg(dialog->width()).arg(dialog->height())));
        for (const QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons()) {
            // A button's own position is relative to its parent, so it is mapped into the dialog's
            // coordinates before being compared with the dialog's rectangle.
            const QRect shown(button->mapTo(dialog.get(), QPoint(0, 0)), button->size());
            QVERIFY2(dialog->rect().contains(shown) && button->isVisibleTo(dialog.get()), qPrintable(button->text()));
        }
    }

    void sourceWithoutANameCannotBeCopiedAsIs()
    {
        // The name is emptied before the dialog opens, and nothing is typed afterwards, so OK
        // reflects only what the dialog took from the instance.
        m_instance->assignName(QString());
        const auto dialog = openDialog(QStringLiteral("ext4"));
        QVERIFY(!ok(*dialog)->isEnabled());
    }
};

// Widgets need a QApplication, which this macro creates before running the tests. The moc output
// is included after it because the Q_OBJECT class is defined in a source file rather than a
// header.
QTEST_MAIN(CopyInstanceDialogTest)
#include "CopyInstanceDialogTest.moc"
