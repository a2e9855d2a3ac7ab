/*
 * Gives the six number tags one shared implementation: the C++ number type picks the kind constant
 * at compile time, and the aliases name the resulting classes. Loading and storing are defined out
 * of line and instantiated in one source file. A further number type therefore needs a kind
 * specialization, an explicit instantiation and its extern declaration together.
 */
#pragma once

#include "core/nbt/CrtpTag.h"

#include <cstdint>

namespace nbt {

namespace detail {

// Left without a general body, so a number type that has no specialization fails to compile as
// soon as its kind is needed as a constant.
template <class T>
constexpr tag_type primitive_type();
template <> constexpr tag_type primitive_type<std::int8_t>() { return tag_type::Byte; }
template <> constexpr tag_type primitive_type<std::int16_t>() { return tag_type::Short; }
template <> constexpr tag_type primitive_type<std::int32_t>() { return tag_type::Int; }
template <> constexpr tag_type primitive_type<std::int64_t>() { return tag_type::Long; }
template <> constexpr tag_type primitive_type<float>() { return tag_type::Float; }
template <> constexpr tag_type primitive_type<double>() { return tag_type::Double; }

} // namespace detail

// A single number: byte, short, int, long, float or double.
template <class T>
class tag_primitive final : public detail::crtp_tag<tag_primitive<T>> {
public:
    static constexpr tag_type type = detail::primitive_type<T>();

    tag_primitive() = default;
    explicit tag_primitive(T number) noexcept : m_value(number) {}

    T get() const noexcept { return m_value; }
    void set(T number) noexcept { m_value = number; }

    void load_payload(io::tag_reader &reader) override;
    void store_payload(io::tag_writer &writer) const override;

    // Uses the number type's own comparison: a float or double NaN differs even from itself, while
    // 0.0 equals -0.0.
    friend bool operator==(const tag_primitive &a, const tag_primitive &b) { return a.m_value == b.m_value; }

private:
    T m_value = 0;
};

extern template class tag_primitive<std::int8_t>;
extern template class tag_primitive<std::int16_t>;
extern template class tag_primitive<std::int32_t>;
extern template class tag_primitive<std::int64_t>;
extern template class tag_primitive<float>;
extern template class tag_primitive<double>;

using tag_byte = tag_primitive<std::int8_t>;
using tag_short = tag_primitive<std::int16_t>;
using tag_int = tag_primitive<std::int32_t>;
using tag_long = tag_primitive<std::int64_t>;
using tag_float = tag_primitive<float>;
using tag_double = tag_primitive<double>;

} // namespace nbt
