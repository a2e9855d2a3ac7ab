/*
 * Builds the about dialog from made-up build data and reads the result back from its named child
 * widgets. One test compares the visible build lines for set and empty values; the other puts
 * markup and quotes into the build data and checks which characters reach the title, the labels,
 * the link and the credits.
 */
#include "ui/dialogs/AboutDialog.h"

#include "core/BuildInfo.h"
#include "resources/ResourceBundles.h"

#include <QLabel>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>

namespace {

BuildInfo buildOf(const QString &platform, const QString &date, const QString &commit, const QString &channel)
{
    // Fields not set below keep the values of the running build, so the dialog gets a complete
    // record.
    BuildInfo build = BuildInfo::current();
    build.buildPlatform = platform;
    build.buildDate = date;
    build.gitCommit = commit;
    build.versionChannel = channel;
    return build;
}

} // namespace

// The data table carries BuildInfo in a QVariant, which needs the type declared to the meta-type
// system.
Q_DECLARE_METATYPE(BuildInfo)

class AboutDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ResourceBundles::registerAll(); }

    // The build lines under the separator, in their order; a line without a value is hidden.
    void buildLines_data()
    {
        QTest::addColumn<BuildInfo>("build");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("all set") << buildOf("Linux", "2026-12-01", "0123456789abcdef", "main")
                                 << QStringList{"Platform: Linux", "Build date: 2026-12-01",
                                                "Commit: 0123456789abcdef", "Channel: main"};
        QTest::newRow("no commit") << buildOf("Linux", "2026-12-01", "", "main")
                                   << QStringList{"Platform: Linux", "Build date: 2026-12-01", "Channel: main"};
        // With all four values empty no label may be visible, so the expected list is empty too.
        QTest::newRow("nothing known") << buildOf("", "", "", "") << QStringList();
    }

    void buildLines()
    {
        QFETCH(BuildInfo, build);
        QFETCH(QStringList, shown);
        AboutDialog dialog(build, nullptr);
        // A child widget counts as visible only once its window is shown; without this the
        // collected list would stay empty in every row.
        dialog.show();
        QStringList lines;
        for (const char *name : {"platformLabel", "buildDateLabel", "commitLabel", "channelLabel"}) {
            auto *label = dialog.findChild<QLabel *>(name);
            if (label->isVisible())
                lines.append(label->text());
        }
        QCOMPARE(lines, shown);
    }

    // The placeholders of the form and of the credits are all filled; the names from outside the
    // document stay text.
    void placeholdersFilled()
    {
        BuildInfo build = BuildInfo::current();
        // Were this name read as rich text, the credits heading checked below would come out
        // without its tags.
        build.displayName = "<b>Veltrane</b>";
        build.sourceCodeAddress = "https://example.org/src?a=\"b\"";
        build.copyrightLine = "Copyright <i>us</i>";
        AboutDialog dialog(build, nullptr);

        QCOMPARE(dialog.windowTitle(), QStringLiteral("About <b>Veltrane</b>"));
        QCOMPARE(dialog.findChild<QLabel *>("title")->text(), build.displayName);
        QCOMPARE(dialog.findChild<QLabel *>("title")->textFormat(), Qt::PlainText);
        QCOMPARE(dialog.findChild<QLabel *>("copyLabel")->text(), build.copyrightLine);
        QCOMPARE(dialog.findChild<QLabel *>("copyLabel")->textFormat(), Qt::PlainText);
        QCOMPARE(dialog.findChild<QLabel *>("versionLabel")->text(), build.versionText());
        // Quotes in the address have to be escaped, since a bare one would end the href attribute
        // right after "a=".
        QVERIFY(dialog.findChild<QLabel *>("urlLabel")->text().contains(
            "<a href=\"https://example.org/src?a=&quot;b&quot;\">https://example.org/src?a=&quot;b&quot;</a>"));

        const QString credits = dialog.findChild<QTextBrowser *>("creditsText")->toPlainText();
        for (const char *heading : {"<b>Veltrane</b> Developers", "Zephlor Developers", "With special thanks to"})
            QVERIFY2(credits.contains(heading), qPrintable(credits));
        for (const char *placeholder : {"%1", "%2", "%3"})
            QVERIFY2(!credits.contains(placeholder), qPrintable(credits));
        QVERIFY(!dialog.findChild<QTextEdit *>("licenseText")->toPlainText().trimmed().isEmpty());
    }
};

QTEST_MAIN(AboutDialogTest)
#include "AboutDialogTest.moc"
