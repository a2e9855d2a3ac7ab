#pragma once

#include "core/nbt/CrtpTag.h"
#include "core/nbt/Value.h"

#include <vector>

namespace nbt {

// Tags of one kind without names. The content kind is Null until it is fixed by reset_to or
// by the first append.
class tag_list final : public detail::crtp_tag<tag_list> {
public:
    static constexpr tag_type type = tag_type::List;

    tag_list() = default;
    tag_list(const tag_list &other);
    tag_list &operator=(const tag_list &other);
    // A moved-from list is left without elements and keeps its content kind.
    tag_list(tag_list &&other) noexcept;
    tag_list &operator=(tag_list &&other) noexcept;

    // std::invalid_argument for an empty holder or a tag of another kind than the content kind.
    void append(value element);
    // Drops all elements and fixes the content kind.
    void reset_to(tag_type contentType);

    tag_type content_type() const noexcept { return m_type; }
    std::size_t size() const noexcept { return m_values.size(); }
    value &at(std::size_t index) { return m_values.at(index); }
    const value &at(std::size_t index) const { return m_values.at(index); }
    std::vector<value>::iterator begin() noexcept { return m_values.begin(); }
    std::vector<value>::iterator end() noexcept { return m_values.end(); }
    std::vector<value>::const_iterator begin() const noexcept { return m_values.begin(); }
    std::vector<value>::const_iterator end() const noexcept { return m_values.end(); }

    void load_payload(io::tag_reader &reader) override;
    void store_payload(io::tag_writer &writer) const override;

    friend bool operator==(const tag_list &a, const tag_list &b);

private:
    std::vector<value> m_values;
    tag_type m_type = tag_type::Null;
};

} // namespace nbt
