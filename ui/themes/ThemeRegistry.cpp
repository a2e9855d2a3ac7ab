/*
 * Loads widget themes, icon themes and cat packs into three maps keyed by id, and applies the ones
 * chosen in the settings. Built-in entries are added before those from the user's folders, and a
 * map refuses a second entry for an id, so load order decides who keeps a name. The constructor
 * records the desktop's style and palette first, because the system widget themes are built from
 * them, then runs the three loaders that reloadAll runs again. applySavedThemes works on the
 * filled maps and sets the widget theme first, since the icon choice reads the palette then in
 * force.
 */
#include "ui/themes/ThemeRegistry.h"

#include "core/AppServices.h"
#include "ui/themes/cats/BasicCatPack.h"
#include "ui/themes/BrightTheme.h"
#include "ui/themes/ColorUtils.h"
#include "ui/themes/CustomTheme.h"
#include "ui/themes/DarkTheme.h"
#include "ui/themes/cats/FileCatPack.h"
#include "ui/themes/cats/JsonCatPack.h"
#include "ui/themes/SystemTheme.h"
#include "ui/themes/VeltraneTheme.h"

#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QImageReader>
#include <QStyle>
#include <QStyleFactory>
#include <QSysInfo>

// A set drawn in a single colour also needs an entry in the pairs of legibleIconTheme; without one
// it is used as chosen, whatever the window's brightness.
const QStringList ThemeRegistry::builtinIconThemeIds = {
    QStringLiteral("kv_colored"),   QStringLiteral("kv_light"),    QStringLiteral("kv_dark"),
    QStringLiteral("kv_blue"),      QStringLiteral("breeze_light"), QStringLiteral("breeze_dark"),
    QStringLiteral("flat"),         QStringLiteral("flat_white"),  QStringLiteral("zephlor"),
};

namespace {

const QString builtinIconRoot = QStringLiteral(":/icons");

// The list of the map's objects, in its (id) order.
template <typename T>
QList<T *> registryValues(const std::map<QString, std::unique_ptr<T>> &map)
{
    QList<T *> values;
    values.reserve(qsizetype(map.size()));
    for (const auto &[id, value] : map)
        values.append(value.get());
    return values;
}

// The folders directly inside a folder, links resolved, hidden ones left out.
QFileInfoList registrySubfolders(const QDir &folder)
{
    // NoSort leaves the order to the file system, so when two user entries share an id, which of
    // them is loaded first and therefore kept is not fixed here.
    return folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
}

} // namespace

// Needs an existing QApplication, whose style and palette are read here. The icon theme name,
// style name and palette must be noted before this registry applies anything; later they would
// describe the chosen theme instead of the desktop's.
ThemeRegistry::ThemeRegistry()
{
    // Generic icons none of our themes draw come from the desktop's own theme.
    QIcon::setFallbackThemeName(QIcon::themeName());

    // The resulting order is ":/icons", the user's folder, then Qt's other paths. Qt may list
    // ":/icons" already, so it is taken out first to keep it from appearing twice. Being in front,
    // a built-in set wins over a user folder of the same name, which matches what addIconTheme
    // does with ids.
    QStringList searchPaths = QIcon::themeSearchPaths();
    searchPaths.removeOne(builtinIconRoot);
    searchPaths.prepend(m_iconThemeFolder.path());
    searchPaths.prepend(builtinIconRoot);
    QIcon::setThemeSearchPaths(searchPaths);

    qDebug() << "[Theme]" << "Determining System Widget Theme...";
    m_defaultThemeName = QApplication::style()->objectName();
    qDebug() << "[Theme]" << "System theme seems to be:" << m_defaultThemeName;
    m_defaultPalette = QGuiApplication::palette();

    loadIconThemes();
    loadWidgetThemes();
    loadCatPacks();
}

ThemeRegistry::~ThemeRegistry() = default;

// The log colours outlive the cleared themes because m_currentLogColors holds its own copy. The
// system themes are rebuilt from the style name and palette noted at construction, not from those
// in use now.
void ThemeRegistry::reloadAll()
{
    m_widgetThemes.clear();
    m_iconThemes.clear();
    m_catPacks.clear();
    loadIconThemes();
    loadWidgetThemes();
    loadCatPacks();
}

// Icon themes

