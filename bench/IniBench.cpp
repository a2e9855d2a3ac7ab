/*
 * Times a load followed by a save of one settings file, 1000 times over. iniBench() works in a
 * temporary folder, on a copy of the given file or, without an argument, on one that generate()
 * fills with 500 keys of mixed types. Each round uses a fresh IniStore, so nothing read in one
 * round is left over in the next, and the first failing round ends the run.
 */
#include "core/settings/IniStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

// Loads and saves one settings file many times, as every stored change of a setting does.
// The file given is copied first, so the user's own file is never rewritten.

namespace {

constexpr int keyCount = 500;
constexpr int rounds = 1000;

bool generate(const QString &path)
{
    IniStore store;
    for (int i = 0; i < keyCount; ++i) {
        const QString key =
            i % 5 == 0 ? QStringLiteral("UI/Page%1_Page/Columns").arg(i) : QStringLiteral("Setting%1").arg(i);
        // The four value kinds take turns, 125 keys each, whatever the form of the key. For i = 10
        // the key is UI/Page10_Page/Columns and the value is false, since 10 % 4 is 2 and 10 % 3
        // is not 0.
        switch (i % 4) {
        case 0:
            store.insert(key, QStringLiteral("text value number %1, with a comma").arg(i));
            break;
        case 1:
            store.insert(key, i * 37);
            break;
        case 2:
            store.insert(key, i % 3 == 0);
            break;
        default:
            store.insert(key, QStringList{QStringLiteral("a%1").arg(i), QStringLiteral("b")});
            break;
        }
    }
    return store.save(path);
}

} // namespace

int iniBench(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        err << "Cannot create a temporary folder: " << dir.errorString() << '\n';
        return 1;
    }
    const QString path = dir.filePath(QStringLiteral("bench.cfg"));
    const bool ready = args.isEmpty() ? generate(path) : QFile::copy(args.first(), path);
    if (!ready) {
        err << "Cannot prepare the settings file " << (args.isEmpty() ? path : args.first()) << '\n';
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    qsizetype keys = 0;
    for (int i = 0; i < rounds; ++i) {
        IniStore store;
        if (!store.load(path) || !store.save(path)) {
            err << "Round " << i << " failed\n";
            return 1;
        }
        keys = store.keys().size();
    }
    out << keys << " keys loaded and saved " << rounds << " times in " << timer.elapsed() << " ms\n";
    return 0;
}
