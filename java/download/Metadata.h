#pragma once

#include "core/Expected.h"
#include "java/JavaVersionInfo.h"
#include "meta/BaseVersion.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

namespace Java {

// How a runtime is fetched: a manifest lists every file to download on its own, an archive
// holds the whole runtime.
enum class DownloadType { Manifest = 0, Archive = 1, Unknown = 2 };

// One downloadable Java runtime, as the "runtimes" of a "net.minecraft.java" version document
// describe it. Read once, then only read.
class Metadata : public BaseVersion {
    Q_DECLARE_TR_FUNCTIONS(Java::Metadata)

public:
    using Ptr = std::shared_ptr<Metadata>;

    // Every key is optional; a key of the wrong type reads as its default, except "checksum"
    // and "version", which must be objects when present.
    static Expected<Ptr> fromJson(const QJsonObject &object);
    // The runtimes of one version document. One faulty entry spoils the document, as a faulty
    // member spoils any other version file.
    static Expected<QList<Ptr>> fromJsonList(const QList<QJsonObject> &runtimes);

    // The absolute folder under javaDir that a runtime of that name is installed in. The name
    // comes from downloaded metadata, so it must be one plain folder name: not empty, "." or
    // "..", and without separators.
    static Expected<QString> runtimeFolder(const QString &javaDir, const QString &name);

    // The version text.
    QString versionId() const override;
    // The runtime's name.
    QString displayName() const override;
    // The vendor.
    QString typeText() const override;
    // Against another runtime the runtime order below; else the base order by name.
    bool lessThan(const BaseVersion &other) const override;
    bool greaterThan(const BaseVersion &other) const override;

    // By version, then release time, then name (natural order, ignoring case).
    bool operator<(const Metadata &other) const;
    // Equal versions, release times and names (ignoring case).
    bool operator==(const Metadata &other) const;
    bool operator>(const Metadata &other) const;

    QString name;
    QString vendor;
    QString url;
    QDateTime releaseTime;
    QString checksumType;
    QString checksumHash;
    DownloadType downloadType = DownloadType::Unknown;
    QString packageType;
    JavaVersionInfo version;
    QString runtimeOS = QStringLiteral("unknown");
};

} // namespace Java
