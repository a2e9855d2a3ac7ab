#pragma once

#include <QFileInfo>
#include <QString>

#include <memory>

enum class ResourceFileKind : quint8 {
    UNKNOWN = 0,
    ZIPFILE = 1,
    SINGLEFILE = 2,
    FOLDER = 3,
    LITEMOD = 4,
};

// One entry of an instance's resource folder (a mod archive, a single file, a pack folder),
// described from its file name alone.
class Resource {
public:
    using Ptr = std::shared_ptr<Resource>;

    explicit Resource(const QFileInfo &fileInfo);
    virtual ~Resource() = default;

    const QFileInfo &fileinfo() const { return m_fileInfo; }
    ResourceFileKind type() const { return m_kind; }
    bool enabled() const { return m_enabled; }

private:
    QFileInfo m_fileInfo;
    ResourceFileKind m_kind = ResourceFileKind::UNKNOWN;
    bool m_enabled = true;
};
