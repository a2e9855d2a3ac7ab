/*
 * Keeps settings in an in-memory map backed by one INI file. Construction settles the path and
 * loads the file; a change or reset edits the map and then calls saveNow, which writes the file
 * or, while saving is suspended, only notes that a save is due. Loading and saving are linked by
 * m_unreadablePath: a failed load of an existing file sets it, and the next save to that path must
 * move the file aside first.
 */
#include "core/settings/INISettingsObject.h"

#include "core/AppServices.h"
#include "core/files/PathRules.h"
#include "core/settings/Setting.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

QString chooseMainPath(const QStringList &paths)
{
    Q_ASSERT(!paths.isEmpty());
    // Gives an empty string for an empty list, so builds without assertions return an empty path
    // instead of reading out of range.
    const QString main = paths.value(0);
    if (main.isEmpty() || QFileInfo::exists(main))
        return main;
    for (qsizetype i = 1; i < paths.size(); ++i) {
        if (!QFileInfo::exists(paths.at(i)))
            continue;
        // The old file may hold secrets; the copy is ours, so it is made owner-only.
        if (QFile::copy(paths.at(i), main))
            QFile::setPermissions(main, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        qDebug() << "Copied settings from" << paths.at(i) << "to" << main;
        // Only the first earlier name that exists is considered; the ones after it are not tried.
        break;
    }
    return main;
}

} // namespace

INISettingsObject::Loaded INISettingsObject::load(const QString &path)
{
    IniStore::removeLeftovers(path);
    Loaded loaded;
    // A missing file is simply new; one that exists holds the user's settings we could not read.
    if (!loaded.store.load(path))
        loaded.unreadable = QFileInfo::exists(path);
    return loaded;
}

INISettingsObject::INISettingsObject(const QString &path, QObject *parent)
    : INISettingsObject(path, load(path), parent)
{
}

INISettingsObject::INISettingsObject(const QString &path, Loaded loaded, QObject *parent)
    : SettingsObject(parent), m_ini(std::move(loaded.store)), m_path(path)
{
    // Arms the check in saveNow that keeps this file from being overwritten.
    if (loaded.unreadable)
        m_unreadablePath = m_path;
}

INISettingsObject::INISettingsObject(const QStringList &paths, QObject *parent)
    : INISettingsObject(chooseMainPath(paths), parent)
{
}

bool INISettingsObject::loadFile()
{
    if (m_ini.load(m_path)) {
        m_unreadablePath.clear();
        return true;
    }
    // A missing file is simply new; one that exists holds the user's settings we could not read.
    if (QFileInfo::exists(m_path))
        m_unreadablePath = m_path;
    return false;
}

bool INISettingsObject::reload()
{
    if (!loadFile())
        return false;
    // The base class reloads with saving suspended, so changes it causes do not rewrite the file
    // just read. Both flags are put back afterwards: a save requested during the reload is
    // dropped, while one that was due before it stays due.
    const bool suspended = m_saveSuspended;
    const bool pending = m_savePending;
    m_saveSuspended = true;
    const bool result = SettingsObject::reload();
    m_saveSuspended = suspended;
    m_savePending = pending;
    return result;
}

void INISettingsObject::suspendSave()
{
    m_saveSuspended = true;
}

void INISettingsObject::resumeSave()
{
    // Suspension is a flag, not a count, so one call ends any number of suspendSave calls. It must
    // be cleared before saveNow, which would otherwise only mark the save as pending again.
    m_saveSuspended = false;
    if (!m_savePending)
        return;
    m_savePending = false;
    saveNow();
}

QVariant INISettingsObject::storedValue(const Setting &setting) const
{
    if (!containsSetting(setting.id()))
        return {};
    const QStringList keys = setting.iniKeys();
    // The keys are tried in order and the first one present wins; with none present the result is
    // an invalid QVariant.
    for (const QString &key : keys) {
        if (m_ini.contains(key))
            return m_ini.value(key);
    }
    return {};
}

QString INISettingsObject::storagePath() const
{
    return m_path;
}

void INISettingsObject::setStoragePath(const QString &path)
{
    m_path = path;
}

void INISettingsObject::saveNow()
{
    if (m_saveSuspended) {
        m_savePending = true;
        return;
    }
    // The paths are compared because setStoragePath may have moved on: an unreadable file at the
    // old path does not hinder a save elsewhere. If the file cannot be moved aside, nothing is
    // written and the check stays armed for the next attempt.
    if (!m_unreadablePath.isEmpty() && m_unreadablePath == m_path && !setAsideUnreadableFile())
        return;
    qDebug() << "Saving INI settings to" << m_path;
    if (m_ini.save(m_path)) {
        // A working save ends the silence, so a later failure is reported again.
        m_saveFailureReported = false;
        return;
    }
    // The user learns once that changes are not kept, not at every change while the disk is full.
    if (m_saveFailureReported)
        return;
    m_saveFailureReported = true;
    if (auto *services = AppServices::instance())
        services->reportFailedSave(m_ini.saveError());
}

bool INISettingsObject::setAsideUnreadableFile()
{
    const auto aside = FS::setAside(m_path, m_path + QStringLiteral(".unreadable"));
    if (!aside) {
        qCritical().noquote() << "Not saving INI settings: the file could not be read, and" << aside.error();
        return false;
    }
    // An empty result is not an error: it is just not logged, and the save goes ahead as well.
    if (!aside->isEmpty())
        qWarning() << "The INI file" << m_path << "could not be read; it was kept as" << *aside
                   << "and a new file is written in its place";
    m_unreadablePath.clear();
    return true;
}

void INISettingsObject::changeSetting(const Setting &setting, const QVariant &value)
{
    if (!containsSetting(setting.id()))
        return;
    const QStringList keys = setting.iniKeys();
    // The value is kept under the first key only and the others are removed. With keys A and B,
    // storing 5 leaves A=5 and no B; an invalid value removes both, just as resetSetting does.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (i == 0 && value.isValid())
            m_ini.insert(keys.at(i), value);
        else
            m_ini.remove(keys.at(i));
    }
    saveNow();
}

void INISettingsObject::resetSetting(const Setting &setting)
{
    if (!containsSetting(setting.id()))
        return;
    // Every key has to go, since storedValue would fall back to any that remained.
    const QStringList keys = setting.iniKeys();
    for (const QString &key : keys)
        m_ini.remove(key);
    saveNow();
}
