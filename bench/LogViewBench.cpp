#include "bench/BenchServices.h"
#include "bench/GameLogSample.h"
#include "bench/ProcStatus.h"
#include "core/logs/LogModel.h"
#include "core/settings/INISettingsObject.h"
#include "minecraft/MinecraftInstance.h"
#include "minecraft/launch/LaunchTask.h"
#include "ui/pages/instance/logs/LogPage.h"
#include "ui/widgets/views/LogView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>

// The console of a running game: N lines of game output (log4j events and plain lines of every
// level) reach the launch's log model in the batches a process pipe hands over, while the
// instance's log page, shown offscreen, follows the bottom. Times the whole path (parsing,
// censoring, the bounded model, the proxy, the view) and reports the resident memory when the
// model first holds its limit and at the end, to show that it stays flat from there on.

namespace {

constexpr int logViewModelLimit = 100000; // the default of "ConsoleMaxLines"
// A game that floods its output keeps the pipe full: each read takes the pipe's 64 KiB.
constexpr qsizetype logViewBatchBytes = qsizetype(64) << 10;

class LogViewServices : public BenchServices {
public:
    explicit LogViewServices(const QString &settingsFile) : m_settings(settingsFile)
    {
        m_settings.registerSettingKey(QStringLiteral("ConsoleMaxLines"), logViewModelLimit);
        // A game that keeps logging: the oldest lines go, the log goes on.
        m_settings.registerSettingKey(QStringLiteral("ConsoleOverflowStop"), false);
    }
    SettingsObject *globalSettings() override { return &m_settings; }

private:
    INISettingsObject m_settings;
};

class LogViewInstance : public MinecraftInstance {
public:
    using MinecraftInstance::MinecraftInstance;
    using BaseInstance::setLaunchTask;
};

// Output lines to cycle through, made once so that making them is not timed.
QStringList sampleLines(qsizetype length)
{
    if (length > 0) {
        // A game that prints whole data dumps on one line: every line that long.
        QStringList lines;
        for (int i = 0; i < 16; ++i)
            lines.append(QString(length, QChar(u'a' + i)));
        return lines;
    }
    qint64 timestamp = 1700000000000;
    QStringList lines;
    qsizetype bytes = 0;
    while (bytes < 4 * logViewBatchBytes) {
        for (const QByteArray &line : gameLogSample(timestamp).split('\n')) {
            lines.append(QString::fromUtf8(line));
            bytes += line.size() + 1;
        }
    }
    return lines;
}

} // namespace

int logViewBench(int argc, char **argv)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    bool isNumber = argc == 2;
    const qint64 count = argc > 2 ? QByteArray(argv[2]).toLongLong(&isNumber) : 1000000;
    bool isLength = true;
    const qsizetype length = argc > 3 ? QByteArray(argv[3]).toLongLong(&isLength) : 0;
    if (!isNumber || !isLength || count <= 0 || length < 0 || argc > 4) {
        err << "usage: veltrane_bench logview [N [LENGTH]]\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int appArgc = 1;
    QApplication app(appArgc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        err << "Cannot create a scratch folder: " << scratch.errorString() << '\n';
        return 1;
    }
    LogViewServices services(scratch.filePath(QStringLiteral("global.cfg")));
    AppServices::install(&services);
    const QString root = scratch.filePath(QStringLiteral("instance"));
    LogViewInstance instance(services.globalSettings(),
                             std::make_unique<INISettingsObject>(root + QStringLiteral("/instance.cfg")), root);

    LogPage page(&instance);
    page.resize(1280, 800);
    page.show();
    QCoreApplication::processEvents();

    const QStringList lines = sampleLines(length);
    QElapsedTimer timer;
    timer.start();
    LaunchTask::Ptr launch = LaunchTask::makeForInstance(&instance);
    instance.setLaunchTask(launch);
    const shared_qobject_ptr<LogModel> model = launch->ensureLogModel();

    qint64 atLimitKiB = -1;
    qint64 sent = 0;
    qsizetype next = 0;
    QStringList batch;
    while (sent < count) {
        batch.clear();
        for (qsizetype bytes = 0; bytes < logViewBatchBytes && sent < count; ++sent) {
            batch.append(lines.at(next));
            bytes += lines.at(next).size() + 1;
            next = (next + 1) % lines.size();
        }
        launch->onLogLines(batch, MessageLevel::StdOut);
        // The window gets its turn between two reads of the pipe: scrolling, painting.
        QCoreApplication::processEvents();
        if (atLimitKiB < 0 && model->rowCount() >= logViewModelLimit)
            atLimitKiB = ProcStatus::kiB("VmRSS");
    }
    const qint64 elapsedMs = std::max<qint64>(timer.elapsed(), 1);

    const auto *view = page.findChild<LogView *>(QStringLiteral("text"));
    if (!view || view->blockCount() < std::min<qint64>(model->rowCount(), 1)) {
        err << "The log page shows nothing\n";
        AppServices::install(nullptr);
        return 1;
    }
    out << "logview: " << count << " lines in " << elapsedMs << " ms: " << qint64(count * 1000 / elapsedMs)
        << " lines/s; the model holds " << model->rowCount() << " lines, the view " << view->blockCount()
        << " blocks; resident memory at the model's limit " << atLimitKiB << " KiB, at the end "
        << ProcStatus::kiB("VmRSS") << " KiB, peak " << ProcStatus::kiB("VmHWM") << " KiB\n";
    instance.setLaunchTask({});
    AppServices::install(nullptr);
    return 0;
}
