#include "bench/ModJarSamples.h"
#include "core/archive/ArchiveWriter.h"
#include "minecraft/mod/ModFolderModel.h"
#include "ui/PixmapCache.h"
#include "ui/pages/instance/resources/ModFolderPage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <functional>

// The mods page shown offscreen over N mod jars already read: the time from building the page
// to its first painted list, and the time of each filter keystroke until it is painted: the list
// where its rows changed, otherwise the filter box. Each frame is painted once, as the program
// paints it. Each keystroke also shows how much of it the interface thread ran and how much it
// waited for a processor; the rest it waited for another thread.

namespace {

// Small jars: the descriptor and the logo, which is all the page reads of them.
bool writeJars(const QString &folder, int count, QString *error)
{
    const QByteArray logo = ModJarSamples::logo();
    for (int i = 0; i < count; ++i) {
        ZLRZip::ArchiveWriter jar(QStringLiteral("%1/mod-%2.jar").arg(folder).arg(i, 5, 10, QLatin1Char('0')));
        auto written = jar.open();
        const auto descriptor = ModJarSamples::descriptor(i, count);
        if (written)
            written = jar.addFile(descriptor.first, descriptor.second);
        if (written)
            written = jar.addFile(ModJarSamples::logoPath(i, descriptor.first), logo);
        if (written)
            written = jar.close();
        if (!written) {
            *error = written.error();
            return false;
        }
    }
    return true;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) : QObject(widget) { widget->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

// Runs the event loop until done() holds; false when it still does not after ten seconds. The
// loop sleeps while nothing happens, leaving the cores to the page's own workers; a timer wakes it
// to look at the clock.
bool runUntil(const std::function<bool()> &done)
{
    QTimer tick;
    tick.start(10);
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop until the list has not been painted for a fifth of a second.
void runUntilQuiet(const PaintCounter &paints)
{
    QElapsedTimer quiet;
    quiet.start();
    int seen = paints.count();
    runUntil([&] {
        if (paints.count() != seen) {
            seen = paints.count();
            quiet.restart();
        }
        return quiet.elapsed() >= 200;
    });
}

// One keystroke, until painted shows it; a function of its own, so that a profiler can be told to
// count only keystrokes.
Q_NEVER_INLINE bool typeKeystroke(QLineEdit &filter, QChar character, const std::function<bool()> &painted)
{
    filter.insert(QString(character));
    return runUntil(painted);
}

// The interface thread's time on a processor and its time waiting for one, in milliseconds, as
// the scheduler counts them: against a keystroke's wall time they tell the thread's own work
// from its wait behind other processes and from a wait for another thread or a lock.
struct ThreadTimes {
    double running = 0;
    double waiting = 0;
};

ThreadTimes threadTimes()
{
    QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
    ThreadTimes times;
    if (!stats.open(QIODevice::ReadOnly))
        return times;
    const QList<QByteArray> fields = stats.readAll().simplified().split(' ');
    if (fields.size() >= 2) {
        times.running = fields.at(0).toDouble() / 1e6;
        times.waiting = fields.at(1).toDouble() / 1e6;
    }
    return times;
}

} // namespace

int modsPageBench(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    const int count = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2000;
    QTextStream out(stdout);
    QTemporaryDir dir;
    QString error;
    if (count <= 0 || !dir.isValid() || !writeJars(dir.path(), count, &error)) {
        QTextStream(stderr) << "usage: mods-page [N]; cannot write the jars: " << error << '\n';
        return 2;
    }
    // The program's own cache of pixmaps, as the application installs it.
    PixmapCache pixmapCache;
    PixmapCache::setInstance(&pixmapCache);
    ModFolderModel model(QDir(dir.path()), nullptr, false, false);
    ModJarSamples::loadAll(model);

    QElapsedTimer timer;
    timer.start();
    ModFolderPage page(nullptr, &model);
    auto *view = page.findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *filter = page.findChild<QLineEdit *>(QStringLiteral("filterEdit"));
    if (!view || !filter) {
        QTextStream(stderr) << "mods-page: the page has no list or no filter\n";
        return 2;
    }
    PaintCounter listPaints(view->viewport());
    PaintCounter filterPaints(filter);
    bool scanned = false;
    QObject::connect(&model, &ResourceFolderModel::updateFinished, &page, [&scanned] { scanned = true; });
    page.resize(1280, 800);
    page.opened();
    page.show();
    if (!runUntil([&listPaints] { return listPaints.count() > 0; })) {
        QTextStream(stderr) << "mods-page: the list was never painted\n";
        return 1;
    }
    const qint64 firstFrame = timer.elapsed();

    // A user types once the page has come up: its folder scanned, the logos in view read and
    // painted, and the filter clicked into.
    filter->setFocus();
    runUntil([&scanned] { return scanned; });
    runUntilQuiet(listPaints);

    // What a user types to find one mod: each keystroke narrows the list, the last ones to one.
    // A keystroke ends when the user sees it: the list painted again where its rows changed,
    // the filter alone where they did not.
    const QString typed = QStringLiteral("mod 1234");
    bool rowsChanged = false;
    QAbstractItemModel *shown = view->model();
    const auto noteChange = [&rowsChanged] { rowsChanged = true; };
    QObject::connect(shown, &QAbstractItemModel::rowsRemoved, &page, noteChange);
    QObject::connect(shown, &QAbstractItemModel::rowsInserted, &page, noteChange);
    QObject::connect(shown, &QAbstractItemModel::layoutChanged, &page, noteChange);
    QObject::connect(shown, &QAbstractItemModel::modelReset, &page, noteChange);
    QList<double> keystrokes;
    QStringList threadSplit;
    for (const QChar character : typed) {
        rowsChanged = false;
        const ThreadTimes before = threadTimes();
        QElapsedTimer key;
        key.start();
        const bool seen = typeKeystroke(*filter, character, [&, listBefore = listPaints.count(),
                                                             filterBefore = filterPaints.count()] {
            return rowsChanged ? listPaints.count() > listBefore : filterPaints.count() > filterBefore;
        });
        keystrokes.append(double(key.nsecsElapsed()) / 1e6);
        const ThreadTimes after = threadTimes();
        threadSplit.append(QStringLiteral("%1/%2").arg(after.running - before.running, 0, 'f', 1)
                       .arg(after.waiting - before.waiting, 0, 'f', 1));
        if (!seen) {
            QTextStream(stderr) << "mods-page: keystroke '" << character << "' was never painted\n";
            return 1;
        }
    }
    // Each keystroke in typing order too: which one is slow tells what made it slow.
    QStringList each;
    for (const double milliseconds : std::as_const(keystrokes))
        each.append(QString::number(milliseconds, 'f', 1));
    std::sort(keystrokes.begin(), keystrokes.end());
    out << "mods-page " << model.rowCount() << " mods: first frame " << firstFrame << " ms, keystroke median "
        << keystrokes.at(keystrokes.size() / 2) << " ms, slowest " << keystrokes.last() << " ms over "
        << keystrokes.size() << " keystrokes (" << each.join(QLatin1Char(' '))
        << "; interface thread ms running/waiting for a processor " << threadSplit.join(QLatin1Char(' ')) << ")\n";
    page.closed();
    PixmapCache::setInstance(nullptr);
    return 0;
}
