#include "core/archive/ArchiveOperations.h"
#include "core/archive/ExportToZipTask.h"

#include <QDir>
#include <QEventLoop>
#include <QTextStream>

// extract ARCHIVE DIR: extracts the whole archive the way the launcher does.
int extractBench(const QStringList &args)
{
    QTextStream out(stdout);
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: extract ARCHIVE DIR\n";
        return 2;
    }
    const auto written = ZLRZip::extractWholeArchive(args.at(0), args.at(1));
    if (!written) {
        QTextStream(stderr) << written.error() << '\n';
        return 1;
    }
    out << "extracted " << written->size() << " entries\n";
    return 0;
}

// zip DIR OUT: exports every file of a folder to a zip through the export task.
int zipBench(const QStringList &args)
{
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: zip DIR OUT\n";
        return 2;
    }
    const QString folder = QDir(args.at(0)).absolutePath();
    QFileInfoList files;
    if (!ZLRZip::collectFileList(folder, QString(), &files)) {
        QTextStream(stderr) << "cannot list " << folder << '\n';
        return 1;
    }
    auto task = makeShared<ZLRZip::ExportToZipTask>(args.at(1), QDir(folder), files);
    QEventLoop loop;
    QObject::connect(task.get(), &Task::finished, &loop, &QEventLoop::quit);
    task->start();
    loop.exec();
    if (!task->wasSuccessful()) {
        QTextStream(stderr) << task->failReason() << '\n';
        return 1;
    }
    QTextStream(stdout) << "zipped " << files.size() << " files\n";
    return 0;
}
