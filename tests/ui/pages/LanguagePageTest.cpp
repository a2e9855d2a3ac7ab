/*
 * Checks when a picked language takes effect and when it is stored. The page works on callbacks
 * over a small item model: applying a key records it and makes it the selected one, which the
 * other callbacks then report. Tests compare the recorded keys with the stored setting, since the
 * first changes on a pick and the second only on apply.
 */
#include "ui/pages/global/launcher/LanguagePage.h"

#include "tests/ui/pages/SettingsPageFixture.h"
#include "ui/widgets/settings/LanguageSelectionWidget.h"

#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <memory>

// The language page over a translations model of three languages.
class LanguagePageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SettingsPageFixture> m_env;
    std::unique_ptr<QStandardItemModel> m_model;
    QString m_selected;
    QStringList m_applied;

    std::unique_ptr<LanguagePage> makePage() { return std::make_unique<LanguagePage>(); }

private slots:
    void init()
    {
        m_env = std::make_unique<SettingsPageFixture>(
            SettingsPageFixture::Keys{{"Language", QString()}, {"UseSystemLocale", false}});
        m_model = std::make_unique<QStandardItemModel>();
        for (const QString key : {"en_US", "de_DE", "fr_FR"}) {
            auto *item = new QStandardItem(key);
            item->setData(key, Qt::UserRole);
            m_model->appendRow(item);
        }
        m_selected = "en_US";
        m_applied.clear();
        LanguageSelectionWidget::Translations translations;
        // The model stays owned by the test; the callbacks use it too, which is why cleanup()
        // drops the fixture before the model.
        translations.model = m_model.get();
        translations.applyLanguage = [this](const QString &key) {
            m_applied.append(key);
            m_selected = key;
            return true;
        };
        translations.refreshLanguage = [](const QString &) {};
        translations.currentLanguageIndex = [this] {
            // Looks the key up in the role the rows were filled with and stops at the first hit. A
            // key without a row, such as "xx_XX", finds nothing, and value(0) then gives an
            // invalid index.
            const auto found = m_model->match(m_model->index(0, 0), Qt::UserRole, m_selected, 1, Qt::MatchExactly);
            return found.value(0);
        };
        translations.selectedLanguage = [this] { return m_selected; };
        m_env->translations = translations;
    }

    void cleanup()
    {
        m_env.reset();
        m_model.reset();
    }

    // A picked language shows at once but is stored only by apply.
    void storesPickedLanguageOnApply_data()
    {
        QTest::addColumn<bool>("applied");
        QTest::newRow("applied") << true;
        QTest::newRow("dialog cancelled") << false;
    }

    void storesPickedLanguageOnApply()
    {
        QFETCH(bool, applied);
        auto page = makePage();
        QCOMPARE(page->selectionWidget()->chosenLanguageKey(), "en_US");
        auto *view = page->findChild<QTreeView *>("languageView");
        // Row 1 is "de_DE", so this acts as the user's pick.
        view->setCurrentIndex(m_model->index(1, 0));
        QCOMPARE(m_applied, QStringList{"de_DE"});
        QCOMPARE(m_env->stored("Language").toString(), QString());
        if (applied)
            QVERIFY(page->apply());
        // Destroying the page without apply stands for the cancelled dialog, and must not store
        // the pick.
        page.reset();
        QCOMPARE(m_env->stored("Language").toString(), applied ? "de_DE" : QString());
    }

    // Without a pick the stored language stays, also one the list does not show.
    void keepsUnpickedLanguage()
    {
        m_env->settings->setValue("Language", "xx_XX");
        m_selected = "xx_XX";
        const auto page = makePage();
        QVERIFY(page->apply());
        QCOMPARE(m_env->stored("Language").toString(), "xx_XX");
    }

    void worksWithoutTranslations()
    {
        // The host then offers no translations at all; the page must still open and apply, leaving
        // the setting empty.
        m_env->translations.reset();
        const auto page = makePage();
        QVERIFY(page->apply());
        QCOMPARE(m_env->stored("Language").toString(), QString());
    }
};

QTEST_MAIN(LanguagePageTest)
#include "LanguagePageTest.moc"
