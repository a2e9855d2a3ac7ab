// A child process for the settings tests, killed by the test at a moment it chooses.
//   ini_save_helper save PATH   saves a settings file with a token and a name "new" to PATH
//   ini_save_helper lock PATH   takes the lock a save of PATH takes, says "locked", then waits
// Ends with 0 after a save that worked, 1 after one that failed.

#include "core/settings/IniStore.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QThread>

#include <cstdio>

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
        std::puts("locked");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(60);
    }
    IniStore store;
    store.insert(QStringLiteral("Token"), QStringLiteral("secret"));
    store.insert(QStringLiteral("name"), QStringLiteral("new"));
    return store.save(path) ? 0 : 1;
}
