/*
 * Checks the appearance page against stored settings, the loaded themes and the colours that are
 * really drawn. The fixture, rebuilt for every test, holds the settings, the theme registry and
 * the records of announced cats and opened folders. A test usually stores values, makes the page,
 * which reads them while it is built, changes a control and then looks at the store. Some choices
 * wait for apply(), while a picked theme or cat takes effect at once. The drawing test grabs the
 * shown page as an image and measures contrast in it.
 */
#include "ui/pages/global/launcher/AppearancePage.h"

#include "tests/common/ImageChecks.h"
#include "tests/common/TestFiles.h"
#include "tests/ui/pages/SettingsPageFixture.h"
#include "ui/themes/ThemeRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <memory>

namespace {

// The starting values of the settings, which several tests rely on without setting them: the
// reload test expects the theme "veltrane" and the cat test expects "tamble" to be the current
// entry.
const SettingsPageFixture::Keys appearanceKeys{
    {"ApplicationTheme", QStringLiteral("veltrane")},
    {"IconTheme", QStringLiteral("flat_white")},
    {"BackgroundCat", QStringLiteral("tamble")},
    {"ConsoleFont", QStringLiteral("Monospace")},
    {"ConsoleFontSize", 10},
    {"EnableCat", false},
    {"TheCat", false},
    {"CatOpacity", 100},
    {"CatFit", QStringLiteral("fit")},
};

// The first block of the preview whose text starts so.
QTextBlock previewLine(const AppearanceWidget &widget, const QString &start)
{
    // Walks the document block by block, one block for each line of the preview. The returned
    // block points into the page's document, so it may be used only while the page lives.
    const QTextDocument *document = widget.findChild<QTextEdit *>("consolePreview")->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.text().startsWith(start))
            return block;
    }
    // A default-built block is invalid and has an empty text, so a missing line fails the caller's
    // comparison.
    return {};
}

// Where the page draws a widget's text and where its box (a button's face, a check box's mark, a
// number field), in the page's own measure; an empty box for a widget that has none.
struct DrawnParts {
    QRect text;
    QRect box;
};

// Returns rectangles in page coordinates, so they can be used directly on an image grabbed from
// the page. What counts as text or box depends on the kind of widget.
DrawnParts drawnParts(QWidget *page, QWidget *widget)
{
    const QPoint at = widget->mapTo(page, QPoint(0, 0));
    // A check box can be wider than its mark and text together, so its own rectangle would take in
    // empty ground. The style is asked for both parts, and its answers, relative to the widget,
    // are shifted to the page.
    if (auto *check = qobject_cast<QCheckBox *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        QStyle *style = check->style();
        return {style->subElementRect(QStyle::SE_CheckBoxContents, &option, check).translated(at),
                style->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check).translated(at)};
    }
    const QRect whole(at, widget->size());
    // The face surrounds the text here, so one rectangle serves as both.
    if (qobject_cast<QPushButton *>(widget) || qobject_cast<QSpinBox *>(widget))
        return {whole, whole};
    // A label has no box. The empty rectangle is not valid, which makes the caller skip the box
    // check.
    return {whole, {}};
}

} // namespace

class AppearancePageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SettingsPageFixture> m_env;
    // Owned by the fixture, so it may be used only between init and cleanup.
    ThemeRegistry *m_themes = nullptr; // the fixture's

    // The page takes its values from the settings when it is built, so a test has to store what it
    // wants shown before it calls this.
    std::unique_ptr<AppearancePage> makePage() { return m_env->makePage<AppearancePage>(); }

