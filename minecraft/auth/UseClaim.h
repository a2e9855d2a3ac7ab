#pragma once

#include "core/QObjectPtr.h"
#include "minecraft/auth/Usable.h"

#include <memory>
#include <utility>

// Holds one use of an object while it lives, and keeps the object alive that long.
class UseClaim {
public:
    explicit UseClaim(std::shared_ptr<Usable> usable) : m_usable(std::move(usable))
    {
        if (m_usable)
            m_usable->acquireUse();
    }
    template <typename T>
    explicit UseClaim(const shared_qobject_ptr<T> &usable)
        : UseClaim(std::shared_ptr<Usable>(usable.sharedPointer()))
    {
    }
    ~UseClaim()
    {
        if (m_usable)
            m_usable->releaseUse();
    }

    UseClaim(const UseClaim &) = delete;
    UseClaim &operator=(const UseClaim &) = delete;

private:
    std::shared_ptr<Usable> m_usable;
};
