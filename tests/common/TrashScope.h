#pragma once

#include "tests/common/TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QtGlobal>

// Points the desktop trash into the test's folder for the scope's life: HOME and XDG_DATA_HOME
// lie there. With Trash::Missing XDG_DATA_HOME names a file, so that no trash can be made.
class TrashScope {
public:
    enum class Trash { Present, Missing };

    TrashScope(const QString &folder, Trash trash)
        : m_home(qgetenv("HOME")), m_dataHome(qgetenv("XDG_DATA_HOME")), m_hadDataHome(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
          m_dataFolder(folder + QStringLiteral("/data"))
    {
        qputenv("HOME", folder.toUtf8());
        // The trash is made inside the data folder, never the data folder itself.
        if (trash == Trash::Missing)
            TestFiles::write(m_dataFolder, "a file where the data folder should be");
        else
            QDir().mkpath(m_dataFolder);
        qputenv("XDG_DATA_HOME", m_dataFolder.toUtf8());
    }
    ~TrashScope()
    {
        qputenv("HOME", m_home);
        if (m_hadDataHome)
            qputenv("XDG_DATA_HOME", m_dataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    TrashScope(const TrashScope &) = delete;
    TrashScope &operator=(const TrashScope &) = delete;

    QString filesFolder() const { return m_dataFolder + QStringLiteral("/Trash/files"); }

private:
    QByteArray m_home;
    QByteArray m_dataHome;
    bool m_hadDataHome;
    QString m_dataFolder;
};
