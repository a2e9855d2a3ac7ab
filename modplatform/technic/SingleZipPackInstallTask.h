#pragma once

#include "modplatform/technic/TechnicInstallTask.h"

#include <QString>
#include <QUrl>

namespace Technic {

// Installs a Technic pack that the platform offers as one archive: downloads it through the
// download cache, unpacks it into the game folder and hands the result to the pack processor.
class SingleZipPackInstallTask : public TechnicInstallTask {
    Q_OBJECT

public:
    // gameVersion: the version the platform names for the pack; may be empty.
    SingleZipPackInstallTask(const QUrl &sourceUrl, const QString &gameVersion);

protected:
    void executeTask() override;

private slots:
    void downloadSucceeded();

private:
    QUrl m_sourceUrl;
    QString m_archivePath;
};

} // namespace Technic
