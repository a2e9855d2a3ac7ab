#include "bench/ModJarSamples.h"
#include "core/archive/ArchiveWriter.h"
#include "minecraft/mod/ModFolderModel.h"
#include "ui/PixmapCache.h"
#include "ui/pages/instance/resources/ModFolderPage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include <pthread.h>
#include <time.h>
#include <unistd.h>

// The mods page shown offscreen over N mod jars, typed into as a user types to find one mod.
// By default the typing starts with the page's first frame, while the folder is scanned and the
// jars are parsed, and goes on at a typist's pace until the folder has loaded and a little after:
// a parse that ends between two keystrokes is what the user waits behind. A keystroke is posted
// as the window system posts one, from another thread at its own time, and lasts until the user
// sees it: the list painted again where its rows changed, otherwise the filter box. With --quiet
// the folder is read before the page is built, and the text is typed and erased once the list has
// been quiet for a fifth of a second. Each keystroke also shows how much of it the interface thread
// ran, how much it waited for a processor and how much it slept, waiting for another thread or a lock.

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

// Runs the event loop until done() holds; false when it still does not after limit
// milliseconds. The loop sleeps while nothing happens, leaving the cores to the page's own
// workers; a timer wakes it to look at the clock.
bool runUntil(const std::function<bool()> &done, qint64 limit = 10000)
{
    QTimer tick;
    tick.start(10);
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > limit)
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
Q_NEVER_INLINE bool typeKeystroke(QLineEdit &filter, const QKeyEvent &key, const std::function<bool()> &painted)
{
    if (key.key() == Qt::Key_Backspace)
        filter.backspace();
    else
        filter.insert(key.text());
    return runUntil(painted);
}

// A thread's time on a processor and its time waiting for one, in milliseconds: against a
// keystroke's wall time they tell the thread's own work from its wait behind other processes, and
// what is left is sleep: a wait for another thread or a lock. The time on a processor comes from
// the thread's own clock, which counts to the moment it is read also while the thread runs; the
// scheduler's statistics, which give the wait, count a running thread's time only at its ticks.
struct ThreadTimes {
    double running = 0;
    double waiting = 0;
};

// The times of one thread, readable from any thread.
class ThreadClock {
public:
    // Of the calling thread.
    ThreadClock() : m_schedstat(QStringLiteral("/proc/self/task/%1/schedstat").arg(gettid()))
    {
        pthread_getcpuclockid(pthread_self(), &m_clock);
    }

    ThreadTimes now() const
    {
        ThreadTimes times;
        timespec cpu{};
        if (clock_gettime(m_clock, &cpu) == 0)
            times.running = double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6;
        QFile stats(m_schedstat);
        if (!stats.open(QIODevice::ReadOnly))
            return times;
        const QList<QByteArray> fields = stats.readAll().simplified().split(' ');
        if (fields.size() >= 2)
            times.waiting = fields.at(1).toDouble() / 1e6;
        return times;
    }

private:
    clockid_t m_clock = CLOCK_THREAD_CPUTIME_ID;
    QString m_schedstat;
};

// One keystroke's wall time and the interface thread's share of it, in milliseconds.
struct Keystroke {
    double wall = 0;
    ThreadTimes thread;
    bool whileLoading = false;

