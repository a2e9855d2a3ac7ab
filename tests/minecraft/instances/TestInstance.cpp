/*
 * Registers the settings of the test instance type and has InstanceFactory create that type for
 * games while a TestGameType lives.
 */
#include "tests/minecraft/instances/TestInstance.h"

#include "core/settings/SettingsObject.h"
#include "minecraft/instances/discovery/InstanceFactory.h"

void TestInstance::registerTypeSettings()
{
    // Repeated calls end here, so the counter shows real registrations and not calls.
    if (m_typeSettingsRegistered)
        return;
    m_typeSettingsRegistered = true;
    ++typeRegistrations;
    SettingsObject *settings = rawSettings();
    settings->registerSettingKey(QStringLiteral("JvmArgs"), QString());
    settings->registerSettingKey(QStringLiteral("AutomaticJava"), false);
    settings->registerSettingKey(QStringLiteral("OverrideJavaLocation"), false);
    settings->registerSettingKey(QStringLiteral("JavaPath"), QString());
}

TestGameType::TestGameType()
{
    install();
}

TestGameType::~TestGameType()
{
    // Leaves the factory with an empty creator; one set earlier is not put back.
    InstanceFactory::setGameCreator({});
}

void TestGameType::install()
{
    InstanceFactory::setGameCreator([](SettingsObject *global, std::unique_ptr<SettingsObject> settings,
                                       const QString &root) -> std::unique_ptr<BaseInstance> {
        return std::make_unique<TestInstance>(global, std::move(settings), root);
    });
}
