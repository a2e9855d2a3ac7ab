#pragma once

#include "core/nbt/TagType.h"

#include <memory>

namespace nbt {

namespace io {
class tag_reader;
class tag_writer;
} // namespace io

// One node of an NBT tree. Concrete tags derive through detail::crtp_tag, which supplies the
// copying, moving and comparing members for them.
class tag {
public:
    virtual ~tag() = default;

    virtual tag_type type_id() const noexcept = 0;
    // A deep copy, owned by the caller.
    virtual std::unique_ptr<tag> duplicate() const = 0;
    // A new tag of this kind that took this one's content over (numbers are copied).
    virtual std::unique_ptr<tag> extract() = 0;
    // Takes the content of a tag of the same class over; std::bad_cast for another class.
    virtual tag &assign_from(tag &&other) = 0;
    virtual void load_payload(io::tag_reader &reader) = 0;
    virtual void store_payload(io::tag_writer &writer) const = 0;

    // Same class and same content; a float NaN equals nothing, +0 equals -0.
    static bool equalsTag(const tag &a, const tag &b);
    // An empty tag of a kind from 1 to 12; std::invalid_argument for any other.
    static std::unique_ptr<tag> new_of_type(tag_type type);

protected:
    tag() = default;
    tag(const tag &) = default;
    tag(tag &&) = default;
    tag &operator=(const tag &) = default;
    tag &operator=(tag &&) = default;

private:
    // Called only with a tag of the same class.
    virtual bool same_content(const tag &other) const = 0;
};

} // namespace nbt
