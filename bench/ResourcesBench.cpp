/*
 * Times a resource folder from the start of loading to the last cell read through the sorting
 * proxy, as one figure. generateResources first fills a folder with dummy jars and a record for
 * each; resourcesBench then loads it in a separate run. Loading reports its end by a signal, so a
 * local event loop waits for it before the proxy is put on top.
 */
#include "minecraft/resources/ResourceFolderModel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTextStream>

// Loads a mod folder with a metadata record per file into its folder model, then sorts and
// filters it through the proxy every resource page puts in front of it, reading every row once
// as a view showing it would.

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // A short write counts as a failure too, not only a file that cannot be opened.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

int generateResources(const QStringList &args)
{
    QTextStream err(stderr);
    bool isNumber = false;
    const int count = args.value(0).toInt(&isNumber);
    if (!isNumber || count <= 0 || args.size() < 2) {
        err << "usage: resources --generate N DIR\n";
        return 2;
    }
    const QString root = args.at(1);
    // Creates the folder and its record folder in one call; writeFile does not create folders, so
    // this has to come first.
    if (!QDir().mkpath(root + QStringLiteral("/.index"))) {
        err << "Cannot create " << root << '\n';
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        const QString file = QStringLiteral("mod-%1.jar").arg(i, 5, 10, QLatin1Char('0'));
        // %1 and %3 are used twice each: for 57 the name is "The Mod 57" with project 57, and
        // version 1.7.0 goes with file 7, from 57 % 50. The file name put in for %2 holds no
        // percent sign, so the later arg() leaves it alone.
        const QByteArray record = QStringLiteral("name = \"The Mod %1\"\nfilename = \"%2\"\nside = \"both\"\n"
                                                 "x-tarvolauncher-mc-versions = [\"1.20.1\"]\n"
                                                 "x-tarvolauncher-version-number = \"1.%3.0\"\n"
                                                 "[download]\nmode = \"metadata:curseforge\"\n"
                                                 "hash-format = \"sha1\"\nhash = \"0123456789abcdef\"\n"
                                                 "[update.curseforge]\nproject-id = %1\nfile-id = %3\n")
                                      .arg(i)
                                      .arg(file)
                                      .arg(i % 50)
                                      .toUtf8();
        // Sizes run from 1024 to 5119 bytes, so neighbouring files differ in size. The content is
        // only filler, not a real archive.
        if (!writeFile(QStringLiteral("%1/%2").arg(root, file), QByteArray(1024 + i % 4096, 'x'))
            || !writeFile(QStringLiteral("%1/.index/mod-%2.pw.toml").arg(root).arg(i), record)) {
            err << "Cannot write resource " << i << " in " << root << '\n';
            return 1;
        }
    }
    QTextStream(stdout) << count << " resources with records written to " << root << '\n';
    return 0;
}

} // namespace

int resourcesBench(const QStringList &args)
{
    if (args.value(0) == QLatin1String("--generate"))
        return generateResources(args.mid(1));
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "usage: resources DIR | --generate N DIR\n";
        return 2;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    QElapsedTimer timer;
    timer.start();
    ResourceFolderModel model(QDir(args.first()), nullptr, true, false);
    QEventLoop loop;
    // Connected before update() so that the signal cannot be missed. It has to arrive while exec()
    // runs, since quit() on a loop that has not started does nothing.
    QObject::connect(&model, &ResourceFolderModel::updateFinished, &loop, &QEventLoop::quit);
    model.update();
    loop.exec();

    ResourceFolderModel::ProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setDynamicSortFilter(true);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
    // -1 makes the filter look at every column, not just the name.
    proxy.setFilterKeyColumn(-1);
    proxy.sort(ResourceFolderModel::NameColumn);
    // The option has to be in the expression itself: setting an expression replaces the case
    // sensitivity set on the proxy above.
    proxy.setFilterRegularExpression(QRegularExpression(QStringLiteral("mod"), QRegularExpression::CaseInsensitiveOption));
    qint64 shown = 0;
    // Asks for the display text of three columns in each row that passed the filter. Adding up the
    // lengths puts the texts to use and gives a figure to compare between runs.
    for (int row = 0; row < proxy.rowCount(); ++row)
        for (const int column : {ResourceFolderModel::NameColumn, ResourceFolderModel::VersionColumn,
                                 ResourceFolderModel::ProviderColumn})
            shown += proxy.index(row, column).data().toString().size();
    const qint64 elapsed = timer.elapsed();
    out << model.rowCount() << " resources loaded, " << proxy.rowCount() << " shown sorted in " << elapsed << " ms ("
        << shown << " characters shown)\n";
    // A folder from which nothing was loaded counts as a failure, so a wrong path does not pass
    // for a fast run.
    return model.rowCount() > 0 ? 0 : 1;
}
