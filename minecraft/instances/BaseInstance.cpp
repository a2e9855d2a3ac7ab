/*
 * Keeps the state that all instance types share and announces its changes through signals. Nearly
 * everything lasting lives in the settings object, which the getters read afresh; the uuid is also
 * cached, while the running, crashed and broken flags, the presence status and the launch holds
 * exist in memory only. A launch takes a hold, sets the running flag and brackets the game with
 * two recordPlayTime calls, from which the play times are worked out. Methods that need settings
 * of the concrete type go through settingsObject, which registers them first.
 */
#include "minecraft/instances/BaseInstance.h"

#include "core/AppServices.h"
#include "core/settings/Setting.h"
#include "core/settings/SettingsObject.h"
#include "core/text/CommandLine.h"
#include "core/text/Json.h"
#include "java/tools/BaseProfilerFactory.h"
#include "minecraft/auth/AccountList.h"
#include "minecraft/instances/InstanceSettings.h"
#include "minecraft/instances/LaunchMenuEntry.h"

#include <QDebug>
#include <QFileInfo>

#include <utility>

BaseInstance::BaseInstance(SettingsObject *globalSettings, std::unique_ptr<SettingsObject> settings,
                           const QString &rootDir)
    : m_rootDir(rootDir),
      m_settings(std::move(settings)),
      m_launchPlatform(LaunchPlatform::current()),
      m_globalSettings(globalSettings)
{
    Q_ASSERT(m_settings);
    // The shared catalogue is registered before the uuid is read from it. m_settings is used
    // directly because settingsObject would call registerTypeSettings, which is pure virtual and
    // has no implementation to reach during this constructor.
    InstanceSettings::registerCatalogue(*m_settings, m_globalSettings);
    m_uuid = m_settings->value(QStringLiteral("uuid")).toString();
}

BaseInstance::~BaseInstance() = default;

QString BaseInstance::gameFolder() const
{
    return m_rootDir;
}

QStringList BaseInstance::jvmArgumentList()
{
    return StringUtils::splitArguments(settingsObject()->value(QStringLiteral("JvmArgs")).toString());
}

SettingsObject *BaseInstance::settingsObject()
{
    // Registration happens on demand, which is why this method is not const. The const methods
    // here read m_settings directly and so must not count on the type's own settings being
    // registered.
    registerTypeSettings();
    return m_settings.get();
}

// The base caches no launch data, so there is nothing to forget; a type that does overrides this.
void BaseInstance::dropLaunchProfile() {}

bool BaseInstance::canStartLaunch() const
{
    return !m_broken && !m_running;
}

namespace {

LaunchMenuEntry launchEntry(const QString &text, LaunchMode mode)
{
    LaunchMenuEntry entry;
    entry.text = text;
    entry.mode = mode;
    return entry;
}

LaunchMenuEntry accountEntry(const MinecraftAccount::Ptr &account)
{
    LaunchMenuEntry entry = launchEntry(account->labelWithStatus(), LaunchMode::Normal);
    // A free function has no tr of its own; calling the class's keeps the text in the BaseInstance
    // translation context.
    entry.submenu = BaseInstance::tr("Launch &As");
    entry.account = account;
    entry.icon = account->renderHeadIcon(64, 64);
    // An account without a rendered head falls back to a named icon, so the two icon fields are
    // alternatives.
    if (entry.icon.isNull())
        entry.iconName = QStringLiteral("noaccount");
    return entry;
}

LaunchMenuEntry profilerEntry(const QString &text, const QString &key, bool checked, bool enabled)
{
    LaunchMenuEntry entry;
    entry.kind = LaunchMenuEntry::Kind::Profiler;
    entry.text = text;
    entry.profilerKey = key;
    entry.checked = checked;
    entry.enabled = enabled;
    return entry;
}

} // namespace

QList<LaunchMenuEntry> BaseInstance::launchMenu()
{
    LaunchMenuEntry launch = launchEntry(tr("&Launch"), LaunchMode::Normal);
    launch.standardKey = QKeySequence::Open;
    LaunchMenuEntry offline = launchEntry(tr("Launch &Offline"), LaunchMode::Offline);
    offline.shortcut = QKeySequence(tr("Ctrl+Shift+O"));
    QList<LaunchMenuEntry> entries{launch, offline};

    // The services object may be absent; the menu then simply has no account entries.
    AppServices *services = AppServices::instance();
    // With a single account there is nothing to choose: the launch takes it anyway.
    if (const AccountList *accounts = services ? services->accounts() : nullptr; accounts && accounts->count() > 1)
        for (int row = 0; row < accounts->count(); ++row)
            entries << accountEntry(accounts->at(row));

    LaunchMenuEntry section;
    section.kind = LaunchMenuEntry::Kind::Section;
    section.text = tr("Profilers");
    entries << section;

    // The choices are exclusive: a stored key that names no tool leaves "no profiler" chosen.
    const QString chosen = settingsObject()->value(QStringLiteral("Profiler")).toString();
    const AppServices::ProfilerFactories &factories = AppServices::profilersInUse();
    const bool known = factories.find(chosen) != factories.end();
    // Either this entry is checked or the one whose key matches, because known is true exactly
    // when the loop below meets the chosen key.
    entries << profilerEntry(tr("&No Profiler"), QString(), !known, true);
    // A profiler that fails its check is still listed, but disabled, and it stays checked if it is
    // the stored choice.
    for (const auto &[key, factory] : factories)
        entries << profilerEntry(factory->name(), key, key == chosen, factory->check(nullptr));
    return entries;
}

