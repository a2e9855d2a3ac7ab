#pragma once

#include "core/nbt/Tag.h"

#include <memory>
#include <string>
#include <typeinfo>

namespace nbt {

// Owns one tag or nothing. Lists and compounds hold their children through it. Copies are
// explicit (duplicate), so that a deep copy of a subtree is never made by accident.
class value {
public:
    value() noexcept = default;
    explicit value(std::unique_ptr<tag> held) noexcept : m_tag(std::move(held)) {}
    value(value &&) noexcept = default;
    value &operator=(value &&) noexcept = default;
    value(const value &) = delete;
    value &operator=(const value &) = delete;

    static value fromString(std::string text);

    explicit operator bool() const noexcept { return m_tag != nullptr; }
    tag *get() noexcept { return m_tag.get(); }
    const tag *get() const noexcept { return m_tag.get(); }
    // The held tag's kind, Null when the holder is empty.
    tag_type type_id() const noexcept { return m_tag ? m_tag->type_id() : tag_type::Null; }

    // std::bad_cast when the held tag is of another class or nothing is held.
    template <class T>
    T &view_as()
    {
        if (auto *held = dynamic_cast<T *>(m_tag.get()))
            return *held;
        throw std::bad_cast();
    }

    template <class T>
    const T &view_as() const
    {
        if (const auto *held = dynamic_cast<const T *>(m_tag.get()))
            return *held;
        throw std::bad_cast();
    }

    value duplicate() const;

    friend bool operator==(const value &a, const value &b);

private:
    std::unique_ptr<tag> m_tag;
};

} // namespace nbt
