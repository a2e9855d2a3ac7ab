#pragma once

#include "core/nbt/CrtpTag.h"
#include "core/nbt/Value.h"

#include <map>
#include <string>
#include <utility>

namespace nbt {

// Named entries, kept in byte-wise order of their keys (unsigned bytes; a proper prefix first).
class tag_compound final : public detail::crtp_tag<tag_compound> {
public:
    static constexpr tag_type type = tag_type::Compound;
    using map_type = std::map<std::string, value>;
    using iterator = map_type::iterator;
    using const_iterator = map_type::const_iterator;

    tag_compound() = default;
    tag_compound(const tag_compound &other);
    tag_compound &operator=(const tag_compound &other);
    // A moved-from compound is left empty.
    tag_compound(tag_compound &&other) noexcept : m_entries(std::exchange(other.m_entries, {})) {}
    tag_compound &operator=(tag_compound &&other) noexcept
    {
        m_entries = std::exchange(other.m_entries, {});
        return *this;
    }

    // std::out_of_range when the key is missing.
    value &lookup(const std::string &key) { return m_entries.at(key); }
    const value &lookup(const std::string &key) const { return m_entries.at(key); }
    // Inserts an empty holder when the key is missing.
    value &entry(const std::string &key) { return m_entries[key]; }
    // Inserts only when the key is missing; otherwise the entry stays and the value is dropped.
    std::pair<iterator, bool> insert_new(std::string key, value element)
    {
        return m_entries.try_emplace(std::move(key), std::move(element));
    }

    std::size_t size() const noexcept { return m_entries.size(); }
    iterator begin() noexcept { return m_entries.begin(); }
    iterator end() noexcept { return m_entries.end(); }
    const_iterator begin() const noexcept { return m_entries.begin(); }
    const_iterator end() const noexcept { return m_entries.end(); }

    void load_payload(io::tag_reader &reader) override;
    void store_payload(io::tag_writer &writer) const override;

    friend bool operator==(const tag_compound &a, const tag_compound &b) { return a.m_entries == b.m_entries; }

private:
    map_type m_entries;
};

} // namespace nbt
