/*
 * Builds and tears down the data folder that an instance test works in. The constructor makes a
 * temporary folder current, opens the two settings files in it, registers the keys with their
 * defaults and hands both objects to the test services. The other methods turn ids into paths,
 * write an instance.cfg and read it back, so a usual test calls writeInstance first and then
 * openSettings on the path from instanceRoot. The destructor returns to the folder that was
 * current before.
 */
#include "tests/minecraft/instances/InstanceFixture.h"

#include "core/settings/SettingsObject.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QSettings>

// The former folder is noted before the body switches to the temporary one; taken later, it would
// be the temporary folder itself and there would be no way back.
InstanceFixture::InstanceFixture() : m_previousFolder(QDir::currentPath())
{
    // If the temporary folder could not be made or entered, m_entered stays false and isValid()
    // tells the test so.
    m_entered = m_dir.isValid() && QDir::setCurrent(m_dir.path());
    m_global = std::make_unique<INISettingsObject>(path(QStringLiteral("global.cfg")));
    m_playTime = std::make_unique<INISettingsObject>(path(QStringLiteral("playtime.cfg")));

    // The global settings an instance overrides or passes through, with the roots of the list.
    SettingsObject &global = *m_global;
    // Relative on purpose: it resolves below the temporary folder because that one is current.
    global.registerSettingKey(QStringLiteral("InstanceDir"), QStringLiteral("instances"));
    global.registerSettingKey(QStringLiteral("AdditionalInstanceDirs"), QStringList());
    global.registerSettingKey(QStringLiteral("ShowGameTime"), true);
    global.registerSettingKey(QStringLiteral("RecordGameTime"), true);
    global.registerSettingKey(QStringLiteral("WrapperCommand"), QString());
    global.registerSettingKeys({QStringLiteral("PreLoadCommand"), QStringLiteral("PreLoadCmd")}, QString());
    global.registerSettingKeys({QStringLiteral("PreLaunchCommand"), QStringLiteral("PreLaunchCmd")}, QString());
    global.registerSettingKeys({QStringLiteral("PostExitCommand"), QStringLiteral("PostExitCmd")}, QString());
    global.registerSettingKey(QStringLiteral("ShowConsole"), false);
    global.registerSettingKey(QStringLiteral("AutoCloseConsole"), false);
    global.registerSettingKey(QStringLiteral("ShowConsoleOnError"), true);
    global.registerSettingKey(QStringLiteral("LogPrePostOutput"), true);
    global.registerSettingKey(QStringLiteral("ConsoleMaxLines"), 100000);
    global.registerSettingKey(QStringLiteral("ConsoleOverflowStop"), true);
    global.registerSettingKey(QStringLiteral("AutomaticJavaSwitch"), false);
    m_playTime->registerSettingKey(QStringLiteral("TotalPlayTime"), 0);
    m_playTime->registerSettingKey(QStringLiteral("TotalPlayTimeMigrated"), false);

    // The services get plain pointers; the fixture keeps ownership of both objects.
    m_services.settings = m_global.get();
    m_services.playTime = m_playTime.get();
}

InstanceFixture::~InstanceFixture()
{
    // This runs before the members are destroyed, so the temporary folder is no longer the current
    // one when QTemporaryDir removes it.
    QDir::setCurrent(m_previousFolder);
}

QString InstanceFixture::path(const QString &relative) const
{
    // Absolute paths pass through unchanged, because QTemporaryDir::filePath accepts just relative
    // ones. It also lets a test name a root that path() has already resolved.
    return QDir::isAbsolutePath(relative) ? relative : m_dir.filePath(relative);
}

QString InstanceFixture::instanceRoot(const QString &root, const QString &id) const
{
    return path(root) + QLatin1Char('/') + id;
}

bool InstanceFixture::writeInstance(const QString &root, const QString &id, const QByteArray &lines) const
{
    // The lines need their own line ends. "name=Pack\n" for "instances" and "pack" gives
    // instances/pack/instance.cfg with "[General]" and then "name=Pack".
    return TestFiles::write(instanceRoot(root, id) + QStringLiteral("/instance.cfg"), "[General]\n" + lines);
}

std::unique_ptr<SettingsObject> InstanceFixture::openSettings(const QString &instanceRoot) const
{
    return std::make_unique<INISettingsObject>(instanceRoot + QStringLiteral("/instance.cfg"));
}

QVariant InstanceFixture::fileValue(const QString &path, const QString &key)
{
    // A separate QSettings is used, not the instance's settings object, so values held just in
    // that object do not count. Keys below "[General]" are looked up without a group prefix.
    return QSettings(path, QSettings::IniFormat).value(key);
}
