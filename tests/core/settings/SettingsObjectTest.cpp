/*
 * Checks how settings are registered, read, stored, announced and reset, using an in-memory store
 * in place of a file. Two store objects usually stand side by side, a global one and an instance
 * one, so that settings which lean on another object's setting can be tested through both ends.
 * Tests either go through the public calls or put values straight into the store's map, which
 * bypasses change detection and signals. The store's map and write counter then show what really
 * reached storage, while signal spies and the log capture show what was announced or reported.
 */
#include "core/settings/OverrideSetting.h"
#include "core/settings/PassthroughSetting.h"
#include "core/settings/Setting.h"
#include "core/settings/SettingsObject.h"
#include "tests/common/LogCapture.h"

#include <QTest>
#include <QMap>
#include <QSignalSpy>

namespace {

// Keeps the values in memory, read through a setting's keys in order, and counts the writes.
class MemorySettings : public SettingsObject {
public:
    // The flag is only recorded here: writes go to the map whether or not saving is suspended.
    void suspendSave() override { m_saveSuspended = true; }
    void resumeSave() override { m_saveSuspended = false; }

    void changeSetting(const Setting &setting, const QVariant &value) override
    {
        ++writes;
        // Only the first name, the id, is written. A value under an older key stays in the map but
        // is shadowed, since storedValue() tries the keys in order.
        values.insert(setting.id(), value);
    }
    void resetSetting(const Setting &setting) override
    {
        ++writes;
        // Every key is removed, not just the id. Otherwise a value left under a synonym would be
        // found by the next storedValue() and the reset would have no visible effect.
        const QStringList keys = setting.iniKeys();
        for (const QString &key : keys)
            values.remove(key);
    }
    QVariant storedValue(const Setting &setting) const override
    {
        const QStringList keys = setting.iniKeys();
        for (const QString &key : keys) {
            if (values.contains(key))
                return values.value(key);
        }
        // An invalid QVariant means that nothing is stored, which is different from a stored empty
        // value; the setting then falls back to its default.
        return {};
    }

    QMap<QString, QVariant> values;
    // Counts resets as well as changes, even when a reset removes nothing.
    int writes = 0;
};

} // namespace