    double sleeping() const { return std::max(0.0, wall - thread.running - thread.waiting); }
    QString split() const
    {
        return QStringLiteral("%1/%2/%3").arg(thread.running, 0, 'f', 1).arg(thread.waiting, 0, 'f', 1)
            .arg(sleeping(), 0, 'f', 1);
    }
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The keystrokes' figures: wall times, the interface thread's own work, and each keystroke in
// typing order, since which one is slow tells what made it slow.
void printKeystrokes(QTextStream &out, const QList<Keystroke> &keystrokes)
{
    QList<double> walls;
    QList<double> running;
    QStringList each;
    QStringList splits;
    int over50 = 0;
    for (const Keystroke &key : keystrokes) {
        walls.append(key.wall);
        running.append(key.thread.running);
        over50 += key.wall > 50 ? 1 : 0;
        each.append(QString::number(key.wall, 'f', 1) + (key.whileLoading ? QStringLiteral("*") : QString()));
        splits.append(key.split());
    }
    out << "  " << keystrokes.size() << " keystrokes: slowest " << QString::number(*std::max_element(walls.begin(), walls.end()), 'f', 1)
        << " ms, median " << QString::number(median(walls), 'f', 1) << " ms, " << over50
        << " over 50 ms; interface thread running per keystroke: max "
        << QString::number(*std::max_element(running.begin(), running.end()), 'f', 1) << " ms, median "
        << QString::number(median(running), 'f', 1) << " ms\n"
        << "  each keystroke ms (* while loading): " << each.join(QLatin1Char(' ')) << '\n'
        << "  interface thread ms running/waiting for a processor/asleep: " << splits.join(QLatin1Char(' ')) << '\n';
}

// What a user types to find one mod: each keystroke narrows the list, the last ones to one.
const QString typedText = QStringLiteral("mod 1234");

// The keys a user types while the folder loads: the text, then as many backspaces, over again.
QKeyEvent *keyOfCycle(int index)
{
    const int step = index % int(2 * typedText.size());
    if (step >= typedText.size())
        return new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    const QChar character = typedText.at(step);
    return new QKeyEvent(QEvent::KeyPress, int(character.toUpper().unicode()), Qt::NoModifier, QString(character));
}

// The page over the model, as a page container shows it: the page's title above it, with the
// counts the page reports.
class PageWindow : public QWidget {
public:
    // The page is made without a parent: a main window made as a child is a window of its own,
    // and the layout takes it in as a plain child.
    explicit PageWindow(ModFolderModel *model) : m_title(new QLabel(this)), m_page(new ModFolderPage(nullptr, model))
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_title);
        layout->addWidget(m_page);
        m_page->updateExtraInfo = [this](const QString &, const QString &extra) {
            m_title->setText(m_page->displayName() + extra);
        };
        resize(1280, 800);
        m_view = m_page->findChild<QTreeView *>(QStringLiteral("treeView"));
        m_filter = m_page->findChild<QLineEdit *>(QStringLiteral("filterEdit"));
        if (!m_view || !m_filter)
            QTextStream(stderr) << "mods-page: the page has no list or no filter\n";
    }
    ModFolderPage &page() const { return *m_page; }
    // Null when the page has none.
    QTreeView *view() const { return m_view; }
    QLineEdit *filter() const { return m_filter; }

private:
    QLabel *m_title;
    ModFolderPage *m_page;
    QTreeView *m_view = nullptr;
    QLineEdit *m_filter = nullptr;
};

int quietBench(ModFolderModel &model, QTextStream &out)
{
    ModJarSamples::loadAll(model);
    QElapsedTimer timer;
    timer.start();
    PageWindow window(&model);
    ModFolderPage &page = window.page();
    QTreeView *view = window.view();
    QLineEdit *filter = window.filter();
    if (!view || !filter)
        return 2;
    PaintCounter listPaints(view->viewport());
    PaintCounter filterPaints(filter);
    bool scanned = false;
    QObject::connect(&model, &ResourceFolderModel::updateFinished, &page, [&scanned] { scanned = true; });
    page.opened();
    window.show();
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

    // A keystroke ends when the user sees it: the list painted again where its rows changed,
    // the filter alone where they did not.
    bool rowsChanged = false;
    QAbstractItemModel *shown = view->model();
    const auto noteChange = [&rowsChanged] { rowsChanged = true; };
    QObject::connect(shown, &QAbstractItemModel::rowsRemoved, &page, noteChange);
    QObject::connect(shown, &QAbstractItemModel::rowsInserted, &page, noteChange);
    QObject::connect(shown, &QAbstractItemModel::layoutChanged, &page, noteChange);
    QObject::connect(shown, &QAbstractItemModel::modelReset, &page, noteChange);
    const ThreadClock interfaceThread;
    QList<Keystroke> keystrokes;
    for (int index = 0; index < 2 * typedText.size(); ++index) {
        const std::unique_ptr<QKeyEvent> typed(keyOfCycle(index));
        rowsChanged = false;
        const ThreadTimes before = interfaceThread.now();
        QElapsedTimer key;
        key.start();
        const bool seen = typeKeystroke(*filter, *typed, [&, listBefore = listPaints.count(),
                                                             filterBefore = filterPaints.count()] {
            return rowsChanged ? listPaints.count() > listBefore : filterPaints.count() > filterBefore;
        });
        Keystroke keystroke;
        keystroke.wall = double(key.nsecsElapsed()) / 1e6;
        const ThreadTimes after = interfaceThread.now();
        keystroke.thread = {after.running - before.running, after.waiting - before.waiting};
        keystrokes.append(keystroke);
        if (!seen) {
            QTextStream(stderr) << "mods-page: keystroke " << index << " was never painted\n";
            return 1;
        }
    }
    out << "mods-page " << model.rowCount() << " mods, typed once the list was quiet: first frame " << firstFrame
        << " ms\n";
    printKeystrokes(out, keystrokes);
    page.closed();
    return 0;
}

