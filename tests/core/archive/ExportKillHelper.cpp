// A child process for the export tests: exports every file of a folder into an archive and is
// killed by the system once the export reported the chosen number of files, as a user's program
// may be at any moment.
//   export_kill_helper OUTPUT FOLDER STEP
// Ends with 0 when the export succeeded and 1 when it failed; killed (SIGKILL) at STEP.

#include "core/archive/ExportToZipTask.h"

#include <QCoreApplication>
#include <QDirIterator>

#include <csignal>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const QDir folder(args.at(2));
    QFileInfoList files;
    QDirIterator it(folder.absolutePath(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.nextFileInfo());
    const qint64 step = args.at(3).toLongLong();
    auto task = makeShared<ZLRZip::ExportToZipTask>(args.at(1), folder, files);
    QObject::connect(task.get(), &Task::progress, &app, [step](qint64 current) {
        if (current >= step)
            std::raise(SIGKILL);
    });
    int result = 1;
    QObject::connect(task.get(), &Task::finished, &app, [&app, &result, &task] {
        result = task->wasSuccessful() ? 0 : 1;
        app.quit();
    });
    task->start();
    app.exec();
    return result;
}
