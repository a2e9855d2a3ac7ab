#include "app/Application.h"
#include "app/startup/Prompter.h"
#include "minecraft/instances/InstanceList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

int instancesBench(const QStringList &args);

// The whole start-up of the program on one data folder, from the application's construction to
// the main window being shown ("ready"), then its shut-down. A data folder without instances
// first gets 500 of them. Runs without a display unless one is asked for.
int startupBench(int argc, char **argv)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (argc != 3) {
        err << "usage: veltrane_bench startup DIR\n";
        return 2;
    }
    const QString dataPath = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const QString instancesPath = QDir(dataPath).filePath(QStringLiteral("instances"));
    if (!QFileInfo::exists(instancesPath)) {
        if (const int generated = instancesBench({QStringLiteral("--generate"), QStringLiteral("500"), instancesPath});
            generated != 0)
            return generated;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No box may wait for a person: a migration offer is declined, a fatal error ends the run.
    Prompter::setHook([](const PromptRequest &) { return int(QMessageBox::No); });

    QByteArray dataArgument = QFile::encodeName(dataPath);
    char programName[] = "veltrane_bench";
    char dirOption[] = "-d";
    char *appArgv[] = {programName, dirOption, dataArgument.data(), nullptr};
    int appArgc = 3;

    QElapsedTimer timer;
    timer.start();
    qint64 readyMs = 0;
    int instances = 0;
    {
        Application app(appArgc, appArgv);
        readyMs = timer.elapsed();
        if (app.status() != Application::Ready) {
            err << "Start-up did not reach the main window (status " << int(app.status()) << ")\n";
            return 1;
        }
        instances = app.instances()->rowCount();
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
        app.exec();
    }
    const qint64 totalMs = timer.elapsed();
    out << "startup: " << instances << " instances, ready after " << readyMs << " ms, shut down after " << totalMs
        << " ms\n";
    return 0;
}
