/*
 * Tests the built-in themes and the registry through what they do to the running application:
 * palette, style, style sheet, log colours and icon theme. Some tests only read values from a
 * theme, while others apply one, show real widgets and measure the pixels of their grabbed images.
 * That look is shared by the whole process, so tests that apply a theme first create a LookScope,
 * which puts it back even when a check returns early. Registry tests also enter a temporary
 * working folder, and tests of saved themes publish their settings before they create the
 * registry.
 */
#include "core/settings/INISettingsObject.h"
#include "resources/ResourceBundles.h"
#include "tests/common/ImageChecks.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/common/WorkingFolderScope.h"
#include "ui/themes/BrightTheme.h"
#include "ui/themes/ColorUtils.h"
#include "ui/themes/DarkTheme.h"
#include "ui/themes/HintOverrideProxyStyle.h"
#include "ui/themes/SystemTheme.h"
#include "ui/themes/ThemeRegistry.h"
#include "ui/shell/VeltraneToggle.h"
#include "ui/themes/VeltraneTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QToolButton>
#include <QListView>
#include <QLineEdit>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Returns a new theme for each call, owned by the caller. An id other than "dark" or "bright"
// gives VeltraneTheme, so the tables must spell their ids exactly.
std::unique_ptr<ITheme> builtInTheme(const QString &id)
{
    if (id == QLatin1String("dark"))
        return std::make_unique<DarkTheme>();
    if (id == QLatin1String("bright"))
        return std::make_unique<BrightTheme>();
    return std::make_unique<VeltraneTheme>();
}

// Whether two colours differ by at most a step of 8 bits per channel.
// The lightest pixel of an area of an image, by its lightness.
int lightest(const QImage &image, const QRect &area)
{
    // QRect's bottom and right are the last row and column inside the area, hence the <= below. An
    // empty area gives 0, the same as black.
    int best = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, image.pixelColor(x, y).lightness());
    }
    return best;
}

// Alpha is left out of the comparison. The step of one allows for rounding: 152 matches 151 and
// 153 but not 154.
bool closeColor(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 && std::abs(a.blue() - b.blue()) <= 1;
}

// The application's look, to see what a theme changed.
struct Look {
    // The initialisers run when a Look is created, so declaring one takes a snapshot of that
    // moment; two of them around an action show what it changed.
    QPalette palette = QApplication::palette();
    QString styleSheet = qApp->styleSheet();
    QString styleName = QApplication::style()->objectName();
};

// Puts back the application's look of before, so each test starts from the same one.
class LookScope {
public:
    // Must be created before the test applies a theme, as it remembers the palette and sheet of
    // this moment.
    LookScope() : m_palette(QApplication::palette()), m_styleSheet(qApp->styleSheet()) {}
    ~LookScope()
    {
        // Clearing the sheet first takes Qt's style sheet wrapper off before the style is
        // replaced. The palette follows the style because setting a style can reset it, and the
        // remembered sheet goes on last, over the final style and palette.
        qApp->setStyleSheet(QString());
        // The former style is not remembered; Fusion is the common starting point for the next
        // test.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(m_palette);
        qApp->setStyleSheet(m_styleSheet);
    }

private:
    QPalette m_palette;
    QString m_styleSheet;
};

// Settings the registry reads, registered as the application does.
struct ThemeSettings {
    explicit ThemeSettings(const QString &path) : settings(path)
    {
        // The second argument is the default, which applies while the file holds no value;
        // savedThemeIsApplied() relies on "veltrane" being the default here.
        settings.registerSettingKey(QStringLiteral("IconTheme"), QStringLiteral("flat_white"));
        settings.registerSettingKey(QStringLiteral("ApplicationTheme"), QStringLiteral("veltrane"));
        settings.registerSettingKey(QStringLiteral("BackgroundCat"), QString());
        // ThemeRegistry is created without arguments, so it is through the services that the
        // settings reach it. The pointer refers to a member, so this object must outlive their
        // use.
        services.settings = &settings;
    }
    TestServices services;
    INISettingsObject settings;
};

} // namespace

class ThemeTest : public QObject {
    Q_OBJECT

private slots:
    // The built-in icon themes live in the program's resource bundles.
    void initTestCase() { ResourceBundles::registerAll(); }

