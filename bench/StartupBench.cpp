#include "app/Application.h"
#include "bench/BenchApplication.h"
#include "app/startup/Prompter.h"
#include "minecraft/instances/InstanceList.h"
#include "resources/ResourceBundles.h"
#include "ui/mainwindow/MainWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace {

// Calls back once, after the event that painted the first widget of the window was handled,
// so that the whole first frame is in.
class FirstFrameWatcher : public QObject {
public:
    FirstFrameWatcher(QWidget *window, std::function<void()> painted)
        : m_window(window), m_painted(std::move(painted))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_window) {
            m_seen = true;
            QTimer::singleShot(0, this, m_painted);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
    std::function<void()> m_painted;
    bool m_seen = false;
};

} // namespace

int instancesBench(const QStringList &args);

int prepareBenchDataFolder(const QString &dataPath)
{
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
    return 0;
}

// The whole start-up of the program on one data folder, from the application's construction to
// the main window being shown ("ready"), to its first painted frame and to the last instance
// listed (the list fills in after the window shows), then its shut-down. A data folder without
// instances first gets 500 of them. Runs without a display unless one is asked for.
int startupBench(int argc, char **argv)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (argc != 3) {
        err << "usage: veltrane_bench startup DIR\n";
        return 2;
    }
    const QString dataPath = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    if (const int prepared = prepareBenchDataFolder(dataPath); prepared != 0)
        return prepared;

    BenchApplicationArguments arguments(dataPath);

    QElapsedTimer timer;
    timer.start();
    // As the program does: the window's icons and themes come from the bundles.
    Application::setIdentity();
    ResourceBundles::registerAll();
    qint64 readyMs = 0;
    qint64 firstFrameMs = 0;
    qint64 loadedMs = -1;
    qint64 quitMs = 0;
    int instances = 0;
    {
        Application app(arguments.argc(), arguments.argv());
        readyMs = timer.elapsed();
        if (app.status() != Application::Ready || !app.mainWindow()) {
            err << "Start-up did not reach the main window (status " << int(app.status()) << ")\n";
            return 1;
        }
        InstanceList *list = app.instances();
        if (!list->isLoading())
            loadedMs = readyMs;
        const auto endOnceBoth = [&] {
            if (firstFrameMs > 0 && loadedMs >= 0)
                QCoreApplication::exit(0);
        };
        QObject::connect(list, &InstanceList::instancesLoaded, &app, [&] {
            loadedMs = timer.elapsed();
            endOnceBoth();
        });
        FirstFrameWatcher watcher(app.mainWindow(), [&] {
            firstFrameMs = timer.elapsed();
            endOnceBoth();
        });
        // A window that never paints, or a list that never ends loading, must not hang the run.
        QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(1); });
        if (app.exec() != 0) {
            err << "The main window painted no frame, or the instances were not all listed, within 30 s\n";
            return 1;
        }
        instances = list->rowCount();
        quitMs = timer.elapsed();
    }
    const qint64 totalMs = timer.elapsed();
    out << "startup: " << instances << " instances, ready after " << readyMs << " ms, first frame after "
        << firstFrameMs << " ms, all listed after " << loadedMs << " ms, shut down in " << (totalMs - quitMs)
        << " ms\n";
    return 0;
}
