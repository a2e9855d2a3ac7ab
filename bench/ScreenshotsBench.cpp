/*
 * Writes numbered PNG files into a temporary folder, opens the page on it and turns the event loop
 * by hand until the rows, the first frame and the thumbnails are there. One timer, started after
 * the files are written, gives both times, so the thumbnail figure includes the first frame. Row
 * 0's icon, read right after that frame, is the placeholder that visibleThumbnailsReady compares
 * the visible rows with.
 */
#include "bench/ProcStatus.h"
#include "ui/pages/instance/ScreenshotsPage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

// The screenshots page over N full-HD PNG files, shown offscreen: the time to the first painted
// frame, the time until every visible item has its thumbnail, and the resident memory then.

namespace {

// Whether every item the view shows has left the placeholder.
bool visibleThumbnailsReady(QListView *view, const QIcon &placeholder)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return false;
    const QModelIndex root = view->rootIndex();
    const QRect visible = view->viewport()->rect();
    int seen = 0;
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex index = model->index(row, 0, root);
        if (!view->visualRect(index).intersects(visible))
            continue;
        ++seen;
        // QIcon has no equality operator; equal cache keys mean the row still hands out the
        // placeholder's own icon data.
        if (index.data(Qt::DecorationRole).value<QIcon>().cacheKey() == placeholder.cacheKey())
            return false;
    }
    // A view that shows no item yet must not pass as finished.
    return seen > 0;
}

} // namespace

int screenshotsBench(int argc, char **argv)
{
    // Qt reads the platform name when the application object is built, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 200;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (int i = 0; i < count; ++i) {
        image.fill(QColor::fromHsv(i % 360, 200, 200));
        // The painter is a temporary that ends with this statement, so the image is free again for
        // save and the next fill.
        QPainter(&image).drawText(100, 100, QString::number(i));
        image.save(QDir(folder).filePath(QStringLiteral("shot_%1.png").arg(i, 5, 10, QLatin1Char('0'))));
    }

    QElapsedTimer timer;
    timer.start();
    ScreenshotsPage page(folder);
    page.resize(1280, 800);
    page.opened();
    page.show();
    QListView *view = page.listView();
    while (!view->model() || view->model()->rowCount(view->rootIndex()) < count)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // grab renders the page before it returns, so the time read next covers a whole frame.
    page.grab();
    const qint64 firstFrame = timer.elapsed();
    const QIcon placeholder = view->model()->index(0, 0, view->rootIndex()).data(Qt::DecorationRole).value<QIcon>();
    while (!visibleThumbnailsReady(view, placeholder) && timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        view->viewport()->repaint();
    }
    const qint64 thumbnails = timer.elapsed();
    QTextStream(stdout) << "screenshots " << count << ": listed and first frame " << firstFrame
                        << " ms, visible thumbnails " << thumbnails << " ms, resident " << ProcStatus::kiB("VmRSS")
                        << " KiB, peak " << ProcStatus::kiB("VmHWM") << " KiB\n";
    return 0;
}