void ThemeRegistry::loadIconThemes()
{
    qDebug() << "[Theme]" << "<> Initializing Icon Themes";
    for (const QString &id : builtinIconThemeIds) {
        IconTheme theme{id, builtinIconRoot + QLatin1Char('/') + id, {}};
        if (const auto loaded = theme.load(); !loaded) {
            qWarning() << "[Theme]" << "Couldn't load built-in icon theme" << id << ":" << loaded.error();
            continue;
        }
        addIconTheme(theme);
        qDebug() << "[Theme]" << "Loaded Built-In Icon Theme" << id;
    }

    // Making "." creates the folder itself with any missing parents, and succeeds if it exists
    // already. A failure is only logged: the listing below then finds nothing and the built-in
    // sets remain.
    if (!m_iconThemeFolder.mkpath(QStringLiteral(".")))
        qWarning() << "[Theme]" << "Couldn't create icon theme folder";
    qDebug() << "[Theme]" << "Icon Theme Folder Path:" << m_iconThemeFolder.absolutePath();

    for (const QFileInfo &folder : registrySubfolders(m_iconThemeFolder)) {
        // The folder's name serves as the id because Qt finds an icon theme by its folder name
        // within the search paths, and applySavedThemes passes the id to Qt as the theme name.
        IconTheme theme{folder.fileName(), folder.filePath(), {}};
        // A folder that is no theme is left out, and the user learns which file it lacked.
        if (const auto loaded = theme.load(); !loaded) {
            qWarning() << "[Theme]" << "Skipped icon theme folder" << folder.filePath() << ":" << loaded.error();
            continue;
        }
        addIconTheme(theme);
        qDebug() << "[Theme]" << "Loaded Custom Icon Theme from" << folder.filePath();
    }
    qDebug() << "[Theme]" << "<> Icon themes initialized.";
}

// Stores a copy of the theme. A user folder named "flat" is refused here when the built-in "flat"
// has loaded; had that one failed to load, the folder would take the id.
QString ThemeRegistry::addIconTheme(const IconTheme &theme)
{
    if (!m_iconThemes.emplace(theme.id, theme).second)
        qWarning().nospace() << "[Theme] IconTheme(" << theme.id << ") not added to prevent id duplication";
    return theme.id;
}

bool ThemeRegistry::hasIconTheme(const QString &id) const
{
    return m_iconThemes.count(id) != 0;
}

// Icon themes are held by value, so the list points into the map's nodes. Adding further themes
// does not move those nodes.
QList<const IconTheme *> ThemeRegistry::iconThemes() const
{
    QList<const IconTheme *> themes;
    themes.reserve(qsizetype(m_iconThemes.size()));
    for (const auto &[id, theme] : m_iconThemes)
        themes.append(&theme);
    return themes;
}

// Widget themes

void ThemeRegistry::loadWidgetThemes()
{
    qDebug() << "[Theme]" << "<> Initializing Widget Themes";
    // Hands back the id because ownership moves into the map; it is the way to reach the theme
    // afterwards.
    const auto addBuiltIn = [this](std::unique_ptr<ITheme> theme) {
        qDebug() << "[Theme]" << "Loading Built-in Theme:" << theme->id();
        return addWidgetTheme(std::move(theme));
    };
    addBuiltIn(std::make_unique<SystemTheme>(m_defaultThemeName, m_defaultPalette, true));
    addBuiltIn(std::make_unique<VeltraneTheme>());
    const QString darkId = addBuiltIn(std::make_unique<DarkTheme>());
    addBuiltIn(std::make_unique<BrightTheme>());

    qDebug() << "[Theme]" << "<> Initializing System Widget Themes";
    for (const QString &key : QStyleFactory::keys()) {
        // Qt offers this style on Windows 10 too, where it does not draw properly.
        if (key == QLatin1String("windows11") && QSysInfo::productVersion() != QLatin1String("11"))
            continue;
        qDebug() << "[Theme]" << "Loading System Theme:" << key;
        addWidgetTheme(std::make_unique<SystemTheme>(key, m_defaultPalette, false));
    }

    // The dark theme is the base handed to each custom theme, so it has to be in the map before
    // this call. Later insertions leave its address unchanged.
    loadCustomWidgetThemes(widgetTheme(darkId));
    qDebug() << "[Theme]" << "<> Widget themes initialized.";
}

