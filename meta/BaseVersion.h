#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <memory>

// One entry of a list of versions to choose from: a metadata version, a Java installation, a
// downloadable Java runtime.
class BaseVersion {
public:
    using Ptr = std::shared_ptr<BaseVersion>;

    virtual ~BaseVersion();

    virtual QString versionId() const = 0;
    virtual QString displayName() const = 0;
    virtual QString typeText() const = 0;
    // By display name, comparing the text code unit by code unit.
    virtual bool lessThan(const BaseVersion &other) const;
    virtual bool greaterThan(const BaseVersion &other) const;
};

Q_DECLARE_METATYPE(BaseVersion::Ptr)
Q_DECLARE_METATYPE(QList<BaseVersion::Ptr>)