void BaseInstance::selectProfiler(const QString &key)
{
    // The key is stored without a check; launchMenu copes with one that names no tool.
    settingsObject()->setValue(QStringLiteral("Profiler"), key);
    emit profilerChanged();
}

QString BaseInstance::id() const
{
    // fileName returns what follows the last slash: "/instances/Foo" gives "Foo", but
    // "/instances/Foo/" gives an empty id. The root folder must be passed without a trailing
    // slash.
    return QFileInfo(m_rootDir).fileName();
}

void BaseInstance::regenerateUuid()
{
    // The cached uuid and the stored one have to change together, as uuid() reads only the cache.
    m_uuid = InstanceSettings::newUuid();
    m_settings->setValue(QStringLiteral("uuid"), m_uuid);
}

QString BaseInstance::instanceName() const
{
    return m_settings->value(QStringLiteral("name")).toString();
}

void BaseInstance::assignName(const QString &name)
{
    m_settings->setValue(QStringLiteral("name"), name);
    emit propertiesChanged();
}

QString BaseInstance::iconName() const
{
    return m_settings->value(QStringLiteral("iconKey")).toString();
}

void BaseInstance::assignIcon(const QString &key)
{
    m_settings->setValue(QStringLiteral("iconKey"), key);
    emit propertiesChanged();
}

QString BaseInstance::notesText() const
{
    return m_settings->value(QStringLiteral("notes")).toString();
}

void BaseInstance::setRunning(bool running)
{
    if (running == m_running)
        return;
    // Taken before the flag changes, so announceBusy can compare. With a hold already in place,
    // starting to run leaves the instance busy before and after: runningStatusChanged is emitted,
    // busyChanged is not.
    const bool wasBusy = isBusy();
    m_running = running;
    // A new launch has played nothing yet; the last one's game stays shown until then.
    if (running) {
        // With the start cleared, gameSeconds gives 0 until recordPlayTime reports the new game.
        m_gameStarted = {};
        m_gameEnded = {};
    }
    emit runningStatusChanged(running);
    announceBusy(wasBusy);
}

void BaseInstance::holdForLaunch()
{
    const bool wasBusy = isBusy();
    // Holds are counted so that overlapping requests do not free each other: with two holds, the
    // first release leaves one and the instance stays busy.
    ++m_launchHolds;
    announceBusy(wasBusy);
}

void BaseInstance::releaseLaunchHold()
{
    Q_ASSERT(m_launchHolds > 0);
    // The assertion is gone in release builds; this test then keeps an unmatched release from
    // driving the count below zero, which would swallow the next hold.
    if (m_launchHolds == 0)
        return;
    const bool wasBusy = isBusy();
    --m_launchHolds;
    announceBusy(wasBusy);
}

void BaseInstance::announceBusy(bool wasBusy)
{
    // Busy has two values, so once it differs from the old value the new one must be !wasBusy.
    // Each caller has to read isBusy before its change and call this after it.
    if (isBusy() != wasBusy)
        emit busyChanged(!wasBusy);
}

void BaseInstance::setCrashed(bool crashed)
{
    if (crashed == m_crashed)
        return;
    m_crashed = crashed;
    emit propertiesChanged();
}

void BaseInstance::setBroken(bool broken)
{
    if (broken == m_broken)
        return;
    m_broken = broken;
    emit propertiesChanged();
}

void BaseInstance::setStatus(Status status)
{
    if (status == m_status)
        return;
    // The old status is kept because the signal carries both. Saving is suspended before the
    // signal goes out, so a slot that writes a setting cannot bring the folder back.
    const Status from = m_status;
    m_status = status;
    // The folder is gone, yet a running game keeps this object alive: a save would make the
    // folder again, and the next reload would list it beside the one the user moved away, with
    // the same uuid. What changes from now on stays in memory.
    if (status == Status::Vanished)
        m_settings->suspendSave();
    emit statusChanged(from, status);
}

