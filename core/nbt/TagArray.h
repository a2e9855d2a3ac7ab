/*
 * One template serves the three NBT array kinds, with the element type deciding the kind. Elements
 * are held in the machine's own byte order; load_payload and store_payload convert from and to
 * big-endian.
 */
#pragma once

#include "core/nbt/CrtpTag.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace nbt {

namespace detail {

// Declared without a body, so an element type lacking a specialization below fails to compile when
// the array's type is initialised.
template <class T>
constexpr tag_type array_type();
template <> constexpr tag_type array_type<std::int8_t>() { return tag_type::ByteArray; }
template <> constexpr tag_type array_type<std::int32_t>() { return tag_type::IntArray; }
template <> constexpr tag_type array_type<std::int64_t>() { return tag_type::LongArray; }

} // namespace detail

// A byte, int or long array.
template <class T>
class tag_array final : public detail::crtp_tag<tag_array<T>> {
public:
    static constexpr tag_type type = detail::array_type<T>();

    tag_array() = default;
    explicit tag_array(std::vector<T> elements) noexcept : m_values(std::move(elements)) {}
    tag_array(const tag_array &) = default;
    tag_array &operator=(const tag_array &) = default;
    // A moved-from array is left empty.
    tag_array(tag_array &&other) noexcept : m_values(std::exchange(other.m_values, {})) {}
    tag_array &operator=(tag_array &&other) noexcept
    {
        // The exchange empties the source before the assignment, so moving an array onto itself
        // keeps its elements.
        m_values = std::exchange(other.m_values, {});
        return *this;
    }

    std::vector<T> &get() noexcept { return m_values; }
    const std::vector<T> &get() const noexcept { return m_values; }
    std::size_t size() const noexcept { return m_values.size(); }

    void load_payload(io::tag_reader &reader) override;
    void store_payload(io::tag_writer &writer) const override;

    friend bool operator==(const tag_array &a, const tag_array &b) { return a.m_values == b.m_values; }

private:
    std::vector<T> m_values;
};

// The bodies of load_payload and store_payload are in TagArray.cpp, which instantiates these three
// types; another element type needs a line here and there, and an array_type specialization.
extern template class tag_array<std::int8_t>;
extern template class tag_array<std::int32_t>;
extern template class tag_array<std::int64_t>;

using tag_byte_array = tag_array<std::int8_t>;
using tag_int_array = tag_array<std::int32_t>;
using tag_long_array = tag_array<std::int64_t>;

} // namespace nbt
