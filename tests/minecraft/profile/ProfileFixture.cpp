/*
 * Sets up a metadata environment with global settings and an index, then writes instance folders
 * into it and opens them as MinecraftInstance objects. A test usually serves a metadata tree,
 * writes a pack with one of the write or copy helpers and calls openLoaded, which reads the list
 * and waits for its resolution. The file helpers and openInstance find an instance through
 * instanceRoot, so the same id leads to the same folder. The static helpers build component JSON
 * and turn a profile into comparable text.
 */
#include "tests/minecraft/profile/ProfileFixture.h"

#include "core/settings/INISettingsObject.h"
#include "minecraft/profile/ComponentUpdateTask.h"
#include "minecraft/profile/PackProfile.h"
#include "tests/common/TaskEndRecorder.h"
#include "tests/common/TestFiles.h"
#include "tests/meta/MetaDocuments.h"
#include "tests/minecraft/profile/ProfileMetaTree.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QFileInfo>
#include <QJsonObject>

ProfileFixture::ProfileFixture(Meta::Index *sharedIndex)
{
    // An own index is made only when none is passed in; a shared one stays owned by the caller and
    // must outlive its use here.
    if (!sharedIndex)
        m_index = std::make_unique<Meta::Index>();
    SettingsObject &settings = m_meta.settings();
    // Global settings an instance reads, overrides or passes through.
    settings.registerSettingKey(QStringLiteral("ShowGameTime"), true);
    settings.registerSettingKey(QStringLiteral("RecordGameTime"), true);
    settings.registerSettingKey(QStringLiteral("ShowGameTimeWithoutDays"), false);
    settings.registerSettingKey(QStringLiteral("JavaPath"), QStringLiteral("/usr/bin/java"));
    settings.registerSettingKey(QStringLiteral("JvmArgs"), QStringLiteral("-Dglobal=1"));
    settings.registerSettingKey(QStringLiteral("JavaArchitecture"), QStringLiteral("64"));
    settings.registerSettingKey(QStringLiteral("JavaRealArchitecture"), QStringLiteral("amd64"));
    settings.registerSettingKey(QStringLiteral("MaxMemAlloc"), 4096);
    settings.registerSettingKey(QStringLiteral("CloseAfterLaunch"), false);
    m_meta.services().index = sharedIndex ? sharedIndex : m_index.get();
}

ProfileFixture::~ProfileFixture()
{
    // Members are destroyed in reverse order, so m_index goes before m_meta. Clearing the pointer
    // first keeps m_meta's teardown from seeing a destroyed index.
    m_meta.services().index = nullptr;
}

void ProfileFixture::restartIndex()
{
    // Replaces an own index, which ends every reference obtained from index() before. A shared
    // index is only unhooked here and keeps its contents.
    m_index = std::make_unique<Meta::Index>();
    m_meta.services().index = m_index.get();
}

void ProfileFixture::serveStandardTree()
{
    m_meta.serve(ProfileMetaTree::standardTree());
}

QString ProfileFixture::instanceRoot(const QString &id) const
{
    return m_meta.dataFolder() + QStringLiteral("/instances/") + id;
}

bool ProfileFixture::writeFile(const QString &relative, const QByteArray &content, const QString &id) const
{
    return TestFiles::write(instanceRoot(id) + QLatin1Char('/') + relative, content);
}

QByteArray ProfileFixture::readFile(const QString &relative, const QString &id) const
{
    return TestFiles::read(instanceRoot(id) + QLatin1Char('/') + relative);
}

bool ProfileFixture::writePack(const QList<QJsonObject> &components, const QString &id) const
{
    QJsonArray array;
    for (const QJsonObject &component : components)
        array.append(component);
    const QJsonObject root{{QStringLiteral("formatVersion"), 1}, {QStringLiteral("components"), array}};
    // An empty list still writes a pack, with "components" as an empty array.
    return writeFile(QStringLiteral("zlr-pack.json"), QJsonDocument(root).toJson(), id);
}

