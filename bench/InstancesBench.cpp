/*
 * Times how long InstanceList takes to find and show the instances under one root folder. With
 * --generate, generate() fills such a folder through writeInstance(); a normal run sets up a
 * scratch folder and the global settings, then starts the clock, builds the list, reloads it and
 * reads two roles of each row. The setup has to come first, because the list is given a pointer to
 * the global settings and keeps a file in the current folder.
 */
#include "core/settings/INISettingsObject.h"
#include "core/settings/IniStore.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/instances/InstanceList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>

// Discovers every instance folder of one instance root and builds the instance list model, as a
// start-up does, then reads every row once as a view showing the list would.

namespace {

// An instance as a user has it after some play: identity, play time, a few overrides.
bool writeInstance(const QString &folder, int number)
{
    if (!QDir().mkpath(folder))
        return false;
    IniStore store;
    store.insert(QStringLiteral("ConfigVersion"), IniStore::currentVersion);
    store.insert(QStringLiteral("InstanceType"), QStringLiteral("OneSix"));
    store.insert(QStringLiteral("name"), QStringLiteral("Instance %1").arg(number));
    store.insert(QStringLiteral("iconKey"), number % 3 == 0 ? QStringLiteral("grass") : QStringLiteral("default"));
    // A new random id in each call, so this value differs between two generated folders while the
    // others depend on the number alone.
    store.insert(QStringLiteral("uuid"), QUuid::createUuid().toString(QUuid::Id128));
    store.insert(QStringLiteral("notes"), QStringLiteral("Notes of instance %1, with a comma").arg(number));
    store.insert(QStringLiteral("lastLaunchTime"), qint64(1700000000000) + number);
    store.insert(QStringLiteral("totalTimePlayed"), number * 60);
    store.insert(QStringLiteral("lastTimePlayed"), number % 3600);
    store.insert(QStringLiteral("linkedInstances"), QStringLiteral("[]"));
    store.insert(QStringLiteral("OverrideCommands"), number % 5 == 0);
    store.insert(QStringLiteral("PreLaunchCommand"), QStringLiteral("echo \"$INST_NAME\""));
    store.insert(QStringLiteral("JvmArgs"), QStringLiteral("-XX:+UseG1GC -Xss4M"));
    store.insert(QStringLiteral("MaxMemAlloc"), 4096);
    store.insert(QStringLiteral("ManagedPack"), number % 4 == 0);
    // Instances 40 apart share a pack name: numbers 5 and 45 both get "Pack 5". The name is
    // written even where ManagedPack is false.
    store.insert(QStringLiteral("ManagedPackName"), QStringLiteral("Pack %1").arg(number % 40));
    return store.save(folder + QStringLiteral("/instance.cfg"));
}

int generate(const QStringList &args)
{
    QTextStream err(stderr);
    bool isNumber = false;
    const int count = args.value(0).toInt(&isNumber);
    // value(0) yields an empty string when the argument is missing, which fails to parse, so the
    // usage text covers that case too; args.at(1) is reached only with two arguments or more.
    if (!isNumber || count <= 0 || args.size() < 2) {
        err << "usage: instances --generate N DIR\n";
        return 2;
    }
    const QString root = args.at(1);
    for (int i = 0; i < count; ++i) {
        // The index is padded to five digits, so number 7 becomes instance-00007. writeInstance()
        // creates the root along with the first folder.
        if (!writeInstance(QStringLiteral("%1/instance-%2").arg(root).arg(i, 5, 10, QLatin1Char('0')), i)) {
            err << "Cannot write instance " << i << " in " << root << '\n';
            return 1;
        }
    }
    QTextStream(stdout) << count << " instances written to " << root << '\n';
    return 0;
}

// The global settings an instance falls back to.
void registerGlobals(SettingsObject &global)
{
    for (const char *id : {"ShowGameTime", "RecordGameTime", "ShowConsoleOnError", "LogPrePostOutput"})
        global.registerSettingKey(QString::fromLatin1(id), true);
    for (const char *id : {"ShowConsole", "AutoCloseConsole", "ConsoleOverflowStop"})
        global.registerSettingKey(QString::fromLatin1(id), false);
    for (const char *id : {"PreLoadCommand", "PreLaunchCommand", "WrapperCommand", "PostExitCommand"})
        global.registerSettingKey(QString::fromLatin1(id), QString());
    global.registerSettingKey(QStringLiteral("ConsoleMaxLines"), 100000);
}

} // namespace

int instancesBench(const QStringList &args)
{
    if (args.value(0) == QLatin1String("--generate"))
        return generate(args.mid(1));
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "usage: instances DIR | --generate N DIR\n";
        return 2;
    }
    // Resolved before the current folder changes below; a relative path would otherwise point into
    // the scratch folder.
    const QString root = QFileInfo(args.first()).absoluteFilePath();
    // The list keeps its groups file in the current folder; this run's goes to a scratch folder.
    QTemporaryDir scratch;
    if (!scratch.isValid() || !QDir::setCurrent(scratch.path())) {
        err << "Cannot create a scratch folder: " << scratch.errorString() << '\n';
        return 1;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    // Declared after scratch, so it is destroyed before the folder meant for its file is removed.
    INISettingsObject global(scratch.filePath(QStringLiteral("global.cfg")));
    registerGlobals(global);

    QElapsedTimer timer;
    timer.start();
    InstanceList list(&global, {root});
    list.reloadInstances();
    // The sum makes the loop use each text it fetches, and it is printed with the result.
    qint64 nameLength = 0;
    for (int row = 0; row < list.rowCount(); ++row) {
        const QModelIndex index = list.index(row);
        nameLength += index.data(Qt::DisplayRole).toString().size();
        nameLength += index.data(InstanceList::GroupNameRole).toString().size();
    }
    const qint64 elapsed = timer.elapsed();
    out << list.rowCount() << " instances listed in " << elapsed << " ms (" << nameLength << " characters shown)\n";
    // An empty list counts as a failure, so a wrong folder does not pass as a very fast run.
    return list.rowCount() > 0 ? 0 : 1;
}
