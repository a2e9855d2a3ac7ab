#pragma once

#include "modplatform/technic/SolderPackManifest.h"
#include "modplatform/technic/TechnicInstallTask.h"
#include "net/ReplyReading.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

namespace Technic {

// Installs one build of a pack served by a Solder server: asks the server for the build's
// archives, downloads them into a temporary folder and unpacks them one after another, in the
// order listed, into the game folder, then hands the result to the pack processor.
class SolderPackInstallTask : public TechnicInstallTask {
    Q_OBJECT

public:
    // gameVersion: the version the platform names for the pack; the build's own wins when set.
    SolderPackInstallTask(QNetworkAccessManager *network, const QUrl &solderUrl, const QString &pack,
                          const QString &version, const QString &gameVersion);

protected:
    void executeTask() override;

private slots:
    void fileListSucceeded();
    void downloadSucceeded();

private:
    QPointer<QNetworkAccessManager> m_network; // not owned
    QUrl m_sourceUrl;
    QString m_packSlug;
    QString m_buildVersion;
    std::shared_ptr<Net::ReplyReading<SolderPackBuild>> m_fileList;
    QTemporaryDir m_outputFolder;
    int m_archiveCount = 0;
};

} // namespace Technic
