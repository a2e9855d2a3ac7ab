/*
 * Builds the appearance form in code, fills it from the global settings and redraws two previews
 * as the controls change. Picks of theme, icon set and cat pack are written at once through
 * storePick, while the font and cat controls reach the settings when applySettings runs. The
 * construction order carries the design: widgets first, then texts, stored values and theme lists,
 * and the control signals last. The theme registry may be null, so its uses are guarded and the
 * form still works without it.
 */
#include "ui/widgets/settings/AppearanceWidget.h"

#include "core/AppServices.h"
#include "core/BuildInfo.h"
#include "core/settings/SettingsObject.h"
#include "ui/pages/global/SettingsForm.h"
#include "ui/pages/global/SettingsPagesHost.h"
#include "ui/themes/cats/CatPack.h"
#include "ui/themes/ITheme.h"
#include "ui/themes/ThemeRegistry.h"
#include "ui/widgets/ElidingComboBox.h"
#include "ui/widgets/FlowLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using SettingsForm::named;

namespace {

// loadSettings reads and applySettings writes under these same keys; a changed spelling would
// leave values already stored under the old one unread.
const QString appearanceFontKey = QStringLiteral("ConsoleFont");
const QString appearanceFontSizeKey = QStringLiteral("ConsoleFontSize");
const QString appearanceEnableCatKey = QStringLiteral("EnableCat");
const QString appearanceCatOpacityKey = QStringLiteral("CatOpacity");
const QString appearanceCatFitKey = QStringLiteral("CatFit");
// Stands in when the stored size is no integer. It has to lie within the spin box's range of 5 to
// 16, or setValue would clamp it.
constexpr int appearanceDefaultFontSize = 11;

// The preview's icons, by theme icon name.
const QStringList appearancePreviewIcons{"new",    "centralmods", "viewfolder", "launch",   "copy",
                               "export", "delete",      "about",      "settings", "cat"};

} // namespace

// With no AppServices instance m_edits is built on a null settings pointer, which is why storePick
// and applySettings test settings() before writing directly. m_today is a callable, so the date is
// asked for at each console refresh; setToday therefore takes effect from the next refresh, as the
// constructor has already drawn one.
AppearanceWidget::AppearanceWidget(QWidget *parent)
    : QWidget(parent), m_edits(AppServices::instance() ? AppServices::instance()->globalSettings() : nullptr),
      m_prompts(SettingsPrompts::desktop()), m_themes(SettingsPagesHost::current().themeRegistry()),
      m_today([] { return QDate::currentDate(); })
{
    buildForm();
    retranslateUi();
    // Connected before loadSettings, so that a stored "off" unticks the box and disables the cat
    // group through this signal.
    connect(m_enableCatCheckBox, &QCheckBox::toggled, m_catSettingsBox, &QWidget::setEnabled);
    // Has to exist before refreshCatPreview, which dereferences it without a check.
    m_catOpacityEffect = new QGraphicsOpacityEffect(this);
    m_catPreview->setGraphicsEffect(m_catOpacityEffect);
    // Taken while the preview is still empty, so it holds the widget's default format. Each sample
    // line starts from it, with the font replaced at every refresh.
    m_previewFormat = m_consolePreview->currentCharFormat();
    loadSettings();
    // Comes before the two refreshes because it reloads the registry from which they take the log
    // colours and the cat image.
    reloadThemeLists();
    refreshConsolePreview();
    refreshCatPreview();
    // Connected after loading, so that loading picks nothing and writes nothing.
    connectControls();
}

// Each builder appends its own group to m_layout, so the layout is created first and the order of
// the calls is the order on screen.
void AppearanceWidget::buildForm()
{
    setObjectName(QStringLiteral("AppearanceWidget"));
    resize(600, 583);
    setMinimumWidth(300);
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("verticalLayout"));
    buildThemingBox();
    buildSettingsBox();
    buildPreviewBox();
}

