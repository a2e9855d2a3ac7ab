#include "bench/ModJarSamples.h"
#include "core/archive/ArchiveWriter.h"
#include "minecraft/mod/ModFolderModel.h"
#include "ui/pages/instance/resources/ModFolderPage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

// The mods page shown offscreen over N mod jars already read: the time from building the page
// to its first painted frame, and the time of each filter keystroke until the list is painted
// again.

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
    ModFolderModel model(QDir(dir.path()), nullptr, false, false);
    ModJarSamples::loadAll(model);

    QElapsedTimer timer;
    timer.start();
    ModFolderPage page(nullptr, &model);
    page.resize(1280, 800);
    page.opened();
    page.show();
    page.grab();
    const qint64 firstFrame = timer.elapsed();

    // What a user types to find one mod: each keystroke narrows the list, the last ones to one.
    const QString typed = QStringLiteral("mod 1234");
    auto *filter = page.findChild<QLineEdit *>(QStringLiteral("filterEdit"));
    QList<double> keystrokes;
    for (const QChar character : typed) {
        QElapsedTimer key;
        key.start();
        filter->insert(QString(character));
        QCoreApplication::processEvents();
        page.grab();
        keystrokes.append(double(key.nsecsElapsed()) / 1e6);
    }
    std::sort(keystrokes.begin(), keystrokes.end());
    out << "mods-page " << model.rowCount() << " mods: first frame " << firstFrame << " ms, keystroke median "
        << keystrokes.at(keystrokes.size() / 2) << " ms, slowest " << keystrokes.last() << " ms over "
        << keystrokes.size() << " keystrokes\n";
    page.closed();
    return 0;
}
