/*
 * Checks the text InfoFrame builds for mods and packs, and which column ModListView stretches. The
 * tests feed it raw texts, mod details set by hand or small pack archives, then find its labels by
 * object name and read their HTML back through QTextDocument. That separates what a user reads
 * from what a user can click, so escaping, cutting and linking are judged apart. The frame is
 * never shown, so the tests ask for isHidden(), which reports the label's own state.
 */
#include "ui/widgets/InfoFrame.h"
#include "ui/widgets/views/ModListView.h"

#include "minecraft/packs/datapacks/DataPack.h"
#include "minecraft/packs/datapacks/DataPackUtils.h"
#include "minecraft/mod/Mod.h"
#include "minecraft/packs/datapacks/ResourcePack.h"
#include "minecraft/packs/texturepacks/TexturePack.h"
#include "minecraft/packs/texturepacks/TexturePackUtils.h"
#include "tests/common/ToolTipText.h"
#include "tests/minecraft/mod/ModJars.h"
#include "tests/minecraft/mod/PackFixtures.h"

#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Lets QTextDocument parse the HTML, so tags vanish and entities turn back into characters: an
// escaped "&lt;b&gt;" comes out as "<b>", while a real bold tag leaves no trace.
QString shownText(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// Addresses of every link the label's text carries.
QStringList linkTargets(const QLabel *label)
{
    QTextDocument document;
    document.setHtml(label->text());
    QStringList targets;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                targets.append(it.fragment().charFormat().anchorHref());
    // One link can span several fragments, for example when part of it is styled, and would
    // otherwise be listed once for each.
    targets.removeDuplicates();
    return targets;
}

} // namespace