// Uses one grid row for each list, with the reload button in row 3 under the combo boxes.
void AppearanceWidget::buildThemingBox()
{
    m_themingBox = named<QGroupBox>(this, "themingBox");
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    (new QVBoxLayout(m_themingBox))->addLayout(grid);
    // The pointers are passed by reference so that the lambda sets the member fields themselves.
    // The buddy link makes a mnemonic in the label, such as the one in "&Icons:", move the focus
    // to its box.
    const auto addRow = [&](int row, QLabel *&label, const char *labelName, QComboBox *&box, const char *boxName,
                            QPushButton *&folder, const char *folderName) {
        label = named<QLabel>(m_themingBox, labelName);
        box = named<ElidingComboBox>(m_themingBox, boxName);
        folder = named<QPushButton>(m_themingBox, folderName);
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 2);
        grid->addWidget(folder, row, 3);
    };
    addRow(0, m_widgetStyleLabel, "widgetStyleLabel", m_widgetStyleComboBox, "widgetStyleComboBox",
           m_widgetStyleFolder, "widgetStyleFolder");
    addRow(1, m_iconsLabel, "iconsLabel", m_iconsComboBox, "iconsComboBox", m_iconsFolder, "iconsFolder");
    addRow(2, m_catPackLabel, "catPackLabel", m_catPackComboBox, "catPackComboBox", m_catPackFolder,
           "catPackFolder");
    // StrongFocus accepts Tab and clicks but not the mouse wheel, so scrolling over a box does not
    // give it the focus.
    for (QComboBox *box : {m_widgetStyleComboBox, m_iconsComboBox, m_catPackComboBox}) {
        SettingsForm::shrinkable(box);
        box->setFocusPolicy(Qt::StrongFocus);
    }
    m_reloadThemesButton = named<QPushButton>(m_themingBox, "reloadThemesButton");
    grid->addWidget(m_reloadThemesButton, 3, 2);
    m_layout->addWidget(m_themingBox);
}

// Builds the controls that loadSettings fills and applySettings reads; their texts are set later
// by retranslateUi.
void AppearanceWidget::buildSettingsBox()
{
    m_settingsBox = named<QGroupBox>(this, "settingsBox");
    auto *box = new QVBoxLayout(m_settingsBox);
    auto *fontRow = new QHBoxLayout;
    m_consoleFontLabel = named<QLabel>(m_settingsBox, "label");
    m_consoleFont = named<QFontComboBox>(m_settingsBox, "consoleFont");
    SettingsForm::shrinkable(m_consoleFont);
    m_fontSizeBox = named<QSpinBox>(m_settingsBox, "fontSizeBox");
    // The box clamps what it is given: a stored size of 20 shows as 16, and a size of 3 as 5.
    m_fontSizeBox->setRange(5, 16);
    m_fontSizeBox->setValue(appearanceDefaultFontSize);
    fontRow->addWidget(m_consoleFontLabel);
    fontRow->addWidget(m_consoleFont);
    fontRow->addWidget(m_fontSizeBox);
    box->addLayout(fontRow);
    box->addSpacerItem(SettingsForm::gap());
    m_enableCatCheckBox = named<WrappingCheckBox>(m_settingsBox, "enableCatCheckBox");
    // Starts ticked because the cat group below starts enabled. The toggled signal fires on a
    // change only, so the two must agree from the beginning.
    m_enableCatCheckBox->setChecked(true);
    box->addWidget(m_enableCatCheckBox);

    m_catSettingsBox = named<QGroupBox>(m_settingsBox, "catSettingsBox");
    auto *cat = new QVBoxLayout(m_catSettingsBox);
    m_catOpacityLabel = named<QLabel>(m_catSettingsBox, "catOpacityLabel");
    cat->addWidget(m_catOpacityLabel);
    auto *sliderArea = named<QWidget>(m_catSettingsBox, "widget");
    sliderArea->setMaximumWidth(300);
    auto *sliderGrid = new QGridLayout(sliderArea);
    sliderGrid->setContentsMargins(0, 0, 0, 0);
    m_catOpacitySlider = named<QSlider>(sliderArea, "catOpacitySlider");
    m_catOpacitySlider->setOrientation(Qt::Horizontal);
    // Whole percent; refreshCatPreview converts it to the effect's scale of 0.0 to 1.0.
    m_catOpacitySlider->setRange(0, 100);
    // The slider spans all four columns, while the row below holds a caption in columns 1 and 3
    // with a stretching spacer between them that pushes them apart.
    sliderGrid->addWidget(m_catOpacitySlider, 2, 0, 1, 4);
    m_transparentLabel = named<QLabel>(sliderArea, "label_4");
    // A widget disabled explicitly stays disabled when its parent is enabled again, so both
    // captions keep their greyed look whatever the cat check box does.
    m_transparentLabel->setEnabled(false);
    m_opaqueLabel = named<QLabel>(sliderArea, "label_5");
    m_opaqueLabel->setEnabled(false);
    sliderGrid->addWidget(m_transparentLabel, 3, 1);
    sliderGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 2);
    sliderGrid->addWidget(m_opaqueLabel, 3, 3);
    cat->addWidget(sliderArea);
    cat->addSpacerItem(SettingsForm::gap());
    m_catFitLabel = named<QLabel>(m_catSettingsBox, "catFitLabel");
    cat->addWidget(m_catFitLabel);
    m_catFitComboBox = named<QComboBox>(m_catSettingsBox, "catFitComboBox");
    // Three blank entries fix the indexes 0, 1 and 2. retranslateUi names them, and loadSettings
    // and catFitText translate between index and stored text, so the order has to be the same in
    // all of these places.
    m_catFitComboBox->addItems({QString(), QString(), QString()});
    cat->addWidget(m_catFitComboBox);
    box->addWidget(m_catSettingsBox);
    m_layout->addWidget(m_settingsBox);
}