void BaseInstance::setLaunchTask(shared_qobject_ptr<LaunchTask> task)
{
    m_launchTask = std::move(task);
    // The signal passes a borrowed pointer, null when an empty task was stored; ownership stays
    // with m_launchTask.
    emit launchTaskChanged(m_launchTask.get());
}

void BaseInstance::iconUpdated(const QString &key)
{
    // The key stays the same when an icon's picture changes, so the instances using it announce a
    // change to have it drawn again.
    if (key == iconName())
        emit propertiesChanged();
}

qint64 BaseInstance::gameSeconds() const
{
    if (!m_gameStarted.isValid())
        return 0;
    // From 12:00:00 to 12:10:30 this gives 630. Once the end is set the value stands still, even
    // if the launch goes on.
    return m_gameStarted.secsTo(m_gameEnded.isValid() ? m_gameEnded : QDateTime::currentDateTime());
}

void BaseInstance::recordPlayTime(bool started)
{
    if (!settingsObject()->value(QStringLiteral("RecordGameTime")).toBool())
        return;
    if (started) {
        m_gameStarted = QDateTime::currentDateTime();
        // An end left from an earlier game would make gameIsTimed false, and this game's time
        // would not be counted.
        m_gameEnded = {};
        m_settings->setValue(QStringLiteral("lastLaunchTime"), m_gameStarted.toMSecsSinceEpoch());
        emit propertiesChanged();
        return;
    }
    // Read before the end is set, because setting it makes gameIsTimed false. An end without a
    // recorded start, or a second end for the same game, counts as 0 seconds: the total stays and
    // "lastTimePlayed" becomes 0.
    const bool timed = gameIsTimed();
    if (timed)
        m_gameEnded = QDateTime::currentDateTime();
    const qint64 elapsed = timed ? gameSeconds() : 0;
    const qint64 total = m_settings->value(QStringLiteral("totalTimePlayed")).toLongLong();
    // With 3600 seconds stored and a game of 600, the total becomes 4200 and the last time 600.
    m_settings->setValue(QStringLiteral("totalTimePlayed"), total + elapsed);
    m_settings->setValue(QStringLiteral("lastTimePlayed"), elapsed);
    // The sum over instances is kept in separate settings and grows only if this instance takes
    // part and those settings are available.
    if (countsGameTime()) {
        if (SettingsObject *playTime = AppServices::instance() ? AppServices::instance()->playTimeSettings() : nullptr) {
            const qint64 sum = playTime->value(QStringLiteral("TotalPlayTime")).toLongLong();
            playTime->setValue(QStringLiteral("TotalPlayTime"), sum + elapsed);
        }
    }
    emit propertiesChanged();
}

// Once the game has ended its time is in the stored total, though the launch may still run.
qint64 BaseInstance::playTimeTotal() const
{
    const qint64 stored = m_settings->value(QStringLiteral("totalTimePlayed")).toLongLong();
    // Seconds of a game in progress are added on the fly: 3600 stored and 120 played so far give
    // 3720. The test is on the game and not on the running flag, or an ended game would count
    // twice while its launch still runs.
    return gameIsTimed() ? stored + gameSeconds() : stored;
}

qint64 BaseInstance::playTimeLast() const
{
    // During a launch this shows the current game, which is 0 before it starts and also when
    // recording is off; afterwards the stored value is used.
    if (m_running)
        return gameSeconds();
    return m_settings->value(QStringLiteral("lastTimePlayed")).toLongLong();
}

qint64 BaseInstance::lastLaunchStamp() const
{
    return m_settings->value(QStringLiteral("lastLaunchTime")).toLongLong();
}

bool BaseInstance::countsGameTime() const
{
    return m_settings->value(QStringLiteral("CountGameTime")).toBool();
}

void BaseInstance::resetPlayTime()
{
    // The last launch time and the sum over instances are left alone. A game in progress still
    // adds its full time when it ends.
    m_settings->resetValue(QStringLiteral("totalTimePlayed"));
    m_settings->resetValue(QStringLiteral("lastTimePlayed"));
}

bool BaseInstance::isManagedPack() const
{
    return m_settings->value(QStringLiteral("ManagedPack")).toBool();
}

QString BaseInstance::managedPackType() const
{
    return m_settings->value(QStringLiteral("ManagedPackType")).toString();
}

QString BaseInstance::managedPackId() const
{
    return m_settings->value(QStringLiteral("ManagedPackID")).toString();
}

QString BaseInstance::managedPackName() const
{
    return m_settings->value(QStringLiteral("ManagedPackName")).toString();
}