// Posts keystrokes to the filter at a typist's pace from its own thread, as the window system
// hands them over whatever the interface thread is doing; the next one only once the last one was
// seen, so that each keystroke's figures are its own.
class Typist {
public:
    static constexpr std::chrono::milliseconds pace{100};

    Typist(QLineEdit *filter, const QElapsedTimer &clock, const ThreadClock &interfaceThread)
        : m_filter(filter), m_clock(clock), m_interfaceThread(interfaceThread), m_posted(maxKeystrokes), m_timesAtPost(maxKeystrokes)
    {
    }
    ~Typist() { stop(); }

    void start()
    {
        m_thread = std::thread([this] { type(); });
    }
    // Called on the interface thread once keystroke index has been seen.
    void seen(int index)
    {
        m_seen.store(index + 1);
        m_seen.notify_all();
    }
    void stop()
    {
        m_stopped.store(true);
        m_seen.store(std::numeric_limits<int>::max());
        m_seen.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    // When keystroke index was posted (nanoseconds of the clock), and the interface thread's
    // times then: valid once its key event was delivered.
    qint64 postedAt(int index) const { return m_posted.at(size_t(index)); }
    ThreadTimes timesAtPost(int index) const { return m_timesAtPost.at(size_t(index)); }

private:
    static constexpr size_t maxKeystrokes = 4096;

    void type()
    {
        const auto first = std::chrono::steady_clock::now();
        for (int index = 0; size_t(index) < maxKeystrokes; ++index) {
            std::this_thread::sleep_until(first + index * pace);
            for (int seen = m_seen.load(); seen < index; seen = m_seen.load())
                m_seen.wait(seen);
            if (m_stopped.load())
                return;
            m_timesAtPost[size_t(index)] = m_interfaceThread.now();
            m_posted[size_t(index)] = m_clock.nsecsElapsed();
            QCoreApplication::postEvent(m_filter, keyOfCycle(index));
        }
    }

    QLineEdit *m_filter; // not owned
    const QElapsedTimer &m_clock;
    const ThreadClock &m_interfaceThread;
    std::vector<qint64> m_posted;
    std::vector<ThreadTimes> m_timesAtPost;
    std::atomic<int> m_seen = 0;
    std::atomic<bool> m_stopped = false;
    std::thread m_thread;
};

// Follows the keystrokes on the interface thread: each one from its delivery to the paint that
// shows it.
class KeystrokeWatch : public QObject {
public:
    KeystrokeWatch(QLineEdit *filter, QTreeView *view) : QObject(filter), m_listPaints(view->viewport()), m_filterPaints(filter)
    {
        filter->installEventFilter(this);
        QAbstractItemModel *shown = view->model();
        const auto noteChange = [this] { m_rowsChanged = true; };
        connect(shown, &QAbstractItemModel::rowsRemoved, this, noteChange);
        connect(shown, &QAbstractItemModel::rowsInserted, this, noteChange);
        connect(shown, &QAbstractItemModel::layoutChanged, this, noteChange);
        connect(shown, &QAbstractItemModel::modelReset, this, noteChange);
    }
    const PaintCounter &listPaints() const { return m_listPaints; }
    int delivered() const { return m_delivered; }
    // Whether the last keystroke delivered is shown.
    bool shown() const
    {
        return m_rowsChanged ? m_listPaints.count() > m_listBefore : m_filterPaints.count() > m_filterBefore;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            ++m_delivered;
            m_rowsChanged = false;
            m_listBefore = m_listPaints.count();
            m_filterBefore = m_filterPaints.count();
        }
        return false;
    }

private:
    PaintCounter m_listPaints;
    PaintCounter m_filterPaints;
    int m_delivered = 0;
    bool m_rowsChanged = false;
    int m_listBefore = 0;
    int m_filterBefore = 0;
};