    void fusionThemePalettes_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("role");
        QTest::addColumn<QColor>("color");
        // The role travels as an int column and is cast back in fusionThemePalettes(). Together
        // with the id it also forms the row's name, which keeps the rows apart.
        const auto row = [](const char *id, QPalette::ColorRole role, const QColor &color) {
            QTest::addRow("%s %d", id, int(role)) << QString::fromLatin1(id) << int(role) << color;
        };
        row("dark", QPalette::Window, QColor(49, 49, 49));
        row("dark", QPalette::Base, QColor(34, 34, 34));
        row("dark", QPalette::ToolTipBase, Qt::white);
        row("dark", QPalette::Highlight, QColor(150, 219, 89));
        row("dark", QPalette::PlaceholderText, Qt::darkGray);
        row("bright", QPalette::WindowText, QColor(17, 17, 17));
        row("bright", QPalette::ToolTipBase, QColor(17, 17, 17));
        row("bright", QPalette::Link, QColor(37, 137, 164));
        row("bright", QPalette::Highlight, QColor(137, 207, 84));
        row("veltrane", QPalette::Window, QColor(8, 10, 13));
        row("veltrane", QPalette::AlternateBase, QColor(17, 20, 25));
        row("veltrane", QPalette::BrightText, QColor(255, 118, 52));
        row("veltrane", QPalette::Highlight, QColor(255, 111, 43));
        row("veltrane", QPalette::PlaceholderText, QColor(120, 125, 135));
    }

    void fusionThemePalettes()
    {
        QFETCH(QString, id);
        QFETCH(int, role);
        QFETCH(QColor, color);
        const auto theme = builtInTheme(id);
        const QPalette palette = theme->palette();
        // Both groups are checked, because a window that loses the focus must not change its
        // colours.
        QCOMPARE(palette.color(QPalette::Active, QPalette::ColorRole(role)), color);
        QCOMPARE(palette.color(QPalette::Inactive, QPalette::ColorRole(role)), color);
        QCOMPARE(theme->widgetStyle(), QStringLiteral("Fusion"));
    }

    void disabledColorsAreMixedTowardsTheFade_data()
    {
        QTest::addColumn<QString>("id");
        for (const char *id : {"dark", "bright", "veltrane"})
            QTest::newRow(id) << QString::fromLatin1(id);
    }

    // Disabled controls are the active colours blended towards the theme's fade colour; the
    // active and inactive groups are left alone.
    void disabledColorsAreMixedTowardsTheFade()
    {
        QFETCH(QString, id);
        const auto theme = builtInTheme(id);
        const QPalette palette = theme->palette();
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Text, QPalette::Button,
                                               QPalette::Highlight, QPalette::HighlightedText}) {
            const QColor active = palette.color(QPalette::Active, role);
            // The expected value is computed from the theme's own fade colour and amount, so this
            // checks the rule and not fixed numbers; darkFadeKeepsWindowAndHalvesText() pins
            // numbers for one theme.
            const QColor expected = ColorUtils::mixed(active, theme->fadeColor(), theme->fadeAmount());
            QVERIFY2(closeColor(palette.color(QPalette::Disabled, role), expected), qPrintable(QString::number(role)));
        }
    }

    void darkFadeKeepsWindowAndHalvesText()
    {
        const QPalette palette = DarkTheme().palette();
        // The window colour stays as it is, since mixing it with an equal fade colour changes
        // nothing. White text ends halfway to that colour: (255 + 49) / 2 = 152.
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Window), QColor(49, 49, 49));
        QVERIFY(closeColor(palette.color(QPalette::Disabled, QPalette::WindowText), QColor(152, 152, 152)));
        QCOMPARE(palette.color(QPalette::Active, QPalette::WindowText), QColor(Qt::white));
    }

    // On a dark base the level colours are moved towards the light text so they read well; on a
    // light base they are the plain named colours.
    void standardLogColorsFollowTheBase()
    {
        const ThemeLogColors bright = BrightTheme().logColors();
        const ThemeLogColors dark = DarkTheme().logColors();
        // The plain named colours of the levels. The bright theme must return them exactly, while
        // the dark theme's tints must have a higher luma.
        const QList<std::pair<MessageLevel::Value, QColor>> named = {
            {MessageLevel::Launcher, QColor(0x80, 0x00, 0x80)}, {MessageLevel::Debug, QColor(0x00, 0x80, 0x00)},
            {MessageLevel::Warning, QColor(0xff, 0xa5, 0x00)},  {MessageLevel::Error, QColor(0xff, 0x00, 0x00)},
            {MessageLevel::Fatal, QColor(0xff, 0x00, 0x00)},
        };
        for (const auto &[level, color] : named) {
            QCOMPARE(bright.foreground.value(level), color);
            const QColor tinted = dark.foreground.value(level);
            QVERIFY(tinted.isValid());
            QVERIFY2(ColorUtils::lumaOf(tinted) > ColorUtils::lumaOf(color), qPrintable(tinted.name()));
        }
        for (const ThemeLogColors &colors : {bright, dark}) {
            QCOMPARE(colors.background.keys(), QList<MessageLevel::Value>{MessageLevel::Fatal});
            // Error and Fatal share the same red in the bright theme, so the black background is
            // what sets a fatal line apart.
            QCOMPARE(colors.background.value(MessageLevel::Fatal), QColor(Qt::black));
            // These levels must have no entry at all; an entry with an invalid colour would fail
            // here too.
            QVERIFY(!colors.foreground.contains(MessageLevel::Message));
            QVERIFY(!colors.foreground.contains(MessageLevel::Info));
        }
    }

    void systemThemePalette_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("isDefault");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("keepsStartPalette");
        // A style that is not the default brings its own palette, so the start palette is dropped.
        // The rows below keep it: for the default, for the native style and for a style that
        // cannot be created.
        QTest::newRow("a platform style") << "Fusion" << false << "Fusion" << false;
        // The default theme has the fixed id "system", whatever style it stands on; widgetStyle()
        // still names the real one.
        QTest::newRow("the default") << "Fusion" << true << "system" << true;
        QTest::newRow("a native style") << "windowsvista" << false << "windowsvista" << true;
        QTest::newRow("a style Qt does not have") << "Nonexistent" << false << "Nonexistent" << true;
    }

    void systemThemePalette()
    {
        QFETCH(QString, style);
        QFETCH(bool, isDefault);
        QFETCH(QString, id);
        QFETCH(bool, keepsStartPalette);
        QPalette start;
        // An unlikely colour serves as a marker, so finding it again proves that the start palette
        // was kept.
        start.setColor(QPalette::Window, QColor(1, 2, 3));
        const SystemTheme theme(style, start, isDefault);
        QCOMPARE(theme.id(), id);
        QCOMPARE(theme.widgetStyle(), style);
        QCOMPARE(theme.palette().color(QPalette::Window) == QColor(1, 2, 3), keepsStartPalette);
    }

    void systemThemeNames_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("vista") << "windowsvista" << "Windows Vista" << "Widget style trying to look like your win32 theme";
        QTest::newRow("windows any case") << "Windows" << "Windows 9x" << "Windows 9x inspired widget style";
        QTest::newRow("fusion") << "Fusion" << "Fusion" << "The default Qt widget style";
        // A style without a text of its own is shown under its plain style name, with an empty
        // tooltip.
        QTest::newRow("other") << "Plastique" << "Plastique" << "";
    }

    void systemThemeNames()
    {
        QFETCH(QString, style);
        QFETCH(QString, name);
        QFETCH(QString, tooltip);
        const SystemTheme theme(style, QPalette(), false);
        QCOMPARE(theme.name(), name);
        QCOMPARE(theme.tooltip(), tooltip);
    }

    // At start-up a native theme leaves the platform's palette and sheet alone and only wraps
    // the style; chosen later it sets its palette and clears the sheet.
    void nativeThemeAppliesStyleOnlyAtStartUp()
    {
        const LookScope scope;
        QPalette start;
        start.setColor(QPalette::Window, QColor(1, 2, 3));
        const SystemTheme theme(QStringLiteral("Fusion"), start, true);
        QPalette platform = QApplication::palette();
        // A second marker, different from the start palette's 1, 2, 3, so the checks below can
        // tell which of the two palettes is in use.
        platform.setColor(QPalette::Window, QColor(7, 8, 9));
        QApplication::setPalette(platform);
        qApp->setStyleSheet(QStringLiteral("QLabel { color: red; }"));

        theme.apply(true);
        // The hint only the wrapping style gives.
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_Slider_PageSetButtons), int(Qt::RightButton));
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(7, 8, 9));
        QCOMPARE(qApp->styleSheet(), QStringLiteral("QLabel { color: red; }"));

        // The same theme object is applied again, now as a choice made at run time: the start
        // palette replaces 7, 8, 9 and the red label sheet goes.
        theme.apply(false);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(1, 2, 3));
        QCOMPARE(qApp->styleSheet(), QString());
    }

    void everyThemeFixesTheStyleHints_data()
    {
        QTest::addColumn<QString>("id");
        for (const char *id : {"dark", "bright", "veltrane"})
            QTest::newRow(id) << QString::fromLatin1(id);
    }

    void everyThemeFixesTheStyleHints()
    {
        QFETCH(QString, id);
        const LookScope scope;
        // The theme is destroyed at the end of this statement, so the checks below also show that
        // the applied look does not depend on it staying alive.
        builtInTheme(id)->apply(false);
        // Under a style sheet the application's style is Qt's sheet style around ours.
        QStyle *style = QApplication::style();
        // A hint of 0 means that a single click selects an item without activating it.
        QCOMPARE(style->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick), 0);
        QCOMPARE(style->styleHint(QStyle::SH_ComboBox_Popup), 0);
        // Clicking a slider's groove with the left or middle button jumps to that spot, while the
        // right button, checked next, moves by a page.
        QCOMPARE(style->styleHint(QStyle::SH_Slider_AbsoluteSetButtons), int(Qt::LeftButton | Qt::MiddleButton));
        QCOMPARE(style->styleHint(QStyle::SH_Slider_PageSetButtons), int(Qt::RightButton));
        QCOMPARE(QApplication::palette().color(QPalette::Window), builtInTheme(id)->palette().color(QPalette::Window));
    }

    // Code that asks for the style's name gets the wrapped style's.
    void proxyStyleKeepsTheWrappedName()
    {
        // The factory names its styles in lower case, so the key "Fusion" comes back as "fusion".
        // The proxy is an object of its own and has to take over that name.
        const HintOverrideProxyStyle fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QCOMPARE(fusion.objectName(), QStringLiteral("fusion"));
        const HintOverrideProxyStyle windows(QStyleFactory::create(QStringLiteral("Windows")));
        QCOMPARE(windows.objectName(), QStringLiteral("windows"));
    }

    // A theme chosen while the program runs leaves nothing of the one before: the settings'
    // check boxes and number boxes and the dashboard's module switches read in the new one, and
    // none is a box of the old theme's colours on the new page.
    void switchingThemesKeepsTextsLegible_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("veltrane to bright") << "veltrane" << "bright";
        QTest::newRow("veltrane to dark") << "veltrane" << "dark";
        QTest::newRow("bright to veltrane") << "bright" << "veltrane";
    }

    void switchingThemesKeepsTextsLegible()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        const LookScope scope;
        // The old theme is applied before the widgets exist and the window is shown under it, so
        // that they have really taken on its look when the switch comes.
        builtInTheme(from)->apply(false);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *cat = new QCheckBox(QStringLiteral("Enable cat"), &window);
        auto *size = new QSpinBox(&window);
        size->setValue(11);
        auto *module = new VeltraneToggle(QStringLiteral("FPS Boost"), QStringLiteral("Client-side defaults"), &window);
        for (QWidget *widget : {static_cast<QWidget *>(cat), static_cast<QWidget *>(size), static_cast<QWidget *>(module)})
            layout->addWidget(widget);
        window.resize(320, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        builtInTheme(to)->apply(false);
        // Lets pending style and palette changes and repaints reach the widgets before the picture
        // is taken.
        QCoreApplication::processEvents();
        const QImage image = window.grab().toImage();
        // The most frequent colour of the whole window is taken as the page's background.
        const QColor page = ImageChecks::commonColour(image, image.rect());
        for (QWidget *widget : {static_cast<QWidget *>(cat), static_cast<QWidget *>(size), static_cast<QWidget *>(module)}) {
            // The widget's position is translated into window coordinates, because the image shows
            // the whole window.
            const QRect area(widget->mapTo(&window, QPoint(0, 0)), widget->size());
            // A contrast ratio to one. The limit of 4.5 is stricter than the 3.0 that is asked of
            // the Play button's large label.
            const double ink = ImageChecks::inkContrast(image, area);
            QVERIFY2(ink >= 4.5, qPrintable(QStringLiteral("%1: text at %2:1").arg(widget->metaObject()->className()).arg(ink)));
            // Compares the widget's most frequent colour with the page's. Equal colours give a
            // ratio of 1, so a value below 1.6 means that the widget blends in, while a dark box
            // left on a bright page would give far more.
            const double box = ImageChecks::contrast(ImageChecks::commonColour(image, area), page);
            QVERIFY2(box < 1.6, qPrintable(QStringLiteral("%1: a box at %2:1 from the page")
                                               .arg(widget->metaObject()->className())
                                               .arg(box)));
        }
    }

    // The product sheet parses cleanly and styles the dashboard by object name and property:
    // Play's label is legible on its orange, and a running game turns the button red.
    void productSheetStylesTheDashboard()
    {
        const LookScope scope;
        // Captures from before the sheet is applied until the last grab, so messages from applying
        // it and from styling the widgets are both seen.
        const LogCapture log;
        VeltraneTheme().apply(false);
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("#veltranePlayButton")));

        QFrame shell;
        // The sheet selects by object name and by nesting, so the widgets need the names used in
        // the shell before they are shown.
        shell.setObjectName(QStringLiteral("veltraneShell"));
        auto *layout = new QVBoxLayout(&shell);
        auto *play = new QPushButton(QStringLiteral("Play"), &shell);
        play->setObjectName(QStringLiteral("veltranePlayButton"));
        play->setMinimumSize(200, 60);
        auto *muted = new QLabel(QStringLiteral("muted"), &shell);
        // A dynamic property, which a style sheet can select on; it is set before the label is
        // first polished.
        muted->setProperty("muted", true);
        auto *card = new QFrame(&shell);
        card->setObjectName(QStringLiteral("veltraneCard"));
        card->setMinimumSize(100, 40);
        layout->addWidget(play);
        layout->addWidget(muted);
        layout->addWidget(card);
        shell.resize(300, 240);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));

        // Left of the label, clear of the rounded corners.
        const QPoint middle(12, play->height() / 2);
        // The picture is taken once and used twice, for the background pixel and for the label's
        // contrast.
        const QImage playImage = play->grab().toImage();
        QCOMPARE(playImage.pixelColor(middle), QColor(0xee, 0x5f, 0x24));
        // Its white label stands out from the orange as large text must.
        QVERIFY2(ImageChecks::inkContrast(playImage, playImage.rect()) >= 3.0,
                 qPrintable(QString::number(ImageChecks::inkContrast(playImage, playImage.rect()))));
        play->setProperty("running", true);
        // Qt evaluates property selectors when a widget is polished, so setting "running" alone
        // would leave the button orange. Unpolishing and polishing again makes the sheet look at
        // the new value.
        play->style()->unpolish(play);
        play->style()->polish(play);
        QCOMPARE(play->grab().toImage().pixelColor(middle), QColor(0x84, 0x2e, 0x31));
        QCOMPARE(card->grab().toImage().pixelColor(card->rect().center()), QColor(0x10, 0x13, 0x18));

        // Qt does not fail on a malformed sheet but logs that it could not parse it, so the
        // captured messages are searched for that word.
        for (const QString &message : log.messages())
            QVERIFY2(!message.contains(QStringLiteral("parse"), Qt::CaseInsensitive), qPrintable(message));
    }

    // States stay visible on the dark sheet: a disabled menu item is dimmer than an enabled
    // one, a ticked box differs from an empty one, and a separator line is not white text.
    void productSheetShowsStates()
    {
        const LookScope scope;
        VeltraneTheme().apply(false);

        QMenu menu;
        menu.addAction(QStringLiteral("Enabled entry"));
        menu.addAction(QStringLiteral("Disabled entry"))->setEnabled(false);
        // The menu is never shown, so it has to be polished and sized by hand; otherwise the grab
        // and the action geometry would not reflect the sheet.
        menu.ensurePolished();
        menu.adjustSize();
        const QImage menuImage = menu.grab().toImage();
        const QList<QAction *> actions = menu.actions();
        // On a dark menu the text is the lightest thing in an entry's area, so the lightest pixel
        // stands for the text colour.
        const int enabled = lightest(menuImage, menu.actionGeometry(actions.at(0)));
        const int disabled = lightest(menuImage, menu.actionGeometry(actions.at(1)));
        // The gap must exceed 60 of 255 steps: with enabled text at 230, disabled text may reach
        // 169 at most.
        QVERIFY2(disabled + 60 < enabled, qPrintable(QStringLiteral("%1 vs %2").arg(disabled).arg(enabled)));

        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        // Neither box has a text, so the pictures show the indicator and its background alone.
        auto *ticked = new QCheckBox(QString(), &page);
        ticked->setChecked(true);
        auto *empty = new QCheckBox(QString(), &page);
        auto *line = new QFrame(&page);
        line->setFrameShape(QFrame::HLine);
        line->setMinimumWidth(100);
        layout->addWidget(ticked);
        layout->addWidget(empty);
        layout->addWidget(line);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage tickedImage = ticked->grab().toImage();
        const QImage emptyImage = empty->grab().toImage();
        QVERIFY(tickedImage != emptyImage);
        // The ticked box is filled with the accent; the empty one shows none of it.
        const auto accentPixels = [](const QImage &image) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    // Each true condition adds 1. The product theme's highlight of 255, 111, 43
                    // counts, while white fails on green and the dark page fails on red.
                    count += pixel.red() > 200 && pixel.green() < 160 && pixel.blue() < 120;
                }
            }
            return count;
        };
        QVERIFY2(accentPixels(tickedImage) > 20, qPrintable(QString::number(accentPixels(tickedImage))));
        QCOMPARE(accentPixels(emptyImage), 0);
        // White would give 255 and the limit is about the middle of the scale, so a separator in
        // the text colour fails.
        QVERIFY2(lightest(line->grab().toImage(), line->rect()) < 128, "the separator is drawn near white");
    }

    // Divider lines of the product sheet are dark lines on its dark page, however they are
    // shaded: a sunken or raised one is drawn from the palette's light and dark shades, which
    // must not be white there.
    void productSheetDividersStayDark_data()
    {
        // The frame enums travel as ints and are cast back in productSheetDividersStayDark().
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("shadow");
        QTest::newRow("plain across") << int(QFrame::HLine) << int(QFrame::Plain);
        QTest::newRow("sunken across") << int(QFrame::HLine) << int(QFrame::Sunken);
        QTest::newRow("sunken upright") << int(QFrame::VLine) << int(QFrame::Sunken);
        QTest::newRow("raised upright") << int(QFrame::VLine) << int(QFrame::Raised);
    }

    void productSheetDividersStayDark()
    {
        QFETCH(int, shape);
        QFETCH(int, shadow);
        const LookScope scope;
        VeltraneTheme().apply(false);
        QDialog page;
        auto *layout = new QHBoxLayout(&page);
        auto *line = new QFrame(&page);
        line->setFrameShape(QFrame::Shape(shape));
        line->setFrameShadow(QFrame::Shadow(shadow));
        // Gives the line room in both directions, so the same page serves horizontal and upright
        // dividers.
        line->setMinimumSize(40, 40);
        layout->addWidget(line);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The page is grabbed instead of the line, so the line is seen on its real background. Its
        // position is valid in that image because the page is its direct parent.
        const int light = lightest(page.grab().toImage(), QRect(line->pos(), line->size()));
        // The page colour 8, 10, 13 has a lightness of about 10 and white has 255, so a limit of
        // 96 leaves room for a visible line but not for a white shade.
        QVERIFY2(light < 96, qPrintable(QStringLiteral("a divider of lightness %1").arg(light)));
    }

    // A tab bar with more tabs than room scrolls them with two narrow arrow buttons; the sheet's
    // padding for ordinary buttons must leave those arrows room to be drawn, on a page of its own
    // and in the shell's embedded pages alike.
    void productSheetTabScrollButtonsShowTheirArrows_data()
    {
        // An empty name matches no object name selector, so that row sees the general rules alone.
        QTest::addColumn<QString>("hostName");
        QTest::newRow("page of its own") << QString();
        QTest::newRow("embedded page") << QStringLiteral("veltraneEmbeddedBody");
    }

    void productSheetTabScrollButtonsShowTheirArrows()
    {
        QFETCH(QString, hostName);
        const LookScope scope;
        VeltraneTheme().apply(false);
        QFrame host;
        // The name is set before the tabs are created and shown, so the rules for embedded pages
        // apply from the first layout.
        host.setObjectName(hostName);
        auto *layout = new QVBoxLayout(&host);
        auto *tabs = new QTabWidget(&host);
        // Together these titles are wider than the 300 pixels given to the host below, which makes
        // the tab bar show its scroll buttons. Without that overflow there would be nothing to
        // test.
        for (const char *name : {"General", "Tweaks", "Custom Commands", "Environment Variables", "Java"})
            tabs->addTab(new QWidget, QString::fromLatin1(name));
        layout->addWidget(tabs);
        host.resize(300, 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // QTabBar keeps its two scroll buttons as child tool buttons and offers no accessor for
        // them, so they are looked up by type.
        const QList<QToolButton *> arrows = tabs->tabBar()->findChildren<QToolButton *>();
        QCOMPARE(arrows.size(), 2);
        for (QToolButton *arrow : arrows) {
            // The buttons appear once the bar has been laid out, so this polls instead of checking
            // once.
            QTRY_VERIFY(arrow->isVisible());
            const QImage image = arrow->grab().toImage();
            // The central half of the button in both directions: for 16 by 24 pixels it is 8 by
            // 12, starting at 4, 6. Leaving out the edge keeps the button's border from being
            // taken for an arrow.
            const QRect middle = QRect(QPoint(0, 0), image.size() / 2).translated(image.width() / 4, image.height() / 4);
            // The arrow of the end the bar stands at is drawn disabled, dimmer but still seen.
            int darkest = 255;
            for (int y = middle.top(); y <= middle.bottom(); ++y) {
                for (int x = middle.left(); x <= middle.right(); ++x)
                    darkest = std::min(darkest, image.pixelColor(x, y).lightness());
            }
            const int light = lightest(image, middle);
            // An arrow squeezed out by padding leaves the middle in one colour, with a difference
            // near 0. A limit of 40 still accepts the dimmer arrow of the disabled button.
            QVERIFY2(light - darkest > 40, qPrintable(QStringLiteral("%1x%2 button, lightness %3 to %4 in its middle")
                                                          .arg(arrow->width())
                                                          .arg(arrow->height())
                                                          .arg(darkest)
                                                          .arg(light)));
        }
    }

    // Every control the product sheet draws shows where the keys are: with the focus it looks
    // different than without.
    void productSheetShowsTheFocus_data()
    {
        // kind picks the widget class and objectName the sheet's rule. The rows with an empty name
        // test the general rule for that class.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("objectName");
        QTest::newRow("push button") << "push" << "";
        QTest::newRow("tool button") << "tool" << "";
        QTest::newRow("line edit") << "edit" << "";
        QTest::newRow("list") << "list" << "";
        QTest::newRow("play button") << "push" << "veltranePlayButton";
        QTest::newRow("nav button") << "push" << "veltraneNavButton";
        QTest::newRow("window button") << "push" << "veltraneWindowButton";
        QTest::newRow("close button") << "push" << "veltraneCloseButton";
        QTest::newRow("text button") << "push" << "veltraneTextButton";
        QTest::newRow("square button") << "push" << "veltraneSquareButton";
        QTest::newRow("accent button") << "push" << "veltraneAccentButton";
        QTest::newRow("account button") << "tool" << "veltraneTopAccountButton";
        QTest::newRow("profile selector") << "combo" << "veltraneProfileCombo";
    }

    void productSheetShowsTheFocus()
    {
        QFETCH(QString, kind);
        QFETCH(QString, objectName);
        const LookScope scope;
        VeltraneTheme().apply(false);
        QFrame shell;
        shell.setObjectName(QStringLiteral("veltraneShell"));
        auto *layout = new QVBoxLayout(&shell);
        // Takes the focus while the first picture is made, so the control is seen without it in a
        // window that is active in both cases.
        auto *other = new QPushButton(QStringLiteral("Other"), &shell);
        QWidget *control = nullptr;
        if (kind == QLatin1String("push"))
            control = new QPushButton(QStringLiteral("Control"), &shell);
        else if (kind == QLatin1String("tool"))
            control = new QToolButton(&shell);
        else if (kind == QLatin1String("edit"))
            control = new QLineEdit(&shell);
        else if (kind == QLatin1String("combo"))
            control = new QComboBox(&shell);
        else
            control = new QListView(&shell);
        control->setObjectName(objectName);
        // Puts all kinds on the same footing; a tool button by default accepts the focus through
        // the Tab key but not by a click.
        control->setFocusPolicy(Qt::StrongFocus);
        control->setMinimumSize(120, 40);
        layout->addWidget(other);
        layout->addWidget(control);
        shell.show();
        // A widget has the focus only while its window is active, so without this step the waits
        // for hasFocus() below would time out.
        shell.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shell));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        const QImage without = control->grab().toImage();
        control->setFocus();
        QTRY_VERIFY(control->hasFocus());
        // The size and content are the same in both pictures and the focus is what was changed in
        // between, so equal images mean that the sheet draws nothing for it.
        QVERIFY2(control->grab().toImage() != without, "the focus does not show");
    }

    void darkToolTipsComeFromTheSheet()
    {
        const DarkTheme theme;
        // Base and text are both white in the palette, so tool tips are readable only through the
        // sheet, whose colour is looked for below.
        QCOMPARE(theme.palette().color(QPalette::ToolTipBase), QColor(Qt::white));
        QCOMPARE(theme.palette().color(QPalette::ToolTipText), QColor(Qt::white));
        QVERIFY(theme.styleSheet().contains(QStringLiteral("#2a82da")));
    }

    // Built-ins first, then the platform's styles, all in id order with upper case first; a
    // theme folder named like a built-in is refused.
    void registryListsThemesAndRefusesDuplicates()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const WorkingFolderScope folder(dir.path());
        QVERIFY(folder.entered());
        // The folder's name becomes the theme's id, so this one collides with the built-in "dark"
        // although its manifest is in order.
        QVERIFY(TestFiles::write("themes/dark/theme.json", R"({"name": "Impostor", "widgets": "Fusion"})"));
        const LookScope scope;
        const LogCapture log;
        ThemeRegistry registry;

        QStringList ids;
        for (const ITheme *theme : registry.widgetThemes())
            ids.append(theme->id());
        QStringList expected{"bright", "dark", "system", "veltrane"};
        // The set of styles depends on the platform and the installed plugins, so the expected
        // list is built at run time.
        for (const QString &key : QStyleFactory::keys())
            expected.append(key);
        // QString compares by character code, which puts upper case first: "Fusion" comes before
        // "bright".
        std::sort(expected.begin(), expected.end());
        QCOMPARE(ids, expected);
        QCOMPARE(registry.widgetTheme("dark")->name(), QStringLiteral("Dark"));
        QCOMPARE(log.linesWith("Theme(\"dark\") not added to prevent id duplication").size(), 1);
        // Log colours come with an applied theme, and none has been applied to this registry yet.
        QVERIFY(registry.logColors().foreground.isEmpty());
    }

    void unknownThemeChangesNothing()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const WorkingFolderScope folder(dir.path());
        const LookScope scope;
        ThemeRegistry registry;
        // A known theme goes first, so there is a definite look and a set of log colours that the
        // refused call could spoil.
        registry.applyWidgetTheme("dark", false);
        const Look before;
        const ThemeLogColors colors = registry.logColors();

        // Starts after the first theme was applied, so the messages counted belong to the refused
        // call.
        const LogCapture log;
        registry.applyWidgetTheme("removed", false);
        QCOMPARE(log.linesWith("Tried to set invalid theme: \"removed\"").size(), 1);
        const Look after;
        QCOMPARE(after.palette, before.palette);
        QCOMPARE(after.styleSheet, before.styleSheet);
        // The registry's own state has to survive as well as the application's: the log colours
        // must still be those of "dark".
        QCOMPARE(registry.logColors().foreground, colors.foreground);
    }

    // The platform style's name is "fusion" while Qt lists its key as "Fusion": a settings file
    // without a theme still gets the platform's theme, without a warning.
    void emptySettingAppliesThePlatformTheme()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const WorkingFolderScope folder(dir.path());
        const LookScope scope;
        ThemeSettings settings(dir.filePath("global.cfg"));
        // An empty value that is stored differs from no value: it overrides the registered default
        // "veltrane" and stands for the platform's theme.
        QVERIFY(settings.settings.setValue("ApplicationTheme", QString()));
        ThemeRegistry registry;
        // Applies another look first, so the palette check at the end cannot pass merely because
        // nothing happened.
        registry.applyWidgetTheme("dark", false);

        const LogCapture log;
        registry.applySavedThemes(false);
        QVERIFY2(log.linesWith("Tried to set invalid theme").isEmpty(), qPrintable(log.lines().join('\n')));
        // The log shows the key's spelling, which proves that the platform style's lower-case name
        // was matched to the listed theme.
        QCOMPARE(log.linesWith("applying theme \"Fusion\"").size(), 1);
        QCOMPARE(QApplication::palette().color(QPalette::Window), registry.widgetTheme("Fusion")->palette().color(QPalette::Window));
    }

    void savedThemeIsApplied()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const WorkingFolderScope folder(dir.path());
        const LookScope scope;
        ThemeSettings settings(dir.filePath("global.cfg"));
        ThemeRegistry registry;
        // Nothing has been stored, so the registered default decides. The argument marks the start
        // of the program; unlike the native theme, this one sets its palette and sheet even then.
        registry.applySavedThemes(true);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(8, 10, 13));
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("VELTRANE CLIENT SHELL")));
        // Compares the levels that have a colour, not the colours themselves, to show that the
        // registry took the log colours over from the applied theme.
        QCOMPARE(registry.logColors().foreground.keys(), VeltraneTheme().logColors().foreground.keys());
    }

    // A one-colour icon set follows the window's brightness, so its icons stand out under
    // every theme; a set of many colours is kept as chosen.
    void iconsStayVisibleUnderTheTheme_data()
    {
        QTest::addColumn<QString>("widgetTheme");
        QTest::addColumn<QString>("iconTheme");
        QTest::addColumn<QString>("applied");
        QTest::newRow("white icons, dark product theme") << "veltrane" << "flat_white" << "flat_white";
        QTest::newRow("white icons, bright theme") << "bright" << "flat_white" << "flat";
        // The suffix does not tell the icons' colour: "breeze_dark" holds white icons meant for
        // dark windows, whereas "kv_dark" below holds black ones.
        QTest::newRow("white breeze, bright theme") << "bright" << "breeze_dark" << "breeze_light";
        QTest::newRow("black icons, dark theme") << "dark" << "kv_dark" << "kv_light";
        QTest::newRow("black icons, product theme") << "veltrane" << "flat" << "flat_white";
        QTest::newRow("black icons, bright theme") << "bright" << "flat" << "flat";
        // A set of many colours has no counterpart to switch to, so it stays even on a bright
        // window.
        QTest::newRow("coloured icons, bright theme") << "bright" << "kv_colored" << "kv_colored";
    }

    void iconsStayVisibleUnderTheTheme()
    {
        QFETCH(QString, widgetTheme);
        QFETCH(QString, iconTheme);
        QFETCH(QString, applied);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const WorkingFolderScope folder(dir.path());
        const LookScope scope;
        // The icon theme's name is shared by the whole process and LookScope does not put it back,
        // so this test does so itself.
        const QString themeBefore = QIcon::themeName();
        ThemeSettings settings(dir.filePath("global.cfg"));
        QVERIFY(settings.settings.setValue("ApplicationTheme", widgetTheme));
        QVERIFY(settings.settings.setValue("IconTheme", iconTheme));
        ThemeRegistry registry;
        registry.applySavedThemes(false);
        const QString used = QIcon::themeName();
        // Restored before the comparison, because QCOMPARE leaves the test when it fails.
        QIcon::setThemeName(themeBefore);
        QCOMPARE(used, applied);
        // Not held to the brightness check below, since a coloured icon can stand out by its hue.
        if (iconTheme == QLatin1String("kv_colored"))
            return;

        // Painted on the window's colour, the icon has strokes far from it in brightness.
        QIcon::setThemeName(used);
        const QColor window = QApplication::palette().color(QPalette::Window);
        QImage image(48, 48, QImage::Format_ARGB32);
        // The icon is transparent around its strokes, so it is painted over the window's colour to
        // be judged as a user would see it.
        image.fill(window);
        QPainter painter(&image);
        QIcon::fromTheme(QStringLiteral("settings")).paint(&painter, image.rect());
        // Ends the painting before the pixels are read.
        painter.end();
        QIcon::setThemeName(themeBefore);
        int standingOut = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                standingOut += std::abs(ColorUtils::lumaOf(image.pixelColor(x, y)) - ColorUtils::lumaOf(window)) > 0.4;
        }
        // Counts pixels whose luma is more than 0.4 away from the window's. Over 50 of the 48 * 48
        // = 2304 pixels are asked for, so a few stray ones do not pass for an icon.
        QVERIFY2(standingOut > 50, qPrintable(QString::number(standingOut)));
    }

    // A reload drops a theme whose folder went away, yet the look it gave stays; choosing it
    // again is refused.
    void reloadKeepsTheLook()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const WorkingFolderScope folder(dir.path());
        QVERIFY(TestFiles::write("themes/green/theme.json",
                                 R"({"name": "Green", "widgets": "Fusion", "colors": {"Window": "#00ff00"}})"));
        QVERIFY(TestFiles::write("themes/green/themeStyle.css", "QLabel { color: #00ff00; }"));
        const LookScope scope;
        ThemeRegistry registry;
        registry.applyWidgetTheme("green", false);
        const Look before;
        // Makes sure that the theme was really applied; otherwise the comparison after the reload
        // would prove nothing.
        QCOMPARE(before.palette.color(QPalette::Window), QColor(0, 255, 0));

        QVERIFY(QDir("themes/green").removeRecursively());
        // Builds the list of themes anew. The folder is gone, so "green" must disappear while the
        // built-in themes come back.
        registry.reloadAll();
        QVERIFY(!registry.hasWidgetTheme("green"));
        QVERIFY(registry.hasWidgetTheme("veltrane"));
        const Look after;
        // The application's look is held apart from the registry's list, so removing the theme in
        // use must not touch the palette, sheet or style.
        QCOMPARE(after.palette, before.palette);
        QCOMPARE(after.styleSheet, before.styleSheet);
        QCOMPARE(after.styleName, before.styleName);

        // Starts after the reload, so the one message counted comes from choosing the removed
        // theme again.
        const LogCapture log;
        registry.applyWidgetTheme("green", false);
        QCOMPARE(log.linesWith("Tried to set invalid theme: \"green\"").size(), 1);
    }
};

// Widgets, styles and pixmaps need a full QApplication, which this macro creates before it runs
// the tests.
QTEST_MAIN(ThemeTest)
#include "ThemeTest.moc"