void ThemeRegistry::loadCustomWidgetThemes(const ITheme *baseTheme)
{
    if (!m_themeFolder.mkpath(QStringLiteral(".")))
        qWarning() << "[Theme]" << "Couldn't create theme folder";
    qDebug() << "[Theme]" << "Theme Folder Path:" << m_themeFolder.absolutePath();

    const QStringList sheetFilters{QStringLiteral("*.qss"), QStringLiteral("*.css")};
    for (const QFileInfo &folder : registrySubfolders(m_themeFolder)) {
        // A folder with a theme.json is one theme, and its style sheets are not added as themes of
        // their own. Without the manifest, each .qss or .css file directly in the folder becomes a
        // separate theme. Sheets lying loose in the "themes" folder itself are not looked at.
        const QFileInfo manifest(QDir(folder.filePath()).filePath(QStringLiteral("theme.json")));
        if (manifest.exists()) {
            qDebug() << "[Theme]" << "Loading JSON Theme from:" << manifest.absoluteFilePath();
            addWidgetTheme(std::make_unique<CustomTheme>(baseTheme, manifest, true));
            continue;
        }
        const QFileInfoList sheets = QDir(folder.filePath()).entryInfoList(sheetFilters, QDir::Files, QDir::NoSort);
        for (const QFileInfo &sheet : sheets) {
            qDebug() << "[Theme]" << "Loading QSS Theme from:" << sheet.absoluteFilePath();
            addWidgetTheme(std::make_unique<CustomTheme>(baseTheme, sheet, false));
        }
    }
}

QString ThemeRegistry::addWidgetTheme(std::unique_ptr<ITheme> theme)
{
    // Taken before the move below, after which the pointer may be null; the warning and the return
    // value still need it.
    const QString id = theme->id();
    if (!m_widgetThemes.emplace(id, std::move(theme)).second)
        qWarning().nospace() << "[Theme] Theme(" << id << ") not added to prevent id duplication";
    return id;
}

bool ThemeRegistry::hasWidgetTheme(const QString &id) const
{
    return m_widgetThemes.count(id) != 0;
}

ITheme *ThemeRegistry::widgetTheme(const QString &id) const
{
    const auto found = m_widgetThemes.find(id);
    return found != m_widgetThemes.end() ? found->second.get() : nullptr;
}

QList<ITheme *> ThemeRegistry::widgetThemes() const
{
    return registryValues(m_widgetThemes);
}

// An exact id wins, whatever kind of theme has it. The comparison that ignores case accepts only
// SystemTheme objects, so a custom theme whose name differs from the style's just in case is not
// mistaken for it. With no match the name comes back unchanged, and applyWidgetTheme logs it as
// unknown.
QString ThemeRegistry::themeIdForStyle(const QString &styleName) const
{
    if (hasWidgetTheme(styleName))
        return styleName;
    for (const auto &[id, theme] : m_widgetThemes) {
        if (dynamic_cast<const SystemTheme *>(theme.get()) && id.compare(styleName, Qt::CaseInsensitive) == 0)
            return id;
    }
    return styleName;
}

void ThemeRegistry::applyWidgetTheme(const QString &id, bool initial)
{
    const ITheme *theme = widgetTheme(id);
    if (!theme) {
        qWarning() << "[Theme]" << "Tried to set invalid theme:" << id;
        return;
    }
    qDebug() << "[Theme]" << "applying theme" << theme->name();
    theme->apply(initial);
    m_currentLogColors = theme->logColors();
}

QString ThemeRegistry::legibleIconTheme(const QString &id, const QPalette &palette)
{
    // Built-in sets drawn in one colour, each as {light icons, dark icons}.
    static const QList<std::pair<QString, QString>> pairs = {
        {QStringLiteral("flat_white"), QStringLiteral("flat")},
        {QStringLiteral("breeze_dark"), QStringLiteral("breeze_light")},
        {QStringLiteral("kv_light"), QStringLiteral("kv_dark")},
    };
    // Window and text are compared with each other, not with a fixed threshold. With Veltrane's
    // window (8, 10, 13) and text (244, 246, 249) the window counts as dark, so "kv_dark" becomes
    // "kv_light" and "kv_light" stays.
    const bool darkWindow =
        ColorUtils::lumaOf(palette.color(QPalette::Window)) < ColorUtils::lumaOf(palette.color(QPalette::WindowText));
    for (const auto &[light, dark] : pairs) {
        if (id == light || id == dark)
            return darkWindow ? light : dark;
    }
    return id;
}

void ThemeRegistry::applySavedThemes(bool initial)
{
    // An id that is set but unknown does not fall back to the system's theme: applyWidgetTheme
    // leaves the look as it is, and the icon theme below is fitted to the palette still in use.
    QString widgetThemeId = AppServices::stringSetting(QStringLiteral("ApplicationTheme"));
    if (widgetThemeId.isEmpty())
        widgetThemeId = themeIdForStyle(m_defaultThemeName);
    applyWidgetTheme(widgetThemeId, initial);
    qDebug() << "[Theme]" << "<> Application theme set.";

    // After the widget theme: white icons on a bright window (or black ones on a dark window)
    // would vanish, so a one-colour set follows the palette that is now applied.
    const QString iconTheme = AppServices::stringSetting(QStringLiteral("IconTheme"));
    if (hasIconTheme(iconTheme))
        QIcon::setThemeName(legibleIconTheme(iconTheme, QGuiApplication::palette()));
    else
        qWarning() << "[Theme]" << "Tried to set invalid icon theme:" << iconTheme;
    qDebug() << "[Theme]" << "<> Icon theme set.";
}

