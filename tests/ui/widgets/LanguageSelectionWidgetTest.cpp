/*
 * Drives a LanguageSelectionWidget with an in-memory translation model and checks what it applies,
 * refreshes and stores. The widget reaches the fake only through callbacks, which record the keys
 * they receive and answer from the same selected key that the tests may set directly. Settings are
 * registered and handed to the services object before a widget is built, and each test builds its
 * own fixture first so that the widget is destroyed before it.
 */
#include "ui/widgets/settings/LanguageSelectionWidget.h"

#include "core/settings/INISettingsObject.h"
#include "tests/common/TestServices.h"

#include <QCheckBox>
#include <QLabel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// Stands in for the application's translations model: rows of native name, completeness and key.
struct FakeTranslations {
    QStandardItemModel model;
    // Both query callbacks read this, so assigning it in a test imitates a selection made outside
    // the widget.
    QString selected = QStringLiteral("en_US");
    QStringList applied;
    QStringList refreshed;

    FakeTranslations()
    {
        for (const auto &[name, key] : QList<QPair<QString, QString>>{
                 {"American English", "en_US"}, {"Deutsch", "de_DE"}, {"Français", "fr_FR"}}) {
            auto *item = new QStandardItem(name);
            // The key sits only on the first column's item, which is where rowOf() searches.
            item->setData(key, Qt::UserRole);
            model.appendRow({item, new QStandardItem(QStringLiteral("100%"))});
        }
    }

    QModelIndex rowOf(const QString &key) const
    {
        // The search starts at row 0 in column 0 and stops at the first hit. An unknown key yields
        // an invalid index, not a failure.
        const QModelIndexList found = model.match(model.index(0, 0), Qt::UserRole, key, 1, Qt::MatchExactly);
        return found.isEmpty() ? QModelIndex() : found.first();
    }

    // The callbacks capture this object's address, so it must stay in place and outlive the widget
    // that receives them.
    LanguageSelectionWidget::Translations hooks()
    {
        return {&model,
            [this](const QString &key) {
                applied.append(key);
                selected = key;
                return true;
            },
            [this](const QString &key) {
                // The built-in language has no file to fetch.
                if (key != QStringLiteral("en_US"))
                    refreshed.append(key);
            },
            [this] { return rowOf(selected); },
            [this] { return selected; }};
    }
};

// Member order matters: the settings path comes from dir, and reverse destruction removes the
// settings object before its directory.
struct LanguageFixture {
    QTemporaryDir dir;
    INISettingsObject settings{dir.filePath("global.cfg")};
    TestServices services;
    FakeTranslations translations;

    LanguageFixture()
    {
        settings.registerSettingKey("Language", QString());
        settings.registerSettingKey("UseSystemLocale", false);
        services.settings = &settings;
    }
};

} // namespace

class LanguageSelectionWidgetTest : public QObject {
    Q_OBJECT

private slots:
    // The format box changes the process-wide default locale, so it is put back after each test
    // function.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void rowChangeAppliesLanguageAtOnce()
    {
        LanguageFixture fixture;
        LanguageSelectionWidget widget(fixture.translations.hooks());
        auto *view = widget.findChild<QTreeView *>("languageView");
        QCOMPARE(widget.chosenLanguageKey(), QStringLiteral("en_US"));

        view->setCurrentIndex(fixture.translations.rowOf("de_DE"));
        QCOMPARE(fixture.translations.applied, QStringList{"de_DE"});
        QCOMPARE(fixture.translations.refreshed, QStringList{"de_DE"});
        QCOMPARE(widget.chosenLanguageKey(), QStringLiteral("de_DE"));

        // The current row again, and then the built-in one, which fetches nothing.
        view->setCurrentIndex(fixture.translations.rowOf("de_DE"));
        view->setCurrentIndex(fixture.translations.rowOf("en_US"));
        // Selecting de_DE a second time adds no entry because that row is already current.
        // Returning to en_US is applied but adds nothing to refreshed.
        QCOMPARE(fixture.translations.applied, (QStringList{"de_DE", "en_US"}));
        QCOMPARE(fixture.translations.refreshed, QStringList{"de_DE"});
    }

    void languageSettingMovesCurrentRow()
    {
        LanguageFixture fixture;
        LanguageSelectionWidget widget(fixture.translations.hooks());
        // Set before the setting is written, so that anything reading the callbacks during the
        // change already sees fr_FR.
        fixture.translations.selected = QStringLiteral("fr_FR");
        fixture.settings.setValue("Language", "fr_FR");
        QCOMPARE(widget.chosenLanguageKey(), QStringLiteral("fr_FR"));
    }

    void formatBoxSwitchesLocaleAndStoresChoice()
    {
        LanguageFixture fixture;
        // Chosen before construction, because clearing the box later must bring back this
        // language's locale and not the system's.
        fixture.translations.selected = QStringLiteral("de_DE");
        LanguageSelectionWidget widget(fixture.translations.hooks());
        auto *box = widget.findChild<QCheckBox *>("formatCheckbox");
        QVERIFY(!box->isChecked());

        box->setChecked(true);
        QCOMPARE(fixture.settings.value("UseSystemLocale").toBool(), true);
        QCOMPARE(QLocale().name(), QLocale::system().name());
        box->setChecked(false);
        QCOMPARE(fixture.settings.value("UseSystemLocale").toBool(), false);
        QCOMPARE(QLocale().name(), QStringLiteral("de_DE"));
    }

    void emptyHelpAddressLinksNowhere()
    {
        LanguageFixture fixture;
        LanguageSelectionWidget widget(fixture.translations.hooks());
        widget.retranslateTexts();
        QVERIFY(widget.findChild<QLabel *>("helpUsLabel")->text().contains(QStringLiteral("href=\"\"")));
        QCOMPARE(widget.findChild<QCheckBox *>("formatCheckbox")->text(), QStringLiteral("Use system regional standards"));
    }
};

QTEST_MAIN(LanguageSelectionWidgetTest)
#include "LanguageSelectionWidgetTest.moc"
