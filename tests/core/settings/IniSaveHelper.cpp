// A child process for the settings tests, killed by the test at a moment it chooses. Its
// nameless-lock also serves the tests of other locks of Qt's lock class (PATH.lock).
//   ini_save_helper save PATH   saves a settings file with a token and a name "new" to PATH
//   ini_save_helper lock PATH   takes the lock a save of PATH takes, says "locked", then waits
//   ini_save_helper nameless-lock PATH   makes that lock's file and holds it as Qt's lock class
//                               does before it writes its process id in, says "locked", then waits
// Ends with 0 after a save that worked, 1 after one that failed.

#include "core/settings/IniStore.h"
#include "platform/FileLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QThread>

#include <cstdio>

namespace {

[[noreturn]] void sayLockedAndWait()
{
    std::puts("locked");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(60);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    const QString path = args.at(2);
    if (args.at(1) == QLatin1String("lock")) {
        QLockFile lock(path + QStringLiteral(".lock"));
        if (!lock.lock())
            return 1;
        sayLockedAndWait();
    }
    if (args.at(1) == QLatin1String("nameless-lock")) {
        QFile lock(path + QStringLiteral(".lock"));
        if (!lock.open(QIODevice::ReadWrite | QIODevice::NewOnly) ||
            !FileLock::tryLockExclusive(lock.handle()))
            return 1;
        sayLockedAndWait();
    }
    IniStore store;
    store.insert(QStringLiteral("Token"), QStringLiteral("secret"));
    store.insert(QStringLiteral("name"), QStringLiteral("new"));
    return store.save(path) ? 0 : 1;
}
