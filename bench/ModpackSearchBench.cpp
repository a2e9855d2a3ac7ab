/*
 * Fills a loopback fake with N pack hits, runs one search through the real list model and times
 * how its view paints into an image. The view is not shown: each frame is rendered on request, so
 * a timing covers exactly one paint. The services object is shared by model and fake, and has to
 * be installed and given its cache and platforms before the search starts. The first frame is
 * timed inside the model's insert signal; the scroll steps are collected afterwards and sorted for
 * the median and the worst.
 */
#include "bench/BenchServices.h"
#include "net/cache/HttpMetaCache.h"
#include "tests/modplatform/fakes/FakeModrinth.h"
#include "ui/pages/modplatform/modrinth/ModpackListModel.h"
#include "ui/widgets/projects/ProjectItemDelegate.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

// The Modrinth pack list of the new-instance dialog over N search results, each with a 64×64
// logo, served by the loopback Modrinth fake of the tests: the time from the search reply to the
// first frame painted offscreen, and then per scroll step of one row, with logos arriving.

namespace {

// The members are public because the bench fills them in after construction. platformServices()
// returns a copy, so a caller sees only what was set before its call.
class SearchBenchServices : public BenchServices {
public:
    QNetworkAccessManager *network() override { return &manager; }
    HttpMetaCache *metacache() override { return cache; }
    PlatformServices platformServices() const override { return platforms; }
    QString userAgent() const override { return QStringLiteral("VeltraneClient/bench"); }

    QNetworkAccessManager manager;
    // Not owned: it points to the cache on the bench's stack, and is null until set there.
    HttpMetaCache *cache = nullptr;
    PlatformServices platforms = BuildInfo::current().platformServices();
};

// Neighbouring rows get clearly different hues: seeds 0, 1 and 10 give 0, 37 and 370 % 360 = 10. A
// hue comes back only after 360 seeds.
QByteArray logoPng(int seed)
{
    QImage logo(64, 64, QImage::Format_ARGB32);
    logo.fill(QColor::fromHsv(seed * 37 % 360, 200, 220));
    QByteArray png;
    QBuffer buffer(&png);
    logo.save(&buffer, "PNG");
    return png;
}

void paintFrame(QListView &view, QImage &frame)
{
    // The same image serves every frame, so the pixels of the last one are wiped first.
    frame.fill(Qt::white);
    QPainter painter(&frame);
    view.render(&painter);
}

} // namespace

int modpackSearchBench(int argc, char **argv)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Without N the default of 100 stands and this is already true; with N, toInt() decides.
    // "modpack-search 50" makes argc 3 and count 50.
    bool isNumber = argc == 2;
    const int count = argc > 2 ? QByteArray(argv[2]).toInt(&isNumber) : 100;
    if (!isNumber || count <= 0 || argc > 3) {
        err << "usage: veltrane_bench modpack-search [N]\n";
        return 2;
    }
    // Has to come before QApplication, which picks its platform plugin when constructed. A
    // platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt gets to see the program name only, not N. QApplication keeps a reference to this
    // variable, so it must outlive app.
    int appArgc = 1;
    QApplication app(appArgc, argv);

    QTemporaryDir dir;
    HttpMetaCache cache(dir.filePath(QStringLiteral("metacache")));
    cache.registerBase(QStringLiteral("ModrinthModpacks"), dir.filePath(QStringLiteral("ModrinthModpacks")));
    SearchBenchServices services;
    services.cache = &cache;
    AppServices::install(&services);

    FakeModrinth modrinth;
    if (!modrinth.isListening()) {
        err << "The loopback server did not start\n";
        return 1;
    }
    modrinth.install(services.platforms);
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("pack%1").arg(i);
        QJsonObject hit = FakeModrinth::project(id, id, QStringLiteral("Pack number %1").arg(i), QStringLiteral("modpack"));
        hit.insert(QStringLiteral("description"),
                   QStringLiteral("A pack with quests, machines and magic, number %1 of the list, long enough to wrap").arg(i));
        hit.insert(QStringLiteral("icon_url"), modrinth.addFile(QStringLiteral("/icons/%1.png").arg(id), logoPng(i)));
        // Search hits name their project "project_id" where a project document says "id"; take()
        // removes the old key while its value moves.
        hit.insert(QStringLiteral("project_id"), hit.take(QStringLiteral("id")));
        modrinth.searchHits.append(hit);
    }

    const QSize size(800, 600);
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    Modrinth::ModpackListModel model(nullptr, nullptr);
    ProjectItemDelegate delegate;
    QListView view;
    view.setItemDelegate(&delegate);
    view.setIconSize(QSize(48, 48));
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setModel(&model);
    view.resize(size);
    paintFrame(view, frame); // fonts and style are no cost of the list

    QElapsedTimer timer;
    qint64 firstFrameMs = -1;
    // Connected after setModel(), so the view has handled the new rows before this paints them.
    // The clock starts at the insertion, which leaves the search request out.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &view, [&] {
        timer.start();
        paintFrame(view, frame);
        firstFrameMs = timer.elapsed();
    });
    model.searchWithTerm(QString(), 0, std::make_shared<ModFilterWidget::Filter>(), false);
    QElapsedTimer deadline;
    deadline.start();
    // -1 means no frame yet. The deadline turns a search that never answers into an error after 30
    // seconds.
    while (firstFrameMs < 0 && deadline.elapsed() < 30000)
        app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (firstFrameMs < 0 || model.rowCount() != count) {
        err << "The search did not deliver " << count << " results\n";
        return 1;
    }

    QList<qint64> stepsUs;
    QScrollBar *bar = view.verticalScrollBar();
    const int step = 58;
    while (bar->value() < bar->maximum()) {
        // Handled before the clock starts, so a step times only the scroll and the paint.
        app.processEvents(); // logos that arrived meanwhile
        timer.start();
        // The bar counts pixels in this scroll mode and clamps at its maximum, so the last step
        // may be shorter and the loop ends.
        bar->setValue(bar->value() + step);
        paintFrame(view, frame);
        stepsUs.append(timer.nsecsElapsed() / 1000);
    }
    std::sort(stepsUs.begin(), stepsUs.end());
    // With an even count this is the upper of the two middle steps: of 90, index 45. A list that
    // fits the view has no steps and reports 0.
    const qint64 median = stepsUs.isEmpty() ? 0 : stepsUs.at(stepsUs.size() / 2);
    const qint64 worst = stepsUs.isEmpty() ? 0 : stepsUs.last();
    out << "modpack-search: " << count << " results, reply to first frame " << firstFrameMs << " ms; "
        << stepsUs.size() << " scroll steps, median " << median / 1000.0 << " ms, worst " << worst / 1000.0
        << " ms\n";
    // The services are about to leave the stack, so the global pointer is cleared first.
    AppServices::install(nullptr);
    return 0;
}