class InfoFrameTest : public QObject {
    Q_OBJECT

private slots:
    void formatCodesBecomeHtml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The reset closes both open tags, the inner one first, so " plain" stands outside the
        // span.
        QTest::newRow("colour, bold and reset")
            << QStringLiteral("§cRed §lbold§r plain")
            << QStringLiteral("<html><span style=\"color: #FF5555;\">Red <b>bold</b></span> plain</html>");
        // Three cases in one: a code without a mapping, a colour letter in upper case, and a lone
        // sign at the end with nothing after it.
        QTest::newRow("unknown codes stay") << QStringLiteral("§k§Cx§") << QStringLiteral("<html>§k§Cx§</html>");
        QTest::newRow("open tags closed at the end")
            << QStringLiteral("§o§nx") << QStringLiteral("<html><i><u>x</u></i></html>");
        QTest::newRow("line feeds") << QStringLiteral("a\nb") << QStringLiteral("<html>a<br>b</html>");
        // The sign before "<" forms no known code, so it stays and the bracket after it is still
        // escaped.
        QTest::newRow("markup is escaped")
            << QStringLiteral("<a href=\"javascript:evil()\">x</a>§<b>")
            << QStringLiteral("<html>&lt;a href=&quot;javascript:evil()&quot;&gt;x&lt;/a&gt;§&lt;b&gt;</html>");
    }

    void formatCodesBecomeHtml()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(InfoFrame::minecraftFormatToHtml(text), expected);
    }

    void longTextsAreCut_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("cut");
        // The document counts one more character than the text: its closing paragraph mark.
        QTest::newRow("290 characters in the document") << 289 << false;
        // With the paragraph mark the count is 291, one over the limit. The cut then keeps 290
        // characters of text, which here is all of them, and adds the dots.
        QTest::newRow("291 characters in the document") << 290 << true;
    }

    void longTextsAreCut()
    {
        QFETCH(int, length);
        QFETCH(bool, cut);
        InfoFrame frame;
        const QString text(length, QLatin1Char('x'));
        frame.setDescriptionText(text);
        frame.setLicenseText(text);
        // Both labels must follow the same limit.
        for (const char *name : {"descriptionLabel", "licenseLabel"}) {
            auto *label = frame.findChild<QLabel *>(name);
            QVERIFY(!label->isHidden());
            const QString shown = shownText(label->text());
            QCOMPARE(shown.endsWith(QStringLiteral("...")), cut);
            QCOMPARE(shown.count(QLatin1Char('x')), cut ? 290 : length);
        }
        QVERIFY(!frame.isHidden());
    }

    void cutNeverSplitsALink()
    {
        InfoFrame frame;
        // The link starts where a cut counted in markup would fall: inside its opening tag.
        frame.setLicenseText(QStringLiteral("License: %1 <a href=\"https://example.org/licence\">MIT</a> %2")
                                 .arg(QString(270, QLatin1Char('n')), QString(20, QLatin1Char('y'))));
        // The visible text before the link is 9 + 270 + 1 = 280 characters and "MIT" ends at 283,
        // so a cut at 290 visible characters falls among the trailing letters and leaves the link
        // whole.
        auto *label = frame.findChild<QLabel *>("licenseLabel");
        const QString shown = shownText(label->text());
        QVERIFY2(!shown.contains(QLatin1Char('<')), qPrintable(shown));
        QVERIFY(shown.endsWith(QStringLiteral("...")));
        // The second target belongs to the dots, which are a link themselves.
        QCOMPARE(linkTargets(label), (QStringList{"https://example.org/licence", "#mod_desc"}));
    }

    void modLinesAreEscapedAndLinkOnlyTheWeb()
    {
        QTemporaryDir dir;
        // The jar is never written; the details set below stand in for what reading it would give.
        Mod mod(QFileInfo(dir.filePath("hostile.jar")));
        ModDetails details;
        details.name = QStringLiteral("<img src=x>§aGreen");
        details.homeUrl = QStringLiteral("https://example.org/mod");
        details.authors = {"<b>Mallory</b>", "Bob"};
        details.description = QStringLiteral("<script>alert(1)</script>");
        // Three kinds of licence: one with a web address, one with a name only, and one whose
        // address is a script. All three names must show, but only the first may become a link.
        details.licenses = {{"MIT", "mit", "https://example.org/mit", {}}, {"Own", {}, {}, {}},
            {"Trap", {}, "javascript:alert(1)", {}}};
        mod.setDetails(details);

        InfoFrame frame;
        frame.showModInfo(mod, QPixmap());
        auto *name = frame.findChild<QLabel *>("nameLabel");
        // The colour code is consumed as a style, while the tags in the name and in the author
        // stay readable as text.
        QCOMPARE(shownText(name->text()), QStringLiteral("<img src=x>Green by <b>Mallory</b>, Bob"));
        QCOMPARE(linkTargets(name), QStringList{"https://example.org/mod"});
        QCOMPARE(shownText(frame.findChild<QLabel *>("descriptionLabel")->text()),
            QStringLiteral("<script>alert(1)</script>"));
        auto *license = frame.findChild<QLabel *>("licenseLabel");
        QCOMPARE(shownText(license->text()), QStringLiteral("License: MIT Own Trap"));
        QCOMPARE(linkTargets(license), QStringList{"https://example.org/mit"});
        QVERIFY(frame.findChild<QLabel *>("issueTrackerLabel")->isHidden());
        QVERIFY(!frame.isHidden());
        // A hovered link's address shows in the tool tip as text.
        const QString hostileLink = QStringLiteral("https://example.org/<img src='file:///nonexistent/zero'>");
        // Emitting the label's signal stands in for the mouse, which has nothing to hover over in
        // a frame that is not shown.
        emit name->linkHovered(hostileLink);
        QCOMPARE(ToolTipText::shown(name->toolTip()), hostileLink);
        QVERIFY(!ToolTipText::hasImage(name->toolTip()));

        frame.resetContents();
        QVERIFY(frame.isHidden());
    }

    void modWithoutNameShowsFileName()
    {
        QTemporaryDir dir;
        // No details are set, so the name has to come from the file and there are no authors to
        // put after " by ".
        Mod mod(QFileInfo(dir.filePath("plain.jar")));
        InfoFrame frame;
        frame.showModInfo(mod, QPixmap());
        const QString shown = shownText(frame.findChild<QLabel *>("nameLabel")->text());
        QVERIFY2(shown.startsWith(QStringLiteral("plain")), qPrintable(shown));
        QVERIFY(!shown.contains(QStringLiteral(" by ")));
    }

    // A pack's description is shown as its text says, escaped once: its markup shows as text,
    // its styles as styles.
    void packLines_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("descriptor"); // "pack.mcmeta" members, or "pack.txt"
        QTest::addColumn<QString>("shown");
        QTest::newRow("resource pack markup") << "resource" << QByteArray(R"("pack_format": 15, "description": "<b>x</b>")")
                                              << "<b>x</b>";
        QTest::newRow("data pack style") << "data"
                                         << QByteArray(R"("pack_format": 15, "description": {"text": "A", "bold": true})")
                                         << "A";
        // The two bytes are the section sign in UTF-8. The literal is split after them because a
        // hex escape runs on over following hex digits and would swallow the "a".
        QTest::newRow("texture pack codes and markup") << "texture" << QByteArray("\xc2\xa7" "aGreen <i>") << "Green <i>";
    }

    void packLines()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, descriptor);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pack.zip"));
        // A texture pack keeps its description as plain text in pack.txt, the other two kinds as
        // JSON in pack.mcmeta. The icon is the same for all.
        const PackFixtures::Entries entries = kind == QLatin1String("texture")
            ? PackFixtures::Entries{{"pack.txt", descriptor}, {"pack.png", ModJars::png(16, 16)}}
            : PackFixtures::Entries{{"pack.mcmeta", PackFixtures::mcmeta(descriptor)}, {"pack.png", ModJars::png(16, 16)}};
        QVERIFY(PackFixtures::make(path, PackFixtures::Form::Zip, entries));

        InfoFrame frame;
        // All three objects refer to the same archive, but only the one matching the row is
        // processed and shown.
        ResourcePack resourcePack{QFileInfo(path)};
        DataPack dataPack{QFileInfo(path)};
        TexturePack texturePack{QFileInfo(path)};
        if (kind == QLatin1String("resource")) {
            QVERIFY(DataPackUtils::process(resourcePack));
            frame.showResourcePackInfo(resourcePack);
        } else if (kind == QLatin1String("data")) {
            QVERIFY(DataPackUtils::process(dataPack));
            frame.showDataPackInfo(dataPack);
        } else {
            QVERIFY(TexturePackUtils::process(texturePack));
            frame.showTexturePackInfo(texturePack);
        }
        auto *name = frame.findChild<QLabel *>("nameLabel");
        // The label shows the file's name without ".zip", and no link, unlike a mod with a home
        // page.
        QCOMPARE(shownText(name->text()), QStringLiteral("Pack"));
        QVERIFY(linkTargets(name).isEmpty());
        QTEST(shownText(frame.findChild<QLabel *>("descriptionLabel")->text()), "shown");
        // The icon label shows because pack.png was read from the archive.
        QVERIFY(!frame.findChild<QLabel *>("iconLabel")->isHidden());
    }

    void ellipsisOpensOneBox()
    {
        InfoFrame frame;
        frame.setDescriptionText(QString(400, QLatin1Char('d')));
        frame.descriptionEllipsisHandler(QStringLiteral("#mod_desc"));
        // A second click while the box is still open must not add another.
        frame.descriptionEllipsisHandler(QStringLiteral("#mod_desc"));
        const auto boxes = frame.findChildren<QMessageBox *>();
        QCOMPARE(boxes.size(), 1);
        // The box holds the full 400 characters, not the cut text of the label.
        QCOMPARE(boxes.first()->text(), QString(400, QLatin1Char('d')));
    }

    void listViewStretchesNameColumn_data()
    {
        QTest::addColumn<QString>("firstHeader");
        QTest::addColumn<int>("stretched");
        QTest::newRow("named first column") << "Name" << 0;
        QTest::newRow("check-box first column") << "" << 1;
    }

    void listViewStretchesNameColumn()
    {
        QFETCH(QString, firstHeader);
        QFETCH(int, stretched);
        QStandardItemModel model(1, 3);
        // An empty first header marks a column that holds only check boxes, so the stretching
        // moves on to the second column.
        model.setHorizontalHeaderLabels({firstHeader, "Second", "Third"});
        ModListView view;
        view.setModel(&model);
        for (int section = 0; section < 3; ++section)
            QCOMPARE(view.header()->sectionResizeMode(section),
                section == stretched ? QHeaderView::Stretch : QHeaderView::Interactive);
        // Left on, this would make the last column take up spare width too, against the one chosen
        // above.
        QVERIFY(!view.header()->stretchLastSection());
    }
};

QTEST_MAIN(InfoFrameTest)
#include "InfoFrameTest.moc"
