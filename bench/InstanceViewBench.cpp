#include "ui/instanceview/InstanceProxyModel.h"
#include "ui/instanceview/InstanceView.h"
#include "ui/instanceview/ListViewDelegate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTextStream>

// The instance grid over N instances: builds the sort proxy over them and the view with the cell
// delegate and paints one full frame offscreen, then renames one instance, which moves it in the
// proxy and relays the grid out, and paints again.
// One instance in five is ungrouped, the others spread over 32 groups.

namespace {

QStandardItemModel *makeInstances(int count, QObject *parent)
{
    auto *model = new QStandardItemModel(parent);
    for (int i = 0; i < count; ++i) {
        auto *item = new QStandardItem(QStringLiteral("Instance %1").arg(i));
        item->setData(i % 5 == 0 ? QString() : QStringLiteral("Group %1").arg(i % 40), InstanceView::GroupNameRole);
        model->appendRow(item);
    }
    return model;
}

// Paints the whole view into the frame, as the screen would get it.
void paintFrame(InstanceView &view, QImage &frame)
{
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    view.render(&painter);
}

} // namespace

int instanceViewBench(int argc, char **argv)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    bool isNumber = argc == 2;
    const int count = argc > 2 ? QByteArray(argv[2]).toInt(&isNumber) : 2000;
    if (!isNumber || count <= 0 || argc > 3) {
        err << "usage: veltrane_bench instance-view [N]\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int appArgc = 1;
    QApplication app(appArgc, argv);

    // What any first window pays (fonts, style) and the frame's memory are not the view's cost.
    const QSize size(1280, 800);
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    {
        InstanceView warmUp;
        warmUp.resize(size);
        paintFrame(warmUp, frame);
    }

    QElapsedTimer timer;
    timer.start();
    QStandardItemModel *model = makeInstances(count, &app);
    InstanceProxyModel proxy(nullptr);
    proxy.setSourceModel(model);
    proxy.sort(0);
    ListViewDelegate delegate;
    InstanceView view;
    view.setItemDelegate(&delegate);
    view.setModel(&proxy);
    view.resize(size);
    paintFrame(view, frame);
    const qint64 firstFrameMs = timer.elapsed();

    timer.restart();
    model->item(count / 2)->setText(QStringLiteral("Renamed instance"));
    paintFrame(view, frame);
    const qint64 relayoutMs = timer.elapsed();

    if (view.columnsPerRow() <= 0 || view.groups().empty()) {
        err << "The view laid nothing out\n";
        return 1;
    }
    out << "instance-view: " << count << " instances in " << view.groups().size() << " groups, first frame "
        << firstFrameMs << " ms, relayout after a rename " << relayoutMs << " ms\n";
    return 0;
}
