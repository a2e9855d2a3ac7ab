#pragma once

#include "core/nbt/CrtpTag.h"

#include <string>
#include <utility>

namespace nbt {

// UTF-8 bytes, no terminator: users convert to and from text; the file's modified UTF-8 is
// converted when read and written.
class tag_string final : public detail::crtp_tag<tag_string> {
public:
    static constexpr tag_type type = tag_type::String;

    tag_string() = default;
    explicit tag_string(std::string text) noexcept : m_value(std::move(text)) {}
    tag_string(const tag_string &) = default;
    tag_string &operator=(const tag_string &) = default;
    // A moved-from string is left empty.
    tag_string(tag_string &&other) noexcept : m_value(std::exchange(other.m_value, {})) {}
    tag_string &operator=(tag_string &&other) noexcept
    {
        m_value = std::exchange(other.m_value, {});
        return *this;
    }

    const std::string &get() const noexcept { return m_value; }
    void set(std::string text) noexcept { m_value = std::move(text); }

    void load_payload(io::tag_reader &reader) override;
    void store_payload(io::tag_writer &writer) const override;

    friend bool operator==(const tag_string &a, const tag_string &b) { return a.m_value == b.m_value; }

private:
    std::string m_value;
};

} // namespace nbt
