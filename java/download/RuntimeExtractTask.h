#pragma once

#include "core/archive/ArchiveTask.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

namespace Java {

// Installs a Java runtime from a downloaded archive, on the global thread pool: checks the
// archive against its checksum, extracts it into a staging folder beside the final folder and
// renames that into place. A top folder that every entry shares (a folder named after the
// runtime, say) is left out, so the runtime's "bin" lands directly in the final folder. Ends
// failed or aborted with nothing of the staging folder left and the final folder untouched.
class RuntimeExtractTask : public ZLRZip::ArchiveTask {
    Q_OBJECT

public:
    // expected is the raw digest the archive must have.
    RuntimeExtractTask(QString archivePath, QString finalFolder, QCryptographicHash::Algorithm algorithm,
                       QByteArray expected);

protected:
    void executeTask() override;

private:
    QString m_archivePath;
    QString m_finalFolder;
    QCryptographicHash::Algorithm m_algorithm;
    QByteArray m_expected;
};

} // namespace Java