// Cat packs

void ThemeRegistry::loadCatPacks()
{
    const QString credit = QObject::tr("Veltrane Client artists");
    addCatPack(std::make_unique<BasicCatPack>(QStringLiteral("tamble"), QObject::tr("Background Cat (from Zephlor)")));
    addCatPack(std::make_unique<BasicCatPack>(QStringLiteral("vusk"), QObject::tr("Vusk ID 11 (drawn by %1)").arg(credit)));
    addCatPack(std::make_unique<BasicCatPack>(QStringLiteral("vusk-flat"),
                                              QObject::tr("Vusk ID 11 (flat edition, drawn by %1)").arg(credit)));
    addCatPack(std::make_unique<BasicCatPack>(QStringLiteral("glonko"), QObject::tr("Glonko (drawn by %1)").arg(credit)));

    if (!m_catPackFolder.mkpath(QStringLiteral(".")))
        qWarning() << "[Theme]" << "Couldn't create catpacks folder";
    qDebug() << "[Theme]" << "CatPacks Folder Path:" << m_catPackFolder.absolutePath();

    // Builds name patterns such as "*.png" from the formats Qt can read here, so installed image
    // plugins widen what is picked up.
    QStringList imageFilters;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        imageFilters.append(QStringLiteral("*.") + QString::fromLatin1(format));

    // Loose images come before the subfolders, so "moon.png" keeps the id "moon" over a folder
    // "moon" with a manifest. Subfolders are searched one level deep; one without a catpack.json
    // gives a pack for each of its images.
    addCatPacksFrom(m_catPackFolder, imageFilters);
    for (const QFileInfo &folder : registrySubfolders(m_catPackFolder)) {
        const QFileInfo manifest(QDir(folder.filePath()).filePath(QStringLiteral("catpack.json")));
        if (!manifest.isFile()) {
            addCatPacksFrom(QDir(folder.filePath()), imageFilters);
            continue;
        }
        qDebug() << "[Theme]" << "Loading background manifest from:" << manifest.absoluteFilePath();
        // A manifest that cannot be used costs only its own pack; the loop goes on with the next
        // folder.
        auto pack = JsonCatPack::fromManifest(manifest);
        if (pack)
            addCatPack(std::move(*pack));
        else
            qWarning() << "[Theme]" << "Couldn't load catpack json:" << pack.error();
    }
}

// FileCatPack takes the base name, the part before the first dot, as its id. "moon.png" and
// "moon.jpg" therefore both ask for "moon", and only the first one listed is added.
void ThemeRegistry::addCatPacksFrom(const QDir &folder, const QStringList &imageFilters)
{
    for (const QFileInfo &image : folder.entryInfoList(imageFilters, QDir::Files, QDir::NoSort)) {
        qDebug() << "[Theme]" << "Loading CatPack from:" << image.absoluteFilePath();
        addCatPack(std::make_unique<FileCatPack>(image));
    }
}

QString ThemeRegistry::addCatPack(std::unique_ptr<CatPack> pack)
{
    const QString id = pack->id();
    if (!m_catPacks.emplace(id, std::move(pack)).second)
        qWarning().nospace() << "[Theme] CatPack(" << id << ") not added to prevent id duplication";
    return id;
}

QList<CatPack *> ThemeRegistry::catPacks() const
{
    return registryValues(m_catPacks);
}

// The fallback is the first pack in id order, not in load order: with just the built-in packs that
// is "glonko", although "tamble" is added first. With no packs at all the path is empty, for which
// CatPainter draws nothing.
QString ThemeRegistry::catPackImage(const QString &id) const
{
    const QString key = id.isEmpty() ? AppServices::stringSetting(QStringLiteral("BackgroundCat")) : id;
    if (const auto found = m_catPacks.find(key); found != m_catPacks.end()) {
        qDebug() << "[Theme]" << "applying catpack" << key;
        return found->second->path();
    }
    qWarning() << "[Theme]" << "Tried to get invalid catPack:" << key;
    return m_catPacks.empty() ? QString() : m_catPacks.begin()->second->path();
}