QString BaseInstance::managedPackVersionId() const
{
    return m_settings->value(QStringLiteral("ManagedPackVersionID")).toString();
}

QString BaseInstance::managedPackVersionName() const
{
    return m_settings->value(QStringLiteral("ManagedPackVersionName")).toString();
}

void BaseInstance::markManagedPack(const QString &type, const QString &id, const QString &name,
                                   const QString &versionId, const QString &versionName)
{
    // All six values are written together, so nothing of a previously recorded pack remains beside
    // the new one.
    m_settings->setValue(QStringLiteral("ManagedPack"), true);
    m_settings->setValue(QStringLiteral("ManagedPackType"), type);
    m_settings->setValue(QStringLiteral("ManagedPackID"), id);
    m_settings->setValue(QStringLiteral("ManagedPackName"), name);
    m_settings->setValue(QStringLiteral("ManagedPackVersionID"), versionId);
    m_settings->setValue(QStringLiteral("ManagedPackVersionName"), versionName);

    // A pack brings its own game version; the Java chosen for the old one may not run it.
    releaseJavaForAutomaticChoice();
}

void BaseInstance::releaseJavaForAutomaticChoice()
{
    SettingsObject *settings = settingsObject();
    // Without global settings automatic switching counts as off, and the Java choice is left
    // alone.
    const bool automaticSwitch =
        m_globalSettings && m_globalSettings->value(QStringLiteral("AutomaticJavaSwitch")).toBool();
    if (automaticSwitch && settings->value(QStringLiteral("AutomaticJava")).toBool() &&
        settings->value(QStringLiteral("OverrideJavaLocation")).toBool()) {
        // Both values go: the override flag, so the instance's path no longer applies, and the
        // path itself, so the old choice is not left behind. Without an override neither is
        // touched.
        settings->setValue(QStringLiteral("OverrideJavaLocation"), false);
        settings->setValue(QStringLiteral("JavaPath"), QString());
    }
}

QString BaseInstance::preLaunchCommand()
{
    return settingsObject()->value(QStringLiteral("PreLaunchCommand")).toString();
}

QString BaseInstance::preLoadCommand()
{
    return settingsObject()->value(QStringLiteral("PreLoadCommand")).toString();
}

QString BaseInstance::wrapperCommand()
{
    return settingsObject()->value(QStringLiteral("WrapperCommand")).toString();
}

QString BaseInstance::postExitCommand()
{
    return settingsObject()->value(QStringLiteral("PostExitCommand")).toString();
}

bool BaseInstance::legacyLaunchTrait() const
{
    // Either trait is enough to call for the legacy launch.
    if (profileTraits().contains(QStringLiteral("legacyLaunch")))
        return true;
    return profileTraits().contains(QStringLiteral("alphaLaunch"));
}

int BaseInstance::maxConsoleLines(const SettingsObject *settings)
{
    bool isNumber = false;
    const int lines = settings->value(QStringLiteral("ConsoleMaxLines")).toInt(&isNumber);
    // Any whole number is passed on as it is, zero and negative ones included; the caller gets no
    // range check. Text such as "many" leads to the default, or to 0 if the setting is not
    // registered.
    if (isNumber)
        return lines;
    const auto setting = settings->findSetting(QStringLiteral("ConsoleMaxLines"));
    const int fallback = setting ? setting->defaultValue().toInt() : 0;
    qWarning() << "ConsoleMaxLines has nonsensical value, defaulting to" << fallback;
    return fallback;
}

bool BaseInstance::stopOnConsoleOverflow(const SettingsObject *settings)
{
    return settings->value(QStringLiteral("ConsoleOverflowStop")).toBool();
}

QList<InstanceShortcut> BaseInstance::readShortcuts() const
{
    QList<InstanceShortcut> present;
    const auto shortcuts = InstanceShortcut::listFromText(m_settings->value(QStringLiteral("shortcuts")).toString());
    for (const InstanceShortcut &shortcut : shortcuts) {
        // Missing files are left out of the result only; their records stay in the setting.
        // Passing this result to writeShortcuts drops them for good, since that replaces the whole
        // list.
        if (!QFileInfo::exists(shortcut.filePath)) {
            qWarning() << "Shortcut" << shortcut.name << "for instance" << instanceName() << "have non-existent path"
                       << shortcut.filePath;
            continue;
        }
        present.append(shortcut);
    }
    return present;
}

void BaseInstance::writeShortcuts(const QList<InstanceShortcut> &shortcuts)
{
    m_settings->setValue(QStringLiteral("shortcuts"), InstanceShortcut::listToText(shortcuts));
}

QStringList BaseInstance::linkedInstanceIds() const
{
    return Json::parseStringList(m_settings->value(QStringLiteral("linkedInstances")).toString());
}
