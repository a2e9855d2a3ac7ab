/*
 * Checks how ModFilterWidget turns its controls and an optional instance into a filter, in both
 * its extended and its basic form. Each test sets up a bench that serves five game versions,
 * builds a widget and then works the controls exposed by form(). Results are read from
 * getFilter(), the filterChanged signal and changed(). The game list arrives asynchronously, so
 * tests that depend on its rows wait in the event loop first.
 */
#include "ui/widgets/projects/ModFilterWidget.h"

#include "minecraft/MinecraftInstance.h"
#include "tests/ui/dialogs/NewInstanceBench.h"
#include "ui/widgets/CheckComboBox.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using ModPlatform::ModLoaderTypes;

namespace {

QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Compares versions by their text, so a mismatch is reported with readable strings.
QStringList versionTexts(const QList<Version> &versions)
{
    QStringList texts;
    for (const Version &version : versions)
        texts << version.toString();
    return texts;
}

// The metadata service with games 1.13.2 and 1.20.1 (releases), a snapshot, a beta and an alpha.
struct FilterBench {
    NewInstanceBench bench;
    // Must succeed before a widget or an instance is made. The games are served only once the
    // bench itself is ready.
    bool setUp()
    {
        if (!bench.setUp())
            return false;
        bench.serveGames();
        return true;
    }
    // An instance of that game version and loader component; the list of games is not loaded.
    std::unique_ptr<MinecraftInstance> instance(const QString &game, const QString &loaderUid = {})
    {
        // The game component comes first, and the loader is added only when a uid is given.
        QList<QJsonObject> components{ProfileFixture::component(QStringLiteral("net.minecraft"), game, true)};
        if (!loaderUid.isEmpty())
            components << ProfileFixture::component(loaderUid, QStringLiteral("0.15.0"));
        if (!bench.profile.writePack(components))
            return nullptr;
        auto opened = bench.profile.openLoaded();
        // Done after the instance is opened, so that a widget built next starts with an empty game
        // list and sees it arrive late.
        bench.profile.restartIndex();
        return opened;
    }
    bool listLoaded(ModFilterWidget &widget, bool extended) const
    {
        // The basic combo holds the fixed "All Versions" entry from the start, so only a second
        // entry proves that the list has arrived. The extended combo has no such entry.
        return extended ? widget.form().versions->count() > 0 : widget.form().version->count() > 1;
    }
};

} // namespace

class ModFilterWidgetTest : public QObject {
    Q_OBJECT

private slots:
    void matchesGameVersions_data()
    {
        QTest::addColumn<QStringList>("filter");
        QTest::addColumn<QStringList>("versions");
        QTest::addColumn<bool>("matches");
        // An empty filter accepts whatever it is given, whereas a filled filter rejects an empty
        // version list, as the last row shows.
        QTest::newRow("no filter") << QStringList{} << QStringList{"1.20.1"} << true;
        QTest::newRow("one of them") << QStringList{"1.19", "1.20.1"} << QStringList{"1.20.1", "1.21"} << true;
        QTest::newRow("none of them") << QStringList{"1.19"} << QStringList{"1.20.1"} << false;
        QTest::newRow("case matters") << QStringList{"1.20-Pre1"} << QStringList{"1.20-pre1"} << false;
        QTest::newRow("no versions given") << QStringList{"1.19"} << QStringList{} << false;
    }
    void matchesGameVersions()
    {
        QFETCH(QStringList, filter);
        QFETCH(QStringList, versions);
        ModFilterWidget::Filter record;
        for (const QString &text : filter)
            record.versions << Version(text);
        QTEST(record.matchesGameVersions(versions), "matches");
    }

