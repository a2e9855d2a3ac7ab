#include "app/Application.h"
#include "bench/BenchApplication.h"
#include "minecraft/instances/InstanceList.h"
#include "resources/ResourceBundles.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/themes/ThemeRegistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QTextStream>

#include <algorithm>
#include <vector>


// The main window over a data folder of 500 instances (generated when the folder has none),
// switched between the product theme and the dark theme: each switch installs the theme and
// repaints the whole window. Prints the median and the slowest switch. Runs without a display
// unless one is asked for.
int themeSwitchBench(int argc, char **argv)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    bool isNumber = argc == 3;
    const int switches = argc > 3 ? QByteArray(argv[3]).toInt(&isNumber) : 20;
    if (argc < 3 || argc > 4 || !isNumber || switches <= 0) {
        err << "usage: veltrane_bench theme-switch DIR [SWITCHES]\n";
        return 2;
    }
    const QString dataPath = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    if (const int prepared = prepareBenchDataFolder(dataPath); prepared != 0)
        return prepared;

    BenchApplicationArguments arguments(dataPath);

    Application::setIdentity();
    ResourceBundles::registerAll();
    Application app(arguments.argc(), arguments.argv());
    MainWindow *window = app.mainWindow();
    if (app.status() != Application::Ready || !window) {
        err << "Start-up did not reach the main window (status " << int(app.status()) << ")\n";
        return 1;
    }
    window->resize(1280, 800);
    QCoreApplication::processEvents();
    // The first frame pays for fonts and caches that no switch pays again.
    window->grab();

    ThemeRegistry *themes = app.themeRegistry();
    const QString ids[] = {QStringLiteral("dark"), QStringLiteral("veltrane")};
    std::vector<qint64> times;
    QElapsedTimer timer;
    for (int i = 0; i < switches; ++i) {
        timer.start();
        themes->applyWidgetTheme(ids[i % 2], false);
        QCoreApplication::processEvents();
        const QImage frame = window->grab().toImage();
        times.push_back(timer.nsecsElapsed());
        if (frame.isNull()) {
            err << "The window painted nothing\n";
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    out << "theme-switch: " << app.instances()->rowCount() << " instances, " << switches << " switches, median "
        << double(times[times.size() / 2]) / 1e6 << " ms, slowest " << double(times.back()) / 1e6 << " ms\n";
    return 0;
}