bool ProfileFixture::writePackFixture(const QString &name, const QString &id) const
{
    // The bytes are passed on without parsing, so a fixture may hold JSON that is malformed on
    // purpose.
    return writeFile(QStringLiteral("zlr-pack.json"), TestFiles::read(dataPath(QStringLiteral("pack/") + name)), id);
}

bool ProfileFixture::copyFixture(const QString &folder, const QString &id) const
{
    const QString source = dataPath(folder);
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    // Stays false when the folder is missing or holds no files, so a mistyped fixture name is
    // reported as a failure. Files copied before a failed write remain.
    bool copied = false;
    while (it.hasNext()) {
        const QString file = it.next();
        // The path relative to the source keeps subfolders: "a/b.json" in the fixture becomes
        // "a/b.json" below the instance folder.
        if (!writeFile(QDir(source).relativeFilePath(file), TestFiles::read(file), id))
            return false;
        copied = true;
    }
    return copied;
}

std::unique_ptr<MinecraftInstance> ProfileFixture::openInstance(const QString &id)
{
    const QString root = instanceRoot(id);
    // Written only when missing, so a test can put its own "instance.cfg" in place first, and
    // reopening keeps saved settings.
    if (!QFileInfo::exists(root + QStringLiteral("/instance.cfg")))
        TestFiles::write(root + QStringLiteral("/instance.cfg"), "[General]\nname=" + id.toUtf8() + '\n');
    auto settings = std::make_unique<INISettingsObject>(root + QStringLiteral("/instance.cfg"));
    return std::make_unique<MinecraftInstance>(&m_meta.settings(), std::move(settings), root);
}

std::unique_ptr<MinecraftInstance> ProfileFixture::openLoaded(const QString &id)
{
    auto instance = openInstance(id);
    if (!instance->packProfile()->reloadComponents(Meta::NetworkMode::Offline))
        return nullptr;
    // The result is dropped on purpose: a failed resolution, or none running, still yields the
    // instance for the test to inspect.
    waitForResolution(*instance->packProfile());
    return instance;
}

bool ProfileFixture::waitForResolution(PackProfile &profile, QString *reason)
{
    // Holding a reference keeps the task alive through the wait, so its result can still be read
    // below even if the profile lets go of it.
    const shared_qobject_ptr<ComponentUpdateTask> task = profile.currentUpdateTask();
    if (!task) {
        if (reason)
            *reason = QStringLiteral("no resolution runs");
        return false;
    }
    TaskEndRecorder recorder(task.get());
    // Runs the event loop while waiting, for at most 10 seconds.
    if (!QTest::qWaitFor([&recorder] { return recorder.ended(); }, 10000)) {
        if (reason)
            *reason = QStringLiteral("the resolution did not end");
        return false;
    }
    if (reason)
        *reason = task->failReason();
    return task->wasSuccessful();
}

QStringList ProfileFixture::describe(const PackProfile &profile)
{
    QStringList rows;
    for (int row = 0; row < profile.rowCount(); ++row) {
        const Component::Ptr component = profile.componentAt(row);
        rows.append(component->uid() + QLatin1Char('@') + component->version
                    + (component->dependencyOnly ? QStringLiteral("*") : QString()));
    }
    return rows;
}

QString ProfileFixture::dataPath(const QString &relative)
{
    return QStringLiteral(PROFILE_TEST_DATA_DIR "/") + relative;
}

QJsonObject ProfileFixture::component(const QString &uid, const QString &version, bool important)
{
    QJsonObject object{{QStringLiteral("uid"), uid}};
    // Empty or false arguments leave their key out instead of storing a blank value.
    if (!version.isEmpty())
        object.insert(QStringLiteral("version"), version);
    if (important)
        object.insert(QStringLiteral("important"), true);
    return object;
}

QJsonObject ProfileFixture::requiring(QJsonObject component, const QString &key, const QJsonObject &requirement)
{
    // A missing key gives an empty array, so the first requirement creates the list and nested
    // calls extend it. The array is a copy and has to be inserted again.
    QJsonArray array = component.value(key).toArray();
    array.append(requirement);
    component.insert(key, array);
    return component;
}
