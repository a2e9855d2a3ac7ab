#include "ui/themes/ThemeRegistry.h"

#include "core/AppServices.h"

#include <QDebug>
#include <QIcon>

const QStringList ThemeRegistry::builtinIconThemeIds = {
    QStringLiteral("kv_colored"),   QStringLiteral("kv_light"),    QStringLiteral("kv_dark"),
    QStringLiteral("kv_blue"),      QStringLiteral("breeze_light"), QStringLiteral("breeze_dark"),
    QStringLiteral("flat"),         QStringLiteral("flat_white"),  QStringLiteral("zephlor"),
};

namespace {

const QString builtinIconRoot = QStringLiteral(":/icons");

} // namespace

ThemeRegistry::ThemeRegistry()
{
    // Generic icons none of our themes draw come from the desktop's own theme.
    QIcon::setFallbackThemeName(QIcon::themeName());

    QStringList searchPaths = QIcon::themeSearchPaths();
    searchPaths.removeOne(builtinIconRoot);
    searchPaths.prepend(m_iconThemeFolder.path());
    searchPaths.prepend(builtinIconRoot);
    QIcon::setThemeSearchPaths(searchPaths);

    loadIconThemes();
}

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

    if (!m_iconThemeFolder.mkpath(QStringLiteral(".")))
        qWarning() << "[Theme]" << "Couldn't create icon theme folder";
    qDebug() << "[Theme]" << "Icon Theme Folder Path:" << m_iconThemeFolder.absolutePath();

    const QFileInfoList folders = m_iconThemeFolder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &folder : folders) {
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

QList<const IconTheme *> ThemeRegistry::iconThemes() const
{
    QList<const IconTheme *> themes;
    themes.reserve(qsizetype(m_iconThemes.size()));
    for (const auto &[id, theme] : m_iconThemes)
        themes.append(&theme);
    return themes;
}

void ThemeRegistry::applySavedThemes(bool initial)
{
    Q_UNUSED(initial)
    const QString iconTheme = AppServices::stringSetting(QStringLiteral("IconTheme"));
    if (hasIconTheme(iconTheme))
        QIcon::setThemeName(iconTheme);
    else
        qWarning() << "[Theme]" << "Tried to set invalid icon theme:" << iconTheme;
    qDebug() << "[Theme]" << "<> Icon theme set.";
}
