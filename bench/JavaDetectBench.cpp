/*
 * Runs the Java detection once and prints each installation found, then the number found against
 * the number of candidate paths. DetectServices supplies the settings and the checker jar, and is
 * installed through AppServices before the candidates are listed and the load task is created. The
 * task is waited for in a local event loop, after which the list is read row by row.
 */
#include "bench/BenchServices.h"
#include "core/settings/INISettingsObject.h"
#include "java/JavaInstall.h"
#include "java/JavaInstallList.h"
#include "java/JavaUtils.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>

#include <utility>

// Detects every Java on this machine as the application's list does: every candidate checked
// by our checker program, as many side by side as the application's default allows.

namespace {

// The application's default of "NumberOfConcurrentTasks".
constexpr int concurrentChecks = 10;

class DetectServices : public BenchServices {
public:
    DetectServices(const QString &settingsFile, QString jar) : m_settings(settingsFile), m_jar(std::move(jar))
    {
        m_settings.registerSettingKey(QStringLiteral("NumberOfConcurrentTasks"), concurrentChecks);
    }

    SettingsObject *globalSettings() override { return &m_settings; }
    QString findJarFile(const QString &name) const override
    {
        // Answers only for the file name of the jar given to the constructor; other names get an
        // empty string.
        return name == QFileInfo(m_jar).fileName() ? m_jar : QString();
    }

private:
    INISettingsObject m_settings;
    QString m_jar;
};

} // namespace

int javaDetectBench(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString jar = args.isEmpty()
                            ? QCoreApplication::applicationDirPath() + QStringLiteral("/../app/jars/JavaCheck.jar")
                            : args.first();
    if (!QFileInfo(jar).isFile()) {
        err << "No checker program at " << jar << '\n';
        return 1;
    }
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        err << "Cannot make a scratch folder: " << scratch.errorString() << '\n';
        return 1;
    }
    // The checkers' own lines would be most of the time spent.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));

    DetectServices services(scratch.filePath(QStringLiteral("settings.cfg")), QFileInfo(jar).absoluteFilePath());
    AppServices::install(&services);
    const int candidates = int(JavaUtils::candidateJavaPaths().size());
    int found = 0;
    {
        // The inner block destroys the list while the services are still installed.
        JavaInstallList list;
        const Task::Ptr task = list.createLoadTask(false);
        QEventLoop loop;
        QObject::connect(task.get(), &Task::finished, &loop, &QEventLoop::quit);
        // If the task were already finished, its signal would have passed before the connection
        // was made, and exec() would wait forever.
        if (!task->isFinished())
            loop.exec();
        found = list.versionCount();
        for (int row = 0; row < found; ++row) {
            const auto install = std::dynamic_pointer_cast<JavaInstall>(list.versionAt(row));
            out << install->version.text << ' ' << install->arch << ' ' << install->path << '\n';
        }
    }
    // services is a local object, so the installed pointer must be cleared before it goes away.
    AppServices::install(nullptr);
    out << found << " working of " << candidates << " candidates\n";
    return 0;
}
