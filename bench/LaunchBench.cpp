/*
 * Compares the time to the first game line of a full launch with the time to the first output of a
 * plain java process. prepare() writes an instance around the test jar; a later call of
 * launchBench() installs LaunchServices, loads the components, does one launch that is not counted
 * and then alternates timeLaunch() and timeBareJava(), printing the medians and their difference.
 * Both timing functions wait in a local event loop and return a negative time as the sign of
 * failure. The services must be installed before the instance is built and removed only after it
 * is destroyed.
 */
#include "app/GlobalSettings.h"
#include "bench/BenchServices.h"
#include "core/logs/LogModel.h"
#include "core/settings/INISettingsObject.h"
#include "meta/Index.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/auth/AuthSession.h"
#include "minecraft/auth/MinecraftAccount.h"
#include "minecraft/launch/LaunchTask.h"
#include "minecraft/profile/ComponentUpdateTask.h"
#include "minecraft/profile/PackProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

// One launch of a prepared instance from the request to the game's first line of output, with
// everything in place (offline: nothing to download), against starting the same game with a
// bare "java -cp <jar> TestGame". The difference is the launcher's own share: its steps, the
// launcher library in front of the game and the launch script.

namespace {

constexpr int defaultRuns = 10;
const QString gameJarName = QStringLiteral("testgame-1.0.jar");

// Relative to the executable, so a QCoreApplication must exist before the first call.
QString jarsFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../app/jars");
}

class LaunchServices : public BenchServices {
public:
    explicit LaunchServices(const QString &settingsFile) : m_settings(settingsFile)
    {
        GlobalSettings::registerAll(m_settings);
    }

    SettingsObject *globalSettings() override { return &m_settings; }
    Meta::Index *metaIndex() override { return &m_index; }
    QString findJarFile(const QString &name) const override
    {
        const QString path = QDir(jarsFolder()).absoluteFilePath(name);
        return QFileInfo::exists(path) ? path : QString();
    }

    INISettingsObject &settings() { return m_settings; }

private:
    INISettingsObject m_settings;
    Meta::Index m_index;
};

// Creates the parent folders first, since opening a file for writing does not create them. A
// failing step ends the chain and gives false.
bool writeJson(const QString &path, const QJsonObject &object)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
           && file.write(QJsonDocument(object).toJson()) > 0;
}

// An instance whose game is TestGame with a few arguments, as a local library.
int prepare(const QString &root)
{
    QTextStream err(stderr);
    // The artifact and version in the library name correspond to gameJarName, testgame-1.0.jar,
    // under which the jar is copied; change them together. The uid and version also appear in the
    // pack below.
    const QJsonObject patch{
        {"formatVersion", 1},
        {"uid", "net.minecraft"},
        {"version", "1.20.1"},
        {"name", "Minecraft"},
        {"mainClass", "TestGame"},
        {"minecraftArguments", "--username ${auth_player_name} --session ${auth_session} --uuid ${auth_uuid}"},
        {"libraries", QJsonArray{QJsonObject{{"name", "org.vivivovudovid:testgame:1.0"}, {"ZLR-hint", "local"}}}},
    };
    const QJsonObject pack{
        {"formatVersion", 1},
        {"components", QJsonArray{QJsonObject{{"uid", "net.minecraft"}, {"version", "1.20.1"}, {"important", true},
                                              {"cachedVersion", "1.20.1"}}}},
    };
    QFile config(root + QStringLiteral("/instance.cfg"));
    // The order matters: the first writeJson() creates the root folder, without which config could
    // not be opened. A failed step skips the rest, and the check below reports it.
    const bool written = writeJson(root + QStringLiteral("/patches/net.minecraft.json"), patch)
                         && writeJson(root + QStringLiteral("/zlr-pack.json"), pack)
                         && QDir().mkpath(root + QStringLiteral("/libraries"))
                         && QDir().mkpath(root + QStringLiteral("/minecraft")) && config.open(QIODevice::WriteOnly)
                         && config.write("[General]\nname=bench\nInstanceType=OneSix\n") > 0;
    const QString jar = root + QStringLiteral("/libraries/") + gameJarName;
    // QFile::copy() does not overwrite, so a jar from an earlier preparation has to go first. The
    // result is ignored because there may be none.
    QFile::remove(jar);
    if (!written || !QFile::copy(QStringLiteral(BENCH_GAME_JAR), jar)) {
        err << "Cannot prepare the instance in " << root << '\n';
        return 1;
    }
    QTextStream(stdout) << "Instance prepared in " << root << '\n';
    return 0;
}

bool loadComponents(MinecraftInstance &instance, QString *error)
{
    if (const auto loaded = instance.packProfile()->reloadComponents(Meta::NetworkMode::Offline); !loaded) {
        *error = loaded.error();
        return false;
    }
    // No task means there is nothing to wait for, and that counts as success.
    const auto update = instance.packProfile()->currentUpdateTask();
    if (!update)
        return true;
    QEventLoop loop;
    QObject::connect(update.get(), &Task::finished, &loop, &QEventLoop::quit);
    if (!update->isFinished())
        loop.exec();
    *error = update->failReason();
    return update->wasSuccessful();
}

