// A child process for the world list tests: copies a world into a saves folder and is killed by
// the system once the copy has made the chosen number of files, as a user's program
// may be at any moment.
//   world_copy_kill_helper SOURCE SAVES STEP
// Ends with 0 when the copy succeeded and 1 when it failed; killed (SIGKILL) at STEP, never
// when STEP is 0.

#include "minecraft/world/World.h"

#include <QCoreApplication>
#include <QDirIterator>

#include <atomic>
#include <csignal>
#include <thread>

namespace {

qint64 filesBelow(const QString &folder)
{
    qint64 count = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const QString saves = args.at(2);
    const qint64 step = args.at(3).toLongLong();
    std::atomic_bool done = false;
    // Counted over the whole saves folder, whatever name the copy is made under.
    const qint64 before = filesBelow(saves);
    std::thread killer([&done, saves, step, before] {
        while (step > 0 && !done.load()) {
            if (filesBelow(saves) - before >= step)
                std::raise(SIGKILL);
        }
    });
    World world{QFileInfo(args.at(1))};
    const bool copied = bool(world.installInto(saves, QStringLiteral("Copy")));
    done.store(true);
    killer.join();
    return copied ? 0 : 1;
}