// Puts the cat on the left and, beside it, the row of icons above the sample log.
void AppearanceWidget::buildPreviewBox()
{
    m_previewBox = named<QGroupBox>(this, "previewBox");
    auto *row = new QHBoxLayout;
    (new QVBoxLayout(m_previewBox))->addLayout(row);
    m_catPreview = named<QPushButton>(m_previewBox, "catPreview");
    m_catPreview->setFlat(true);
    m_catPreview->setFocusPolicy(Qt::NoFocus);
    m_catPreview->setIconSize(QSize(64, 128));
    // 76 pixels in all: the icon's width of 64 and 12 more. Being fixed, it leaves the remaining
    // width of the row to the icons and the log.
    m_catPreview->setFixedWidth(64 + 12);
    row->addWidget(m_catPreview);
    auto *column = new QVBoxLayout;
    // The icons run on in a second row where the page is narrow rather than widening it.
    auto *icons = new FlowLayout;
    // Object names count from 1 while the list counts from 0, so "new" becomes icon1 and "cat"
    // becomes icon10.
    for (int i = 0; i < appearancePreviewIcons.size(); ++i) {
        auto *icon = named<QPushButton>(m_previewBox, qPrintable(QStringLiteral("icon%1").arg(i + 1)));
        icon->setFlat(true);
        icon->setFocusPolicy(Qt::NoFocus);
        icon->setIcon(QIcon::fromTheme(appearancePreviewIcons[i]));
        icons->addWidget(icon);
    }
    column->addLayout(icons);
    m_consolePreview = named<QTextEdit>(m_previewBox, "consolePreview");
    m_consolePreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The text is cleared and written anew at every refresh, so an undo history would only collect
    // old samples.
    m_consolePreview->setUndoRedoEnabled(false);
    // Leaves out the editing flag: the user can select and copy the sample but not type into it.
    m_consolePreview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(m_consolePreview);
    row->addLayout(column);
    m_layout->addWidget(m_previewBox);
}

// Overwrites texts in place, so it can run again after a language change. The scaling entries are
// renamed by index, which keeps the current choice. The sample log lines are not touched here;
// they change language at the next refreshConsolePreview.
void AppearanceWidget::retranslateUi()
{
    m_widgetStyleLabel->setText(tr("Theme:"));
    m_widgetStyleFolder->setText(tr("Open Folder"));
    m_widgetStyleFolder->setToolTip(tr("View widget themes folder."));
    m_iconsLabel->setText(tr("&Icons:"));
    m_iconsFolder->setText(tr("Open Folder"));
    m_iconsFolder->setToolTip(tr("View icon themes folder."));
    m_catPackLabel->setText(tr("&Cat Pack:"));
    m_catPackFolder->setText(tr("Open Folder"));
    m_catPackFolder->setToolTip(tr("View cat packs folder."));
    m_reloadThemesButton->setText(tr("Reload All"));
    m_consoleFontLabel->setText(tr("Console Font:"));
    m_enableCatCheckBox->setText(tr("Enable cat"));
    m_catOpacityLabel->setText(tr("Cat Opacity"));
    m_transparentLabel->setText(tr("Transparent"));
    m_opaqueLabel->setText(tr("Opaque"));
    m_catFitLabel->setText(tr("Cat Scaling"));
    m_catFitComboBox->setItemText(0, tr("Fit"));
    m_catFitComboBox->setItemText(1, tr("Fill"));
    m_catFitComboBox->setItemText(2, tr("Stretch"));
    m_previewBox->setTitle(tr("Preview"));
}

