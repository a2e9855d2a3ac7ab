/*
 * Wraps std::shared_ptr so that the last owner queues the object's deletion instead of running it.
 * Raw pointers come in through the constructor, reset() or makeShared(), which attach release() as
 * the deleter; copies, moves and casts pass on the inner pointer, and with it the same count and
 * deleter.
 */
#pragma once

#include <QObject>

#include <memory>
#include <utility>

// Shared ownership of a QObject that is released with deleteLater(), so the object can still
// emit its last signal (a task's "finished") while the final reference is dropped in a slot.
template <typename T>
class shared_qobject_ptr {
public:
    shared_qobject_ptr() = default;
    shared_qobject_ptr(std::nullptr_t) {}
    // Starts a new count, so a raw pointer that already has an owner must not be wrapped again:
    // each count would release it.
    explicit shared_qobject_ptr(T *object) : m_ptr(object, &shared_qobject_ptr::release) {}

    template <typename U>
    shared_qobject_ptr(const shared_qobject_ptr<U> &other) : m_ptr(other.sharedPointer()) {}
    template <typename U>
    shared_qobject_ptr(shared_qobject_ptr<U> &&other) : m_ptr(std::move(other).sharedPointer()) {}

    T *get() const { return m_ptr.get(); }
    T *operator->() const { return m_ptr.get(); }
    T &operator*() const { return *m_ptr; }
    explicit operator bool() const { return bool(m_ptr); }
    long use_count() const { return m_ptr.use_count(); }

    void reset() { m_ptr.reset(); }
    void reset(T *object) { m_ptr.reset(object, &shared_qobject_ptr::release); }

    const std::shared_ptr<T> &sharedPointer() const & { return m_ptr; }
    std::shared_ptr<T> &&sharedPointer() && { return std::move(m_ptr); }

    template <typename U>
    shared_qobject_ptr<U> staticCast() const { return shared_qobject_ptr<U>(std::static_pointer_cast<U>(m_ptr)); }
    // Empty when the object is not a U; this pointer keeps its share either way.
    template <typename U>
    shared_qobject_ptr<U> dynamicCast() const { return shared_qobject_ptr<U>(std::dynamic_pointer_cast<U>(m_ptr)); }

    template <typename U>
    bool operator==(const shared_qobject_ptr<U> &other) const { return m_ptr == other.sharedPointer(); }
    bool operator==(std::nullptr_t) const { return !m_ptr; }

private:
    template <typename U>
    friend class shared_qobject_ptr;
    // Private, since a shared_ptr made elsewhere could carry a deleter that destroys at once. The
    // casts reach it through the friend declaration.
    explicit shared_qobject_ptr(std::shared_ptr<T> ptr) : m_ptr(std::move(ptr)) {}

    static void release(T *object)
    {
        // A shared_ptr built from a null pointer with a deleter still calls that deleter.
        if (object)
            object->deleteLater();
    }

    std::shared_ptr<T> m_ptr;
};

template <typename T, typename... Args>
shared_qobject_ptr<T> makeShared(Args &&...args)
{
    return shared_qobject_ptr<T>(new T(std::forward<Args>(args)...));
}
