/*
 * Records whether a shader pack passed its layout check: it starts out Invalid, and markValid is
 * called once a "shaders" folder was found.
 */
#pragma once

#include "minecraft/resources/Resource.h"

#include <QMutex>
#include <QMutexLocker>

enum class ShaderPackFormat : qint32 { Valid = 0, Invalid = 1 };

// A shader pack: a folder or archive with a "shaders" folder.
class ShaderPack : public Resource {
public:
    using Ptr = std::shared_ptr<ShaderPack>;

    explicit ShaderPack(const QFileInfo &file) : Resource(file) {}

    bool valid() const override { return format != ShaderPackFormat::Invalid; }
    void markValid()
    {
        QMutexLocker locker(&dataLock);
        format = ShaderPackFormat::Valid;
    }

    // Mutable, so that const code can lock it too.
    mutable QMutex dataLock;
    ShaderPackFormat format = ShaderPackFormat::Invalid;
};
