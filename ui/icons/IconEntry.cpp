/*
 * Holds one variant per source and tracks which one shows: setting a variant can only raise the
 * current source, while removing the file searches the slots again from the highest down.
 */
#include "ui/icons/IconEntry.h"

QString IconEntry::name() const
{
    return m_name.isEmpty() ? m_key : m_name;
}

QIcon IconEntry::icon() const
{
    if (m_current == IconSource::None)
        return {};
    const IconVariant &variant = slot(m_current);
    return variant.icon.isNull() ? QIcon::fromTheme(variant.themeKey) : variant.icon;
}

QString IconEntry::filePath() const
{
    return m_current == IconSource::None ? QString() : slot(m_current).filePath;
}

void IconEntry::replace(const QIcon &icon, const QString &path)
{
    // None is 4, numerically above File, so it needs its own test; the comparison alone would
    // leave a new entry showing nothing.
    if (m_current == IconSource::None || m_current < IconSource::File)
        m_current = IconSource::File;
    slot(IconSource::File) = {icon, {}, path};
}

void IconEntry::replaceBuiltIn(const QString &themeKey)
{
    if (m_current == IconSource::None)
        m_current = IconSource::BuiltIn;
    slot(IconSource::BuiltIn) = {{}, themeKey, {}};
}

void IconEntry::removeFile()
{
    slot(IconSource::File) = {};
    m_current = IconSource::None;
    for (const IconSource source : {IconSource::File, IconSource::Spare, IconSource::BuiltIn}) {
        if (slot(source).isPresent()) {
            m_current = source;
            return;
        }
    }
}
