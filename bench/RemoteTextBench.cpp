#include "bench/BenchServices.h"
#include "bench/ProcStatus.h"
#include "core/settings/INISettingsObject.h"
#include "net/cache/HttpMetaCache.h"
#include "tests/common/HostileTexts.h"
#include "tests/common/StallMeter.h"
#include "ui/widgets/projects/ProjectDescriptionPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTextStream>

// Descriptions shaped to make a rich-text renderer slow (wide and long tables, nested tables,
// many images, emphasis and link floods), each made at the given sizes, shown one after the other
// in a description page offscreen, which is then widened by 120 pixels. For each: how long until
// the text was shown, the longest time the interface thread went without turning to a 10 ms
// timer while it was shown and while it was widened, and how far the resident memory rose above
// what it was before. Images point at a closed loopback port.

namespace {

class RemoteTextServices : public BenchServices {
public:
    explicit RemoteTextServices(const QString &folder)
        : m_settings(folder + QStringLiteral("/global.cfg")), m_cache(folder + QStringLiteral("/metacache"))
    {
        m_settings.registerSettingKey(QStringLiteral("NumberOfConcurrentDownloads"), 6);
        m_cache.registerBase(QStringLiteral("PackImages"), folder + QStringLiteral("/pack-images"));
    }
    SettingsObject *globalSettings() override { return &m_settings; }
    QNetworkAccessManager *network() override { return &m_network; }
    HttpMetaCache *metacache() override { return &m_cache; }

private:
    INISettingsObject m_settings;
    QNetworkAccessManager m_network;
    HttpMetaCache m_cache;
};

// Runs the event loop until the meter's timer has ticked `ticks` times more: the layout goes on
// in steps between them.
void settle(StallMeter &meter, int ticks)
{
    const qint64 until = meter.ticks() + ticks;
    while (meter.ticks() < until)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The peak of the resident memory starts again from what is resident now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace

int remoteTextBench(int argc, char **argv)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QList<qsizetype> sizes;
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const qsizetype size = QByteArray(argv[i]).toLongLong(&ok);
        if (!ok || size <= 0) {
            err << "usage: veltrane_bench remote-text [SIZE...]\n";
            return 2;
        }
        sizes.append(size);
    }
    if (sizes.isEmpty())
        sizes = {6 * 1024, 256 * 1024, 8 * 1024 * 1024};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int appArgc = 1;
    QApplication app(appArgc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        err << "Cannot create a scratch folder: " << scratch.errorString() << '\n';
        return 1;
    }
    RemoteTextServices services(scratch.path());
    AppServices::install(&services);

    qint64 worst = 0;
    for (const qsizetype size : std::as_const(sizes)) {
        for (const HostileTexts::Text &text : HostileTexts::all(size, QStringLiteral("http://127.0.0.1:1"))) {
            ProjectDescriptionPage page;
            page.setCacheBase(QStringLiteral("PackImages"));
            page.resize(800, 600);
            page.show();
            QCoreApplication::processEvents();
            bool shown = false;
            QObject::connect(&page, &ProjectDescriptionPage::descriptionShown, &page, [&shown] { shown = true; });
            const qint64 inputKiB = text.text.size() * 2 / 1024;
            resetPeak();
            const qint64 baseKiB = ProcStatus::kiB("VmRSS");
            QElapsedTimer timer;
            timer.start();
            StallMeter showing;
            page.setDescription({.text = text.text,
                                 .format = text.format,
                                 .pageUrl = QStringLiteral("https://example.org/pack")});
            while (!shown && timer.elapsed() < 120000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (!shown) {
                err << text.name << ": not shown within two minutes\n";
                AppServices::install(nullptr);
                return 1;
            }
            const qint64 shownMs = timer.elapsed();
            page.viewport()->grab();
            settle(showing, 30);
            const qint64 showStall = showing.longestMs();
            StallMeter resizing;
            page.resize(920, 600);
            page.viewport()->grab();
            settle(resizing, 30);
            const qint64 resizeStall = resizing.longestMs();
            const qint64 peakKiB = ProcStatus::kiB("VmHWM") - baseKiB;
            worst = std::max({worst, showStall, resizeStall});
            out << qSetFieldWidth(28) << Qt::left << text.name << qSetFieldWidth(0) << " input " << inputKiB
                << " KiB: shown after " << shownMs << " ms, longest stall showing " << showStall << " ms, resizing "
                << resizeStall << " ms, memory +" << peakKiB << " KiB at peak\n";
        }
    }
    out << "remote-text: longest stall of the interface thread " << worst << " ms\n";
    AppServices::install(nullptr);
    return 0;
}