// Meant to run once, at the end of construction: a second call would connect every slot twice, and
// each pick would then be handled two times.
void AppearanceWidget::connectControls()
{
    connect(m_fontSizeBox, &QSpinBox::valueChanged, this, &AppearanceWidget::refreshConsolePreview);
    connect(m_consoleFont, &QFontComboBox::currentFontChanged, this, &AppearanceWidget::refreshConsolePreview);
    connect(m_widgetStyleComboBox, &QComboBox::currentIndexChanged, this, &AppearanceWidget::onWidgetThemeChosen);
    connect(m_iconsComboBox, &QComboBox::currentIndexChanged, this, &AppearanceWidget::onIconThemeChosen);
    connect(m_catPackComboBox, &QComboBox::currentIndexChanged, this, &AppearanceWidget::onCatPackChosen);
    connect(m_catOpacitySlider, &QSlider::valueChanged, this, &AppearanceWidget::refreshCatPreview);
    // Pressing, not releasing: the lists are read again at once.
    connect(m_reloadThemesButton, &QPushButton::pressed, this, &AppearanceWidget::reloadThemeLists);
    // Pairs each button with the registry method that names its folder, so one handler serves all
    // three.
    const QList<QPair<QPushButton *, std::function<QDir(const ThemeRegistry &)>>> folders{
        {m_widgetStyleFolder, &ThemeRegistry::themeFolder},
        {m_iconsFolder, &ThemeRegistry::iconThemeFolder},
        {m_catPackFolder, &ThemeRegistry::catPackFolder},
    };
    for (const auto &[button, folder] : folders) {
        // The handler gets its own copy of folder because the list is gone once this function
        // returns. The registry is asked at the click, not now.
        connect(button, &QPushButton::clicked, this, [this, folder = folder] {
            if (m_themes)
                m_prompts.openFolder(QFileInfo(folder(*m_themes).path()));
        });
    }
}

// Sets the controls first and then reports to m_edits what they show, not what was stored, so that
// a value a control had to adjust does not count as the user's change. When called after
// construction, the setters also fire the connected signals and the previews follow. The three
// theme boxes are left alone; reloadThemeLists selects their entries.
void AppearanceWidget::loadSettings()
{
    m_consoleFont->setCurrentFont(QFont(m_edits.value(appearanceFontKey).toString()));
    bool isNumber = false;
    // The flag separates a missing or unreadable size from a real number. Without it the
    // conversion would give 0, which the spin box would raise to 5 instead of using the default of
    // 11.
    const int size = m_edits.value(appearanceFontSizeKey).toInt(&isNumber);
    m_fontSizeBox->setValue(isNumber ? size : appearanceDefaultFontSize);
    m_enableCatCheckBox->setChecked(m_edits.value(appearanceEnableCatKey).toBool());
    // A value that does not convert to an integer gives 0, the fully transparent end.
    m_catOpacitySlider->setValue(m_edits.value(appearanceCatOpacityKey).toInt());
    const QString fit = m_edits.value(appearanceCatFitKey).toString();
    m_catFitComboBox->setCurrentIndex(fit == QLatin1String("fit") ? 0 : fit == QLatin1String("fill") ? 1 : 2);

    m_edits.loaded(appearanceFontKey, m_consoleFont->currentFont().family());
    // With 20 stored, the box holds 16 and 16 is recorded here; applySettings later passes the
    // same 16 unless the user moves it.
    m_edits.loaded(appearanceFontSizeKey, m_fontSizeBox->value());
    m_edits.loaded(appearanceEnableCatKey, m_enableCatCheckBox->isChecked());
    m_edits.loaded(appearanceCatOpacityKey, m_catOpacitySlider->value());
    // Any stored text but "fit" and "fill" shows (and paints) as Stretch; it is rewritten only
    // when the user picks another scaling.
    m_edits.loaded(appearanceCatFitKey, catFitText());
}