// Milliseconds from the launch request to the game's first line; negative when the launch failed.
double timeLaunch(MinecraftInstance &instance, const std::shared_ptr<AuthSession> &session, QString *error)
{
    // Started before the task is built, so building it counts as part of the launch.
    QElapsedTimer timer;
    timer.start();
    LaunchTask *task = instance.buildLaunchTask(session, nullptr);
    double firstLine = -1;
    QEventLoop loop;
    // Queued, so proceed() runs from the event loop after the code that emitted the signal has
    // returned, rather than inside it.
    QObject::connect(task, &LaunchTask::requestProgress, &loop, [task] { task->proceed(); }, Qt::QueuedConnection);
    QObject::connect(task, &LaunchTask::readyForLaunch, &loop, [task] { task->proceed(); });
    const auto model = task->ensureLogModel();
    // Connected before start() so that no row of the launch is missed. The first row starting with
    // "arg:" sets the time, and the firstLine < 0 test keeps later ones from replacing it. With
    // loop as the context, the connection ends with this function and the captured locals are not
    // used afterwards.
    QObject::connect(model.get(), &QAbstractItemModel::rowsInserted, &loop,
                     [&](const QModelIndex &, int first, int last) {
                         for (int row = first; row <= last && firstLine < 0; ++row)
                             if (model->index(row, 0).data().toString().startsWith(QLatin1String("arg:")))
                                 firstLine = double(timer.nsecsElapsed()) / 1e6;
                     });
    QObject::connect(task, &Task::finished, &loop, &QEventLoop::quit);
    task->start();
    if (!task->isFinished())
        loop.exec();
    if (!task->wasSuccessful()) {
        *error = task->failReason() + QLatin1Char('\n') + model->plainTextDump();
        return -1;
    }
    // Still -1 if the task succeeded without a matching row; error is then left as it was.
    return firstLine;
}

double timeBareJava(const QString &java, const QString &jar)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    double firstLine = -1;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        if (firstLine < 0)
            firstLine = double(timer.nsecsElapsed()) / 1e6;
    });
    // finished is not emitted for a process that fails to start, so errorOccurred has to end the
    // loop as well; firstLine then stays -1.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process.start(java, {QStringLiteral("-cp"), jar, QStringLiteral("TestGame"), QStringLiteral("--username"),
                         QStringLiteral("Bench")});
    loop.exec();
    return firstLine;
}

// Sorts its own copy, so the caller's order is kept. An even count takes the upper of the two
// middle values: 1, 2, 3, 4 gives 3. An empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int launchBench(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.value(0) == QLatin1String("--prepare") && args.size() == 2)
        return prepare(QFileInfo(args.at(1)).absoluteFilePath());
    if (args.isEmpty() || args.size() > 2) {
        err << "usage: veltrane_bench launch INSTANCE [RUNS] | --prepare INSTANCE\n";
        return 2;
    }
    const QString root = QFileInfo(args.at(0)).absoluteFilePath();
    // Text that is not a number converts to 0 and is then refused by the runs < 1 check.
    const int runs = args.size() > 1 ? args.at(1).toInt() : defaultRuns;
    const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
    if (!QFileInfo::exists(root + QStringLiteral("/instance.cfg")) || java.isEmpty() || runs < 1) {
        err << "Needs an instance prepared with --prepare, a positive number of runs and \"java\" on the PATH\n";
        return 1;
    }
    // The launch's own lines would only slow down the console.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    QTemporaryDir scratch;
    if (!scratch.isValid() || !QDir::setCurrent(scratch.path())) {
        err << "Cannot make a scratch folder: " << scratch.errorString() << '\n';
        return 1;
    }
    LaunchServices services(scratch.filePath(QStringLiteral("veltrane.cfg")));
    AppServices::install(&services);
    services.settings().setValue(QStringLiteral("JavaPath"), java);
    services.settings().setValue(QStringLiteral("AutomaticJavaSwitch"), false);

    int status = 0;
    {
        // The enclosing block ends the instance's life before the services are uninstalled and
        // destroyed.
        MinecraftInstance instance(&services.settings(),
                                   std::make_unique<INISettingsObject>(root + QStringLiteral("/instance.cfg")), root);
        QString error;
        auto session = std::make_shared<AuthSession>();
        session->launchMode = LaunchMode::Offline;
        MinecraftAccount::makeOfflineAccount(QStringLiteral("Bench"))->populateAuthSession(session);
        // The first launch checks the Java and records it, as the first launch of a day does.
        if (!loadComponents(instance, &error) || timeLaunch(instance, session, &error) < 0) {
            err << "The launch failed: " << error << '\n';
            status = 1;
        } else {
            // The time of the launch above is only checked for failure and does not enter these
            // lists.
            QList<double> launches, bare;
            for (int run = 0; run < runs && status == 0; ++run) {
                // Taking turns spreads a slow phase of the machine over both series instead of
                // only one.
                const double launched = timeLaunch(instance, session, &error);
                const double plain = timeBareJava(java, root + QStringLiteral("/libraries/") + gameJarName);
                if (launched < 0 || plain < 0) {
                    err << "A run failed: " << error << '\n';
                    status = 1;
                }
                // The values of a failed run are appended too, but status then stops the loop and
                // keeps the medians from being printed.
                launches << launched;
                bare << plain;
            }
            if (status == 0) {
                out << "runs: " << runs << '\n';
                out << "launch request to first game line (median): " << median(launches) << " ms\n";
                out << "bare java to first line (median):           " << median(bare) << " ms\n";
                // The difference of the two medians, not the median of the differences per run:
                // launches of 300, 310 and 500 ms against 100, 150 and 120 ms give 310 - 120 =
                // 190.
                out << "launcher's own share:                       " << median(launches) - median(bare) << " ms\n";
            }
        }
    }
    AppServices::install(nullptr);
    return status;
}
