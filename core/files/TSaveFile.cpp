#include "core/files/TSaveFile.h"

#include "core/AppServices.h"
#include "core/files/SavePathRegistry.h"

#include <QFileInfo>

TSaveFile::TSaveFile(const QString &path)
    : QSaveFile(path), m_savePathPrefix(QFileInfo(path).absoluteFilePath() + QLatin1Char('.'))
{
    if (auto *services = AppServices::instance()) {
        services->savePaths().holdSavePath(m_savePathPrefix);
        m_registered = true;
    }
}

TSaveFile::~TSaveFile()
{
    // Only a prefix this file entered is released; a save file made while no application ran
    // must not lower another writer's count.
    if (m_registered) {
        if (auto *services = AppServices::instance())
            services->savePaths().releaseSavePath(m_savePathPrefix);
    }
}

bool TSaveFile::commit()
{
    if (isOpen() && !flush()) {
        const QString reason = errorString();
        cancelWriting();
        QSaveFile::commit(); // ends the cancelled write and drops the temporary file
        setErrorString(reason);
        return false;
    }
    return QSaveFile::commit();
}