// Reverses the mapping in loadSettings: index 1 gives "fill" and index 2 the stretched form. An
// index outside the list, such as -1 for no selection, gives "fit".
QString AppearanceWidget::catFitText() const
{
    // "strech" is the value the cat painter and older files know.
    static const QStringList texts{QStringLiteral("fit"), QStringLiteral("fill"), QStringLiteral("strech")};
    return texts.value(m_catFitComboBox->currentIndex(), texts[0]);
}

// Passes each control's value to m_edits under the key it was loaded with. The theme, icon and cat
// pack ids are absent because storePick has already written them.
void AppearanceWidget::applySettings()
{
    m_edits.apply(appearanceFontKey, m_consoleFont->currentFont().family());
    m_edits.apply(appearanceFontSizeKey, m_fontSizeBox->value());
    m_edits.apply(appearanceEnableCatKey, m_enableCatCheckBox->isChecked());
    // Written directly to the settings, outside m_edits, on every apply while the box is unticked,
    // whether or not the user changed it. Ticking the box writes nothing to this key.
    if (!m_enableCatCheckBox->isChecked() && m_edits.settings())
        m_edits.settings()->setValue(QStringLiteral("TheCat"), false);
    m_edits.apply(appearanceCatOpacityKey, m_catOpacitySlider->value());
    m_edits.apply(appearanceCatFitKey, catFitText());
}

// Refills the three boxes and selects the stored ids again. Signals stay blocked from before the
// clearing until after the selection: clearing sets the index to -1 and the first added entry
// makes it 0, and either would otherwise run the pick handlers and overwrite the stored choice.
void AppearanceWidget::reloadThemeLists()
{
    if (m_themes)
        m_themes->reloadAll();
    const QList<QComboBox *> boxes{m_iconsComboBox, m_widgetStyleComboBox, m_catPackComboBox};
    for (QComboBox *box : boxes) {
        box->blockSignals(true);
        box->clear();
    }
    if (m_themes) {
        // The name is only shown; the id goes in as item data, which is what findData below and
        // storePick compare with the settings.
        for (const IconTheme *theme : m_themes->iconThemes())
            m_iconsComboBox->addItem(QIcon(theme->path + QStringLiteral("/scalable/settings")), theme->name, theme->id);
        for (const ITheme *theme : m_themes->widgetThemes()) {
            m_widgetStyleComboBox->addItem(theme->name(), theme->id());
            // The row just added is count() - 1. The tooltip goes under its own role, so it does
            // not disturb the id.
            if (!theme->tooltip().isEmpty())
                m_widgetStyleComboBox->setItemData(m_widgetStyleComboBox->count() - 1, theme->tooltip(),
                                                   Qt::ToolTipRole);
        }
        for (const CatPack *pack : m_themes->catPacks())
            m_catPackComboBox->addItem(QIcon(pack->path()), pack->name(), pack->id());
    }
    // A stored id the registry no longer has leaves its box on the first entry; nothing is
    // written for it.
    m_iconsComboBox->setCurrentIndex(std::max(0, m_iconsComboBox->findData(m_edits.value(QStringLiteral("IconTheme")))));
    // findData returns -1 for an unknown id and max turns that into 0. With entries a, b and c, a
    // stored "c" selects 2 and a stored "x" selects 0.
    m_widgetStyleComboBox->setCurrentIndex(
        std::max(0, m_widgetStyleComboBox->findData(m_edits.value(QStringLiteral("ApplicationTheme")))));
    m_catPackComboBox->setCurrentIndex(
        std::max(0, m_catPackComboBox->findData(m_edits.value(QStringLiteral("BackgroundCat")))));
    for (QComboBox *box : boxes)
        box->blockSignals(false);
}

// An index of -1 gives an empty id, which would be written if the stored one is not empty.
// Returning false for an unchanged id spares the callers from applying the themes again.
bool AppearanceWidget::storePick(QComboBox *box, int index, const QString &key)
{
    const QString id = box->itemData(index).toString();
    if (!m_edits.settings() || id == m_edits.value(key).toString())
        return false;
    // Written at once rather than at applySettings, so the new id is already in the settings when
    // the caller goes on to applySavedThemes.
    m_edits.settings()->setValue(key, id);
    return true;
}