int loadingBench(ModFolderModel &model, QTextStream &out)
{
    QElapsedTimer clock;
    clock.start();
    PageWindow window(&model);
    ModFolderPage &page = window.page();
    QTreeView *view = window.view();
    QLineEdit *filter = window.filter();
    if (!view || !filter)
        return 2;
    KeystrokeWatch watch(filter, view);
    // Loaded: the folder scanned, every jar parsed and the relations built after the last parse.
    bool scanned = false;
    qint64 loadedAt = -1;
    // Rows are parsed about in their order: the rows before the first one still parsing are not
    // looked at again, or this check, run at each parse's end, would cost the interface thread
    // more than the page does.
    int parsedUpTo = 0;
    const auto noteLoaded = [&] {
        if (!scanned || loadedAt >= 0)
            return;
        for (; parsedUpTo < model.rowCount(); ++parsedUpTo)
            if (model.resourceAtRow(parsedUpTo).isResolving())
                return;
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.resourceAtRow(row).isResolving())
                return;
        loadedAt = clock.elapsed();
    };
    QObject::connect(&model, &ResourceFolderModel::updateFinished, &page, [&] {
        scanned = true;
        noteLoaded();
    });
    QObject::connect(&model, &ResourceFolderModel::parseFinished, &page, noteLoaded);
    page.opened();
    filter->setFocus();
    window.show();
    if (!runUntil([&watch] { return watch.listPaints().count() > 0; })) {
        QTextStream(stderr) << "mods-page: the list was never painted\n";
        return 1;
    }
    const qint64 firstFrame = clock.elapsed();

    // The longest the event loop went without looking at its timers, from the first frame on.
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestGap = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &page, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    tick.start(5);

    // Typing goes on while the folder loads; once it has, to the end of the text being typed or
    // erased, and through one whole cycle more.
    const int cycle = int(2 * typedText.size());
    const ThreadClock interfaceThread;
    // A key event names the keyboard it came from, a QObject made on first use: made here, not
    // on the typist's thread.
    QInputDevice::primaryKeyboard();
    Typist typist(filter, clock, interfaceThread);
    typist.start();
    QList<Keystroke> keystrokes;
    int lastKeystroke = std::numeric_limits<int>::max();
    for (int index = 0; index <= lastKeystroke; ++index) {
        if (!runUntil([&] { return watch.delivered() > index && watch.shown(); }, 60000)) {
            QTextStream(stderr) << "mods-page: keystroke " << index << " was never painted\n";
            return 1;
        }
        const qint64 seenAt = clock.nsecsElapsed();
        const ThreadTimes now = interfaceThread.now();
        typist.seen(index);
        const ThreadTimes atPost = typist.timesAtPost(index);
        Keystroke keystroke;
        keystroke.wall = double(seenAt - typist.postedAt(index)) / 1e6;
        keystroke.thread = {now.running - atPost.running, now.waiting - atPost.waiting};
        keystroke.whileLoading = loadedAt < 0 || loadedAt * 1000000 > typist.postedAt(index);
        keystrokes.append(keystroke);
        if (loadedAt >= 0 && lastKeystroke == std::numeric_limits<int>::max())
            lastKeystroke = (index / cycle + 2) * cycle - 1;
    }
    typist.stop();
    tick.stop();
    out << "mods-page " << model.rowCount() << " mods, typed from the first frame while the folder loads: first frame "
        << firstFrame << " ms, loaded at " << loadedAt << " ms, longest event-loop gap " << longestGap << " ms\n";
    printKeystrokes(out, keystrokes);
    page.closed();
    return 0;
}

} // namespace

int modsPageBench(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    QStringList args = app.arguments().mid(2);
    const bool quiet = args.removeAll(QStringLiteral("--quiet")) > 0;
    const int count = args.isEmpty() ? 2000 : args.first().toInt();
    QTextStream out(stdout);
    QTemporaryDir dir;
    QString error;
    if (count <= 0 || args.size() > 1 || !dir.isValid() || !writeJars(dir.path(), count, &error)) {
        QTextStream(stderr) << "usage: mods-page [N] [--quiet]; cannot write the jars: " << error << '\n';
        return 2;
    }
    // The program's own cache of pixmaps, as the application installs it.
    PixmapCache pixmapCache;
    PixmapCache::setInstance(&pixmapCache);
    int result = 0;
    {
        ModFolderModel model(QDir(dir.path()), nullptr, false, false);
        result = quiet ? quietBench(model, out) : loadingBench(model, out);
    }
    PixmapCache::setInstance(nullptr);
    return result;
}
