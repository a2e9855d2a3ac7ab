#pragma once

#include "core/nbt/Tag.h"

#include <memory>
#include <typeinfo>

namespace nbt::detail {

// Supplies the class-specific members of nbt::tag from the concrete class's own copy and move
// operations and its operator==. The concrete class names its kind in a static member `type`.
template <class Sub>
class crtp_tag : public tag {
public:
    tag_type type_id() const noexcept override { return Sub::type; }

    std::unique_ptr<tag> duplicate() const override { return std::make_unique<Sub>(self()); }

    std::unique_ptr<tag> extract() override { return std::make_unique<Sub>(std::move(self())); }

    tag &assign_from(tag &&other) override
    {
        auto &source = dynamic_cast<Sub &>(other);
        if (&source != this)
            self() = std::move(source);
        return *this;
    }

private:
    bool same_content(const tag &other) const override
    {
        return self() == static_cast<const Sub &>(other);
    }

    Sub &self() { return static_cast<Sub &>(*this); }
    const Sub &self() const { return static_cast<const Sub &>(*this); }
};

} // namespace nbt::detail