private slots:
    void init()
    {
        // The order matters: the theme file is written under a relative path after enter(), and
        // loadThemes() comes last so that it finds the file. Tests pick this theme as "red", the
        // name of its folder, not as "Red", the name inside the file.
        m_env = std::make_unique<SettingsPageFixture>(appearanceKeys);
        QVERIFY(m_env->enter("data"));
        QVERIFY(TestFiles::write("themes/red/theme.json",
                                 R"({"name": "Red", "widgets": "Fusion", "logColors": {"Error": "#ff0000"}})"));
        m_themes = &m_env->loadThemes();
    }

    void cleanup()
    {
        m_env.reset();
    }

    void loadsAndApplies_data()
    {
        // The values are variants because one table serves numbers and texts alike. "shown" and
        // "edited" are what the control holds, an index for a combo box, while "stored" and
        // "after" are what the settings hold.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QVariant>("shown");
        QTest::addColumn<QVariant>("edited"); // invalid: left alone
        QTest::addColumn<QVariant>("after");
        const QVariant none;
        // The box can show only 16 for a stored 30. With no edit, apply() must not write the shown
        // value back, so 30 stays.
        QTest::newRow("font size above range") << "ConsoleFontSize" << QVariant(30) << "fontSizeBox" << QVariant(16)
                                               << none << QVariant(30);
        // A text that is no number shows as 11. The edit to 12 then replaces it in the store.
        QTest::newRow("font size not a number") << "ConsoleFontSize" << QVariant("big") << "fontSizeBox"
                                                << QVariant(11) << QVariant(12) << QVariant(12);
        QTest::newRow("fill") << "CatFit" << QVariant("fill") << "catFitComboBox" << QVariant(1) << none
                              << QVariant("fill");
        // The entry at index 2 is recognised under this spelling too, and apply() leaves the
        // stored text as it is when nothing was picked.
        QTest::newRow("stretch in another spelling") << "CatFit" << QVariant("stretch") << "catFitComboBox"
                                                     << QVariant(2) << none << QVariant("stretch");
        // Picking index 2 writes "strech". Together with the row above, this means that both
        // spellings have to be read as the same entry.
        QTest::newRow("stretch picked") << "CatFit" << QVariant("fit") << "catFitComboBox" << QVariant(0)
                                        << QVariant(2) << QVariant("strech");
        QTest::newRow("opacity") << "CatOpacity" << QVariant(100) << "catOpacitySlider" << QVariant(100)
                                 << QVariant(40) << QVariant(40);
    }

    void loadsAndApplies()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, control);
        QFETCH(QVariant, shown);
        QFETCH(QVariant, edited);
        QFETCH(QVariant, after);
        m_env->settings->setValue(key, stored);
        const auto page = makePage();
        auto *widget = page->findChild<QWidget *>(control);
        // Reads whichever control the row names. A row with another kind of control needs a branch
        // here and one in the edit below, since the last case takes the widget to be a slider.
        const auto value = [widget]() -> QVariant {
            if (auto *spin = qobject_cast<QSpinBox *>(widget))
                return spin->value();
            if (auto *combo = qobject_cast<QComboBox *>(widget))
                return combo->currentIndex();
            return qobject_cast<QSlider *>(widget)->value();
        };
        QCOMPARE(value(), shown);
        if (edited.isValid()) {
            if (auto *spin = qobject_cast<QSpinBox *>(widget))
                spin->setValue(edited.toInt());
            else if (auto *combo = qobject_cast<QComboBox *>(widget))
                combo->setCurrentIndex(edited.toInt());
            else
                qobject_cast<QSlider *>(widget)->setValue(edited.toInt());
        }
        QVERIFY(page->apply());
        // Both sides are compared as text, so 40 and "40" count as equal and the type in the store
        // does not matter.
        QCOMPARE(m_env->stored(key).toString(), after.toString());
    }

    // Switching the cat off greys its settings at once and hides the cat on apply.
    void catSwitch_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("catShown");
        QTest::addColumn<bool>("catShownAfter");
        // Switching the feature off also clears the flag that shows the cat. The second row has
        // that flag set from the start and only checks that switching on leaves it alone.
        QTest::newRow("switched off") << true << true << false;
        QTest::newRow("switched on") << false << true << true;
    }

    void catSwitch()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, catShown);
        QFETCH(bool, catShownAfter);
        m_env->settings->setValue("EnableCat", enabled);
        m_env->settings->setValue("TheCat", catShown);
        const auto page = makePage();
        auto *box = page->findChild<QCheckBox *>("enableCatCheckBox");
        auto *catSettings = page->findChild<QGroupBox *>("catSettingsBox");
        QCOMPARE(catSettings->isEnabled(), enabled);
        box->click();
        // Checked before apply(): the group has to follow the box at once, while the store is
        // checked only after it.
        QCOMPARE(catSettings->isEnabled(), !enabled);
        QVERIFY(page->apply());
        QCOMPARE(m_env->stored("EnableCat").toBool(), !enabled);
        QCOMPARE(m_env->stored("TheCat").toBool(), catShownAfter);
    }

    // A picked theme is stored and applied at once, so it stays when the dialog is cancelled.
    void pickedThemeSurvivesCancel()
    {
        auto page = makePage();
        auto *themes = page->findChild<QComboBox *>("widgetStyleComboBox");
        const int red = themes->findData("red");
        QVERIFY(red >= 0);
        themes->setCurrentIndex(red);
        // Destroying the page without apply() stands for a cancelled dialog.
        page.reset();
        QCOMPARE(m_env->stored("ApplicationTheme").toString(), "red");
        // The colour comes from the theme file written in init, so this proves that the theme was
        // applied and not just that its name was stored.
        QCOMPARE(m_themes->logColors().foreground.value(MessageLevel::Error), QColor("#ff0000"));
    }

    // Picking the stored cat writes nothing, yet the windows are told and the preview redrawn.
    void catPickAnnounced()
    {
        const auto page = makePage();
        auto *cats = page->findChild<QComboBox *>("catPackComboBox");
        const int stored = cats->currentIndex();
        QCOMPARE(cats->currentData().toString(), "tamble");
        const int other = cats->findData("vusk");
        cats->setCurrentIndex(other);
        QCOMPARE(m_env->stored("BackgroundCat").toString(), "vusk");
        QCOMPARE(m_env->catAnnouncements, QList<int>{other});
        // Puts the old cat back in the store behind the page's back. The page still shows the
        // other one, so picking the old cat is a real change of the combo box but no change of the
        // setting.
        m_env->settings->setValue("BackgroundCat", "tamble");
        cats->setCurrentIndex(stored);
        // The list holds combo box indexes in the order they were announced. The extra parentheses
        // keep the comma in the braces from splitting the macro's arguments.
        QCOMPARE(m_env->catAnnouncements, (QList<int>{other, stored}));
    }

    // "Reload All" finds a theme folder made while the page was open and changes no choice.
    void reloadFindsNewTheme()
    {
        const auto page = makePage();
        auto *themes = page->findChild<QComboBox *>("widgetStyleComboBox");
        QCOMPARE(themes->findData("blue"), -1);
        QVERIFY(TestFiles::write("themes/blue/theme.json", R"({"name": "Blue", "widgets": "Fusion"})"));
        // Only pressed, not clicked: the checks stand before the release, so the reload has to
        // happen on the press.
        QTest::mousePress(page->findChild<QPushButton *>("reloadThemesButton"), Qt::LeftButton);
        QVERIFY(themes->findData("blue") >= 0);
        // Refilling a combo box can move its current entry. The reload has to restore the choice
        // and must not store another one on the way.
        QCOMPARE(themes->currentData().toString(), "veltrane");
        QCOMPARE(m_env->stored("ApplicationTheme").toString(), "veltrane");
        QTest::mouseRelease(page->findChild<QPushButton *>("reloadThemesButton"), Qt::LeftButton);
    }

    // The sample lines take the applied theme's colours; on 31 October the error is spookier.
    void previewLines_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("error");
        QTest::newRow("any day") << QDate(2026, 3, 14) << "[ERROR] A spooky error!";
        QTest::newRow("31 October") << QDate(2026, 10, 31) << "[ERROR] OOoooOOOoooo! A spooky error!";
    }

    void previewLines()
    {
        QFETCH(QDate, today);
        QFETCH(QString, error);
        // Applied before the page is made, so that the preview takes its colours from a theme
        // whose error colour is known.
        m_themes->applyWidgetTheme("red", false);
        const auto page = makePage();
        // Replaces the page's calendar with a fixed day. The page is already built by then, so the
        // preview has to be redrawn before it is read.
        page->setToday([today] { return today; });
        page->refreshConsolePreview();
        const QTextBlock line = previewLine(*page, "[ERROR]");
        QCOMPARE(line.text(), error);
        // Reads the colour of the first piece of text in the line, where the level tag stands.
        QCOMPARE(line.begin().fragment().charFormat().foreground().color(), QColor("#ff0000"));
        QVERIFY(previewLine(*page, "[FATAL] A terrifying fatal error!").isValid());
    }

    void opacitySliderFadesCat_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("opacity");
        QTest::newRow("transparent") << 0 << 0.0;
        QTest::newRow("opaque") << 100 << 1.0;
    }

    void opacitySliderFadesCat()
    {
        QFETCH(int, value);
        QFETCH(double, opacity);
        // Starts in the middle so that both rows really move the slider: setting a slider to the
        // value it already has emits no change.
        m_env->settings->setValue("CatOpacity", 50);
        const auto page = makePage();
        page->findChild<QSlider *>("catOpacitySlider")->setValue(value);
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(page->findChild<QPushButton *>("catPreview")->graphicsEffect());
        QVERIFY(effect);
        // The slider's percentage becomes a factor, so 100 gives 1.0. The comparison of doubles is
        // relative, so the expected 0.0 is met only by an exact zero.
        QCOMPARE(effect->opacity(), opacity);
    }

    // A theme picked on the shown page draws the whole page in its colours at once, in each
    // direction between the themes: no text stays in the old theme's colour on the new ground
    // and no button, check mark or number field stays a box of the old theme's colours.
    void pickedThemeRedrawsTheShownPage_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("veltrane to bright") << "veltrane" << "bright";
        QTest::newRow("veltrane to dark") << "veltrane" << "dark";
        QTest::newRow("dark to bright") << "dark" << "bright";
        QTest::newRow("bright to veltrane") << "bright" << "veltrane";
    }

    void pickedThemeRedrawsTheShownPage()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        m_env->settings->setValue("ApplicationTheme", from);
        // The first theme is applied before the page exists, so the page starts wholly in its
        // colours and anything left of them after the switch shows up.
        m_themes->applySavedThemes(false);
        const auto page = makePage();
        page->resize(760, 720);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        auto *themes = page->findChild<QComboBox *>("widgetStyleComboBox");
        themes->setCurrentIndex(themes->findData(to));
        QCOMPARE(m_env->stored("ApplicationTheme").toString(), to);
        // Lets the pending style and paint events run, so that the image below shows the page
        // after the switch.
        QCoreApplication::processEvents();

        const QImage image = page->grab().toImage();
        // Takes the most common colour of the whole page as its background, so no theme's colours
        // have to be written down here.
        const QColor ground = ImageChecks::commonColour(image, image.rect());
        // Faults are collected instead of stopping at the first, so one run names every widget
        // that kept old colours.
        QStringList wrong;
        for (QWidget *widget : page->findChildren<QWidget *>()) {
            const auto *label = qobject_cast<QLabel *>(widget);
            const auto *button = qobject_cast<QAbstractButton *>(widget);
            const QString text = label ? label->text() : button ? button->text() : QString();
            // Leaves out hidden widgets, disabled ones, which are meant to look faint, and those
            // with nothing to measure. A button without text and a number field stay in, because
            // their box is still checked.
            if (!widget->isVisible() || !widget->isEnabled() || (text.isEmpty() && !button && !qobject_cast<QSpinBox *>(widget)))
                continue;
            const DrawnParts parts = drawnParts(page.get(), widget);
            if (!text.isEmpty()) {
                // Text needs a contrast of at least 3 with what lies around it: 2.9 is reported
                // and 3.0 passes.
                if (const double ink = ImageChecks::inkContrast(image, parts.text); ink < 3.0)
                    wrong << QStringLiteral("%1 \"%2\": text at %3:1").arg(widget->objectName(), text).arg(ink);
            }
            if (parts.box.isValid()) {
                const QColor box = ImageChecks::commonColour(image, parts.box);
                // The limit works the other way round here: a box should lie close to the page's
                // ground. A ratio of 1.6 still passes, and a higher one points to a box left in
                // the old theme's colours.
                if (const double ratio = ImageChecks::contrast(box, ground); ratio > 1.6)
                    wrong << QStringLiteral("%1: a %2 box on %3").arg(widget->objectName(), box.name(), ground.name());
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    void opensThemeFolders()
    {
        const auto page = makePage();
        page->findChild<QPushButton *>("widgetStyleFolder")->click();
        page->findChild<QPushButton *>("catPackFolder")->click();
        // The fixture records the folders in the order of the clicks, so the test also tells the
        // two buttons apart.
        QCOMPARE(m_env->openedFolders, (QStringList{"themes", "catpacks"}));
    }
};

QTEST_MAIN(AppearancePageTest)
#include "AppearancePageTest.moc"
