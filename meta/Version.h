#pragma once

#include "meta/BaseEntity.h"
#include "meta/BaseVersion.h"
#include "meta/Require.h"
#include "meta/versionfile/VersionFile.h"

#include <QString>

#include <memory>

namespace Meta {

class VersionList;

// One version of a metadata package: what its package's version list says of it and, once its
// own document is loaded, its version file. Mirror file: uid + "/" + version + ".json".
//
// No QObject: a list holds thousands of versions, and a QObject's private part and thread
// affinity cost more than the rest of a version. The one live list that shows a version as a
// row is told of its changes directly, and only while that list has a listener.
class Version : public BaseVersion, public BaseEntity {
public:
    using Ptr = std::shared_ptr<Version>;

    Version(const QString &uid, const QString &version);
    ~Version() override;

    QString versionId() const override { return m_version; }
    // The version file's name once one is attached, even an empty one; the uid before.
    QString displayName() const override;
    QString typeText() const override { return m_type; }

    QStringList mirrorPathParts() const override;
    DocumentParser documentParser() const override { return &Version::parseDocument; }
    DocumentReader documentReader() const override { return &Version::readDocument; }
    // Merges the common fields and takes the document's version file.
    void mergeParsed(const std::shared_ptr<BaseEntity> &parsed) override;

    const QString &uid() const { return m_uid; }
    const QString &version() const { return m_version; }
    const QString &type() const { return m_type; }
    // Whole seconds since the Unix epoch.
    qint64 rawTime() const { return m_time; }
    const RequireSet &requiredSet() const;
    const RequireSet &conflictSet() const;
    bool isRecommended() const { return m_recommended; }
    bool isVolatile() const { return m_volatile; }
    // Versions read from a version list carry the list's recommendation; versions made for an
    // id alone do not, and so never change the flag when merged.
    bool carriesRecommendation() const { return m_carriesRecommendation; }
    VersionFile::Ptr data() const { return m_data; }
    bool isLoaded() const { return bool(m_data); }

    void setType(const QString &type);
    void setTime(qint64 seconds);
    void setRequires(RequireSet requirements, RequireSet conflicts);
    // Sets that other versions may share, as most versions of a list ask the same; null for none.
    void setSharedRequires(std::shared_ptr<const RequireSet> requirements, std::shared_ptr<const RequireSet> conflicts);
    void setRecommended(bool recommended) { m_recommended = recommended; }
    void setVolatile(bool isVolatile) { m_volatile = isVolatile; }
    void setCarriesRecommendation(bool carries) { m_carriesRecommendation = carries; }
    void setData(const VersionFile::Ptr &data) { m_data = data; }

    // Takes over what a freshly parsed copy of this version says; identity, version file and
    // load state stay.
    void mergeFrom(const Ptr &other);

    // What changed, as told to the watching list.
    enum class Change : quint8 { Type, Time, Requires };

protected:
    Expected<void> checkMirrorNames() const override;

private:
    friend class VersionList;

    static Expected<std::shared_ptr<BaseEntity>> parseDocument(const QJsonObject &object, QThread *home);
    static std::shared_ptr<BaseEntity> readDocument(const QByteArray &bytes);
    void changed(Change change);

    // The flags and the row first: they fill the padding at the end of the base entity. A list
    // keeps thousands of versions, and every byte of one is memory a parse must touch.
    bool m_carriesRecommendation = false;
    bool m_recommended = false;
    bool m_volatile = false;
    int m_row = 0;
    QString m_uid;
    QString m_version;
    QString m_type;
    qint64 m_time = 0;
    // Null when empty, as almost every version's conflicts are. Never changed once made: versions
    // of a list that ask the same share one set.
    std::shared_ptr<const RequireSet> m_requires;
    std::shared_ptr<const RequireSet> m_conflicts;
    VersionFile::Ptr m_data;
    // The list this version is a row of, told of changes; set and cleared by that list, which
    // clears it before it is destroyed.
    VersionList *m_watcher = nullptr; // not owned
};

} // namespace Meta

Q_DECLARE_METATYPE(Meta::Version::Ptr)
