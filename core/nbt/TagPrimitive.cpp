/*
 * Moves number tags between memory and the big-endian stream, one fixed-width number per payload,
 * and instantiates that code for the six supported number types.
 */
#include "core/nbt/TagPrimitive.h"

#include "core/nbt/TagReader.h"
#include "core/nbt/TagWriter.h"

namespace nbt {

template <class T>
void tag_primitive<T>::load_payload(io::tag_reader &reader)
{
    // A short read gives zero here, so the old number is already replaced when the error below is
    // raised.
    m_value = io::detail::read_number<T>(reader);
    if (reader.stream().fail())
        throw io::input_error("Error reading tag_" + std::string(type_name(type)));
}

template <class T>
void tag_primitive<T>::store_payload(io::tag_writer &writer) const
{
    io::detail::write_number(writer, m_value);
}

template class tag_primitive<std::int8_t>;
template class tag_primitive<std::int16_t>;
template class tag_primitive<std::int32_t>;
template class tag_primitive<std::int64_t>;
template class tag_primitive<float>;
template class tag_primitive<double>;

} // namespace nbt