// The pick must be stored first, since applySavedThemes is not told the id. Themes are applied
// only when a new id was written, but the preview is redrawn either way.
void AppearanceWidget::onWidgetThemeChosen(int index)
{
    if (storePick(m_widgetStyleComboBox, index, QStringLiteral("ApplicationTheme")) && m_themes)
        m_themes->applySavedThemes(false);
    // The sample lines take the log colours of the theme.
    refreshConsolePreview();
}

// Follows the same store-then-apply order. No console redraw is needed, as the sample lines use no
// icons.
void AppearanceWidget::onIconThemeChosen(int index)
{
    if (storePick(m_iconsComboBox, index, QStringLiteral("IconTheme")) && m_themes)
        m_themes->applySavedThemes(false);
}

// Ignores storePick's result: the change is announced and the preview redrawn even if nothing was
// written.
void AppearanceWidget::onCatPackChosen(int index)
{
    storePick(m_catPackComboBox, index, QStringLiteral("BackgroundCat"));
    // Passes the row, not the pack's id. Rows follow the order of catPacks() as reloadThemeLists
    // added them.
    SettingsPagesHost::current().announceCatChanged(index);
    refreshCatPreview();
}

// Also runs at every slider step. Without a registry the icon stays as it is and only the opacity
// changes.
void AppearanceWidget::refreshCatPreview()
{
    if (m_themes)
        m_catPreview->setIcon(QIcon(m_themes->catPackImage()));
    // The divisor is a floating-point number on purpose: 35 gives 0.35, where integer division
    // would give 0 for everything below 100.
    m_catOpacityEffect->setOpacity(m_catOpacitySlider->value() / 100.0);
}

// Rebuilds the whole sample from the current controls, so it shows a font and size that have not
// been applied yet.
void AppearanceWidget::refreshConsolePreview()
{
    m_consolePreview->clear();
    // Built from the family alone, as applySettings stores only the family and the size.
    QFont font(m_consoleFont->currentFont().family());
    font.setPointSize(m_fontSizeBox->value());
    // Replaces every font property in the format, so nothing of the previously chosen font stays
    // behind.
    m_previewFormat.setFont(font, QTextCharFormat::FontPropertiesAll);

    const BuildInfo &build = BuildInfo::current();
    // The newline in this text and the block that appendPreviewLine adds together leave an empty
    // line below the version.
    appendPreviewLine(QStringLiteral("%1 version: %2\n").arg(build.displayName, build.versionText()),
                      MessageLevel::Launcher);
    const QDate today = m_today();
    // QDate counts months from 1, so 10 is October; only the error line's wording depends on the
    // date.
    const bool halloween = today.month() == 10 && today.day() == 31;
    appendPreviewLine(halloween ? tr("[ERROR] OOoooOOOoooo! A spooky error!") : tr("[ERROR] A spooky error!"),
                      MessageLevel::Error);
    appendPreviewLine(tr("[INFO] A harmless message..."), MessageLevel::Info);
    appendPreviewLine(tr("[WARN] A not so spooky warning."), MessageLevel::Warning);
    appendPreviewLine(tr("[DEBUG] A secret debugging message..."), MessageLevel::Debug);
    appendPreviewLine(tr("[FATAL] A terrifying fatal error!"), MessageLevel::Fatal);
}

// Colours a copy of the shared format, so one level's colours do not carry over to the next line.
// Background and foreground are looked up separately: a level missing from either map keeps the
// default for that part, and without a registry both stay default.
void AppearanceWidget::appendPreviewLine(const QString &text, MessageLevel level)
{
    QTextCharFormat format = m_previewFormat;
    if (m_themes) {
        const ThemeLogColors colors = m_themes->logColors();
        if (const auto it = colors.background.constFind(level); it != colors.background.cend())
            format.setBackground(QBrush(*it));
        if (const auto it = colors.foreground.constFind(level); it != colors.foreground.cend())
            format.setForeground(QBrush(*it));
    }
    // A cursor on the document can write even though the interaction flags keep the user from
    // typing, and it leaves the widget's own cursor out of it.
    QTextCursor cursor(m_consolePreview->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text, format);
    // Opens the paragraph for the next call's text, so the sample ends with an empty one.
    cursor.insertBlock();
}