class SettingsObjectTest : public QObject {
    Q_OBJECT

private slots:
    // QTest calls the slot of the same name without the suffix once for each row, so every kind of
    // registration gets fresh stores and the same checks.
    void duplicateRegistrationFails_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain") << QStringLiteral("plain");
        QTest::newRow("override") << QStringLiteral("override");
        QTest::newRow("passthrough") << QStringLiteral("passthrough");
    }

    void duplicateRegistrationFails()
    {
        QFETCH(QString, kind);
        MemorySettings global;
        MemorySettings instance;
        // The same id in another object is no clash: ids have to be unique only within one object,
        // and this setting also serves as the target of the override and passthrough rows.
        const auto other = global.registerSettingKey(QStringLiteral("JavaPath"), QStringLiteral("java"));
        const auto gate = instance.registerSettingKey(QStringLiteral("OverrideJava"), false);
        const auto first = instance.registerSettingKey(QStringLiteral("JavaPath"), QStringLiteral("first"));
        QVERIFY(first);

        // Capturing starts after the first registration, so the single message compared below must
        // come from the second one.
        LogCapture log;
        std::shared_ptr<Setting> second;
        if (kind == QStringLiteral("plain"))
            second = instance.registerSettingKey(QStringLiteral("JavaPath"), QStringLiteral("second"));
        else if (kind == QStringLiteral("override"))
            second = instance.registerOverrideOf(other, gate);
        else
            second = instance.registerPassthroughOf(other, gate);

        QVERIFY(!second);
        QCOMPARE(log.messages(QtCriticalMsg),
                 QStringList{QStringLiteral("Failed to register setting JavaPath. ID already exists.")});
        // The failed attempt must leave the first registration in place, with its default of
        // "first" still being read.
        QCOMPARE(instance.findSetting(QStringLiteral("JavaPath")), first);
        QCOMPARE(instance.value(QStringLiteral("JavaPath")), QVariant(QStringLiteral("first")));
    }

    void emptyIdsRegisterNothingSilently()
    {
        MemorySettings settings;
        LogCapture log;
        QVERIFY(!settings.registerSettingKeys({}));
        // An empty list yields a null pointer just as a duplicate does, but without a critical
        // message.
        QVERIFY(log.messages(QtCriticalMsg).isEmpty());
    }

    void synonymsAreReadButNotFound()
    {
        MemorySettings settings;
        // Placed in the map directly, as if stored under the older name. The read below must give
        // this 7 and not the default 1, although lookup by the older name finds no setting.
        settings.values.insert(QStringLiteral("OldName"), 7);
        const auto setting =
            settings.registerSettingKeys({QStringLiteral("NewName"), QStringLiteral("OldName")}, 1);
        QVERIFY(!settings.findSetting(QStringLiteral("OldName")));
        QCOMPARE(settings.findSetting(QStringLiteral("NewName")), setting);
        QCOMPARE(settings.value(QStringLiteral("NewName")).toInt(), 7);
        QCOMPARE(setting->id(), QStringLiteral("NewName"));
        QCOMPARE(setting->iniKeys(), (QStringList{QStringLiteral("NewName"), QStringLiteral("OldName")}));
    }

    void setStoresOnlyAChange()
    {
        MemorySettings settings;
        const auto setting = settings.registerSettingKey(QStringLiteral("Downloads"), 6);
        QSignalSpy settingSpy(setting.get(), &Setting::SettingChanged);
        // Filled from inside the signal handler with what the map holds at that moment. If the
        // change were announced before it was written, this would stay invalid instead of becoming
        // 8.
        QVariant storedWhenAnnounced;
        connect(&settings, &SettingsObject::SettingChanged, this, [&](const Setting &, const QVariant &) {
            storedWhenAnnounced = settings.values.value("Downloads");
        });

        // 6 equals the default, so although nothing is stored yet this counts as no change: no
        // signal and no write.
        settings.setValue(QStringLiteral("Downloads"), 6);
        QCOMPARE(settingSpy.count(), 0);
        QCOMPARE(settings.writes, 0);

        QVERIFY(settings.setValue(QStringLiteral("Downloads"), 8));
        QCOMPARE(settingSpy.count(), 1);
        // Argument 0 of the signal is the setting, argument 1 the new value.
        QCOMPARE(settingSpy.at(0).at(1), QVariant(8));
        QCOMPARE(settings.writes, 1);
        QCOMPARE(storedWhenAnnounced, QVariant(8));

        // Setting 8 again directly on the setting is also no change, so the check for equal values
        // applies on both routes.
        setting->set(8);
        QCOMPARE(settingSpy.count(), 1);
    }

    void resetAlwaysAnnounces()
    {
        MemorySettings settings;
        const auto setting = settings.registerSettingKey(QStringLiteral("Theme"), QStringLiteral("dark"));
        QSignalSpy spy(&settings, &SettingsObject::settingReset);
        // Nothing was ever stored for this setting, yet the reset is announced; listeners can't
        // take the signal as proof that the value changed.
        settings.resetValue(QStringLiteral("Theme"));
        QCOMPARE(spy.count(), 1);

        setting->set(QStringLiteral("light"));
        settings.resetValue(QStringLiteral("Theme"));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(setting->currentValue(), QVariant(QStringLiteral("dark")));
    }

    void unknownIds()
    {
        MemorySettings settings;
        LogCapture log;
        QVERIFY(!settings.setValue(QStringLiteral("Nope"), 1));
        QCOMPARE(log.messages(QtCriticalMsg),
                 QStringList{QStringLiteral("Error changing setting Nope. Setting doesn't exist.")});
        QVERIFY(!settings.value(QStringLiteral("Nope")).isValid());
        settings.resetValue(QStringLiteral("Nope"));
        // A reset of an unknown id must not reach the store, because resetSetting() would have
        // counted a write.
        QCOMPARE(settings.writes, 0);
        // The one message is still the one from setValue(): reading or resetting an unknown id
        // logs nothing critical.
        QCOMPARE(log.messages(QtCriticalMsg).size(), 1);
    }

    void findOrRegisterKeepsTheExistingSetting()
    {
        MemorySettings settings;
        const auto created =
            settings.findOrRegister(QStringLiteral("UI/Mods_Page/Columns"), QStringLiteral("a"));
        QVERIFY(created);
        // The second default, "b", is ignored because the setting already exists; the first
        // caller's default stays in force.
        QCOMPARE(settings.findOrRegister(QStringLiteral("UI/Mods_Page/Columns"), QStringLiteral("b")),
                 created);
        QCOMPARE(created->defaultValue(), QVariant(QStringLiteral("a")));
    }

    void overrideFollowsItsGate()
    {
        MemorySettings global;
        MemorySettings instance;
        const auto other = global.registerSettingKey(QStringLiteral("MaxMemAlloc"), 4096);
        const auto gate = instance.registerSettingKey(QStringLiteral("OverrideMemory"), false);
        const auto memory = instance.registerOverrideOf(other, gate);
        QVERIFY(memory);
        // The override has no id of its own but takes that of the setting it overrides, so both
        // objects are asked for the same name.
        QCOMPARE(memory->id(), QStringLiteral("MaxMemAlloc"));

        global.setValue(QStringLiteral("MaxMemAlloc"), 2048);
        // With the gate off, this stored 1024 must be ignored in favour of the global 2048.
        instance.values.insert(QStringLiteral("MaxMemAlloc"), 1024);
        QCOMPARE(instance.value(QStringLiteral("MaxMemAlloc")).toInt(), 2048);

        gate->set(true);
        QCOMPARE(instance.value(QStringLiteral("MaxMemAlloc")).toInt(), 1024);
        // An open gate with no stored value falls back to the current global value, 2048, and not
        // to the global default, 4096.
        instance.values.remove(QStringLiteral("MaxMemAlloc"));
        QCOMPARE(instance.value(QStringLiteral("MaxMemAlloc")).toInt(), 2048);
    }

    void overrideStoresOnlyWhatDiffersFromTheGlobalValue()
    {
        MemorySettings global;
        MemorySettings instance;
        const auto other = global.registerSettingKey(QStringLiteral("MaxMemAlloc"), 4096);
        const auto gate = instance.registerSettingKey(QStringLiteral("OverrideMemory"), false);
        const auto memory = instance.registerOverrideOf(other, gate);

        // 4096 is what the global setting currently gives, so there is nothing to override and
        // nothing is stored.
        memory->set(4096);
        QVERIFY(!instance.values.contains(QStringLiteral("MaxMemAlloc")));
        // 512 differs and is stored even though the gate is off. It stays hidden, with reads still
        // giving 4096, until the gate opens; the global value isn't touched at any point.
        memory->set(512);
        QCOMPARE(instance.values.value(QStringLiteral("MaxMemAlloc")), QVariant(512));
        QCOMPARE(memory->currentValue().toInt(), 4096);
        gate->set(true);
        QCOMPARE(memory->currentValue().toInt(), 512);
        QCOMPARE(global.value(QStringLiteral("MaxMemAlloc")).toInt(), 4096);
    }

    void passthrough_data()
    {
        QTest::addColumn<int>("gateKind"); // 0: no gate, 1: gate off, 2: gate on
        QTest::addColumn<bool>("keepsOwnValue");
        QTest::newRow("no gate") << 0 << false;
        QTest::newRow("gate off") << 1 << false;
        QTest::newRow("gate on") << 2 << true;
    }

    void passthrough()
    {
        QFETCH(int, gateKind);
        QFETCH(bool, keepsOwnValue);
        MemorySettings global;
        MemorySettings instance;
        const auto other = global.registerSettingKey(QStringLiteral("LastHeight"), 480);
        // Stays null for kind 0: a passthrough may be registered without a gate and then behaves
        // as if the gate were off.
        std::shared_ptr<Setting> gate;
        if (gateKind > 0) {
            gate = instance.registerSettingKey(QStringLiteral("OverrideWindow"), false);
            gate->set(gateKind == 2);
        }
        const auto height = instance.registerPassthroughOf(other, gate);
        QVERIFY(height);

        global.setValue(QStringLiteral("LastHeight"), 500);
        // With the gate on, the default is the other setting's current value, 500; otherwise it is
        // that setting's own default, 480.
        QCOMPARE(height->defaultValue().toInt(), keepsOwnValue ? 500 : 480);

        // The write reaches the global store in all three rows. Only an open gate makes the
        // instance keep a copy as well.
        height->set(600);
        QCOMPARE(global.value(QStringLiteral("LastHeight")).toInt(), 600);
        QCOMPARE(instance.values.contains(QStringLiteral("LastHeight")), keepsOwnValue);
        QCOMPARE(height->currentValue().toInt(), 600);

        QSignalSpy ownReset(height.get(), &Setting::settingReset);
        height->reset();
        // Without an open gate the reset is handed on to the global setting, and this setting
        // doesn't announce one of its own.
        QCOMPARE(ownReset.count(), keepsOwnValue ? 1 : 0);
        // The reset clears the global value too, so it drops from 600 to its default of 480 and
        // not to the earlier 500.
        QCOMPARE(global.value(QStringLiteral("LastHeight")).toInt(), 480);
        QVERIFY(!instance.values.contains(QStringLiteral("LastHeight")));
    }

    void reloadWritesPassthroughsThrough()
    {
        MemorySettings global;
        MemorySettings instance;
        const auto other = global.registerSettingKey(QStringLiteral("LastWidth"), 854);
        const auto gate = instance.registerSettingKey(QStringLiteral("OverrideWindow"), true);
        instance.registerSettingKey(QStringLiteral("Notes"), QString());
        instance.registerPassthroughOf(other, gate);
        // Put into the map behind the setting's back, so the global store still reads 854 until
        // reload() carries the 1000 over.
        instance.values.insert(QStringLiteral("LastWidth"), 1000);
        // Counting starts here, so that only writes made by reload() itself are seen. They must go
        // to the global store alone, without a change being announced on the instance.
        instance.writes = 0;

        QSignalSpy spy(&instance, &SettingsObject::SettingChanged);
        QVERIFY(instance.reload());
        QCOMPARE(global.value(QStringLiteral("LastWidth")).toInt(), 1000);
        QCOMPARE(instance.writes, 0);
        QCOMPARE(spy.count(), 0);
    }

    void settingOutlivingItsObjectReadsItsDefault()
    {
        std::shared_ptr<Setting> setting;
        {
            // The store dies at the end of this scope while the shared pointer keeps the setting
            // alive. Reading it afterwards must not touch the dead store, so the stored "de_DE"
            // gives way to the default.
            MemorySettings settings;
            setting = settings.registerSettingKey(QStringLiteral("Language"), QStringLiteral("en_US"));
            setting->set(QStringLiteral("de_DE"));
            QCOMPARE(setting->currentValue(), QVariant(QStringLiteral("de_DE")));
        }
        QCOMPARE(setting->currentValue(), QVariant(QStringLiteral("en_US")));
    }
};

// Creates a QCoreApplication, so no display is needed. The generated moc code is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(SettingsObjectTest)
#include "SettingsObjectTest.moc"