    void formsWithoutInstance_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::newRow("extended") << true;
        QTest::newRow("basic") << false;
    }
    void formsWithoutInstance()
    {
        QFETCH(bool, extended);
        FilterBench fixture;
        QVERIFY(fixture.setUp());
        ModFilterWidget widget(nullptr, extended);
        QVERIFY(widget.isHidden());
        // Children of a hidden widget report themselves as not visible, so the checks below mean
        // something only after this call.
        widget.show();
        const ModFilterWidget::Form &form = widget.form();
        // Both of these stay hidden in either form when there is no instance.
        QVERIFY(!form.environmentGroup->isVisible());
        QVERIFY(!form.hideInstalled->isVisible());
        QCOMPARE(form.versions->isVisible(), extended);
        QCOMPARE(form.version->isVisible(), !extended);
        QCOMPARE(form.disclosureGroup->isVisible(), extended);
        QCOMPARE(form.openSource->isVisible(), extended);
        QCOMPARE(form.showMoreButton->isVisible(), extended);
        QVERIFY(!form.extendedModLoadersWidget->isVisible());
        QVERIFY(widget.getFilter()->versions.isEmpty());
        // The rows arrive while the models are watched.
        QAbstractItemModelTester tester(extended ? form.versions->model() : form.version->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Spins the event loop until the list arrives, which lets the model tester check the row
        // insertions.
        QTRY_VERIFY(fixture.listLoaded(widget, extended));
        if (extended) {
            QCOMPARE(form.versions->checkedTexts(), QStringList{});
            form.showMoreButton->click();
            QVERIFY(form.extendedModLoadersWidget->isVisible());
            QVERIFY(!form.showMoreButton->isVisible());
            return;
        }
        // Only the two releases are offered, newest first. The snapshot, beta and alpha are left
        // out.
        QCOMPARE(itemTexts(form.version), (QStringList{"All Versions", "1.20.1", "1.13.2"}));
        QSignalSpy changed(&widget, &ModFilterWidget::filterChanged);
        form.version->setCurrentIndex(1);
        QCOMPARE(versionTexts(widget.getFilter()->versions), QStringList{"1.20.1"});
        form.version->setCurrentIndex(0);
        QVERIFY(widget.getFilter()->versions.isEmpty());
        // One signal for picking 1.20.1 and one for going back to "All Versions", which empties
        // the version filter.
        QCOMPARE(changed.size(), 2);
    }

    void showAllVersionsListsEveryType()
    {
        FilterBench fixture;
        QVERIFY(fixture.setUp());
        ModFilterWidget widget(nullptr, true);
        QTRY_COMPARE(widget.form().versions->count(), 2);
        QSignalSpy changed(&widget, &ModFilterWidget::filterChanged);
        widget.form().showAllVersions->setChecked(true);
        // The two releases plus the snapshot, the beta and the alpha. The count is compared
        // without waiting, so the rows must change during the toggle itself.
        QCOMPARE(widget.form().versions->count(), 5);
        widget.form().showAllVersions->setChecked(false);
        QCOMPARE(widget.form().versions->count(), 2);
        // Showing more types alters what can be picked, not what is picked, so the filter must not
        // report a change.
        QCOMPARE(changed.size(), 0);
        QVERIFY(!widget.changed());
    }

    void choicesFillTheFilterInTheirOrder()
    {
        FilterBench fixture;
        QVERIFY(fixture.setUp());
        ModFilterWidget widget(nullptr, true);
        const ModFilterWidget::Form &form = widget.form();
        QSignalSpy changed(&widget, &ModFilterWidget::filterChanged);
        form.loaders.at(9)->setChecked(true); // Rift, hidden behind "Show More"
        form.loaders.at(3)->setChecked(true); // Quilt
        QCOMPARE(widget.getFilter()->loaders, ModLoaderTypes(ModPlatform::Rift | ModPlatform::Quilt));
        // Ticked in reverse on purpose: box 2 (Alpha) before box 0 (Release). The filter must
        // still list Release first, following the order of the boxes and not of the clicks. The
        // disclosures below are checked the same way.
        form.releases.at(2)->setChecked(true);
        form.releases.at(0)->setChecked(true);
        QCOMPARE(widget.getFilter()->releases,
                 (QList{ModPlatform::IndexedVersionType::Release, ModPlatform::IndexedVersionType::Alpha}));
        form.disclosures.at(14)->setChecked(true);
        form.disclosures.at(0)->setChecked(true);
        QCOMPARE(widget.getFilter()->disclosures,
                 (QList{ModPlatform::DisclosureType::AiContent, ModPlatform::DisclosureType::Archived}));
        form.openSource->setChecked(true);
        QVERIFY(widget.getFilter()->openSource);
        // Two loaders, two release types, two disclosures and the open source box, with one signal
        // for each toggle.
        QCOMPARE(changed.size(), 7);
        // Asking also resets the answer: the first call reports the choices above, and the second
        // finds nothing new since then.
        QVERIFY(widget.changed());
        QVERIFY(!widget.changed());
    }

    void categoriesAreReplaced()
    {
        FilterBench fixture;
        QVERIFY(fixture.setUp());
        ModFilterWidget widget(nullptr, true);
        widget.setCategories({{QStringLiteral("old"), QStringLiteral("old")}});
        widget.setCategories({{QStringLiteral("tech-magic"), QStringLiteral("tm")},
                              {QStringLiteral("food&drink"), QStringLiteral("fd")}});
        // No events are processed between the two setCategories() calls and this search, so a box
        // from the first set that was merely scheduled for deletion would still be counted here.
        const auto boxes = widget.form().categoryGroup->findChildren<QCheckBox *>();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.at(0)->text(), QStringLiteral("tech magic"));
        // A single ampersand in a button's text marks a keyboard shortcut in Qt, so it has to be
        // doubled to be displayed.
        QCOMPARE(boxes.at(1)->text(), QStringLiteral("food&&drink"));
        QSignalSpy changed(&widget, &ModFilterWidget::filterChanged);
        boxes.at(0)->setChecked(true);
        boxes.at(1)->setChecked(true);
        boxes.at(0)->setChecked(false);
        boxes.at(0)->setChecked(true);
        // Categories follow the order of ticking, unlike the release types. Ticking tm and fd
        // gives tm, fd; clearing tm leaves fd; ticking tm again puts it last.
        QCOMPARE(widget.getFilter()->categoryIds, (QStringList{"fd", "tm"}));
        QCOMPARE(changed.size(), 4);
    }

    void instanceVersionSurvivesALateList_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QString>("game");
        QTest::addColumn<QStringList>("ticked"); // extended form: what the combo ticks
        QTest::newRow("extended, listed version") << true << "1.20.1" << QStringList{"1.20.1"};
        // The version has no row to tick, yet the filter must keep it.
        QTest::newRow("extended, unlisted version") << true << "23w13a" << QStringList{};
        // The last column is not used by the basic form, whose current text is compared with the
        // game version instead.
        QTest::newRow("basic, listed version") << false << "1.20.1" << QStringList{};
    }
    void instanceVersionSurvivesALateList()
    {
        QFETCH(bool, extended);
        QFETCH(QString, game);
        QFETCH(QStringList, ticked);
        FilterBench fixture;
        QVERIFY(fixture.setUp());
        auto instance = fixture.instance(game, QStringLiteral("net.fabricmc.fabric-loader"));
        QVERIFY(instance);
        ModFilterWidget widget(instance.get(), extended);
        // The filter takes the instance's version during construction, before there is any row to
        // select.
        QCOMPARE(versionTexts(widget.getFilter()->versions), QStringList{game});
        QVERIFY(widget.getFilter()->loaders & ModPlatform::Fabric);
        QVERIFY(widget.form().loaders.at(2)->isChecked());
        // Guards the premise of the test: if the list were already loaded, its late arrival would
        // not be exercised.
        QVERIFY(!fixture.listLoaded(widget, extended));
        // Created after the widget, so it counts only signals caused by the list arriving.
        QSignalSpy changed(&widget, &ModFilterWidget::filterChanged);
        QTRY_VERIFY(fixture.listLoaded(widget, extended));
        // Leaves time for events queued behind the arrival of the rows, which could otherwise
        // reset the filter after the checks had passed.
        QTest::qWait(50);
        QCOMPARE(versionTexts(widget.getFilter()->versions), QStringList{game});
        QCOMPARE(changed.size(), 0);
        if (extended)
            QCOMPARE(widget.form().versions->checkedTexts(), ticked);
        else
            QCOMPARE(widget.form().version->currentText(), game);
    }

    void overriddenLoadersWin()
    {
        FilterBench fixture;
        QVERIFY(fixture.setUp());
        auto instance = fixture.instance(QStringLiteral("1.20.1"), QStringLiteral("net.minecraftforge"));
        QVERIFY(instance);
        // Both settings are written before the widget is built, since the filter is read straight
        // after construction.
        instance->settingsObject()->setValue(QStringLiteral("OverrideModDownloadLoaders"), true);
        instance->settingsObject()->setValue(QStringLiteral("ModDownloadLoaders"), QStringLiteral("[\"fabric\",\"quilt\"]"));
        ModFilterWidget widget(instance.get(), false);
        // An exact match, so the Forge loader from the instance's own components must be replaced
        // by the override and not merged with it.
        QCOMPARE(widget.getFilter()->loaders, ModLoaderTypes(ModPlatform::Fabric | ModPlatform::Quilt));
        QVERIFY(widget.form().loaders.at(2)->isChecked() && widget.form().loaders.at(3)->isChecked());
        QVERIFY(!widget.form().loaders.at(1)->isChecked());
    }
};

QTEST_MAIN(ModFilterWidgetTest)
#include "ModFilterWidgetTest.moc"
