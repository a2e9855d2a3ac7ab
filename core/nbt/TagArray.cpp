#include "core/nbt/TagArray.h"

#include "core/nbt/TagReader.h"
#include "core/nbt/TagWriter.h"

#include <QtEndian>

#include <algorithm>
#include <stdexcept>
#include <type_traits>

namespace nbt {

namespace {

struct ArrayTexts {
    const char *lengthError;
    const char *contentsError;
    const char *tooLarge;
};

template <class T>
constexpr ArrayTexts arrayTexts()
{
    if constexpr (std::is_same_v<T, std::int8_t>)
        return {"Error reading length of tag_byte_array", "Error reading contents of tag_byte_array",
                "Byte array is too large for NBT"};
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return {"Error reading length of generic array tag", "Error reading contents of generic array tag",
                "Generic array is too large for NBT"};
    else
        return {"Error reading length of tag_long_array", "Error reading contents of tag_long_array",
                "Long array is too large for NBT"};
}

// The declared count comes from the input and may be forged: the array grows by this many
// bytes at a time as the elements actually arrive, so a short input fails after at most one
// step of memory instead of sizing the array for the count up front.
constexpr std::size_t readStepBytes = 1 << 16;
constexpr std::size_t writeBlockBytes = 1 << 13;

} // namespace

template <class T>
void tag_array<T>::load_payload(io::tag_reader &reader)
{
    constexpr ArrayTexts texts = arrayTexts<T>();
    const std::int32_t count = io::read_int32(reader);
    if (count < 0)
        reader.stream().setstate(std::ios::failbit);
    if (reader.stream().fail())
        throw io::input_error(texts.lengthError);

    constexpr std::size_t step = readStepBytes / sizeof(T);
    const auto total = static_cast<std::size_t>(count);
    m_values.clear();
    m_values.reserve(std::min(total, step));
    while (m_values.size() < total) {
        const std::size_t done = m_values.size();
        m_values.resize(done + std::min(total - done, step));
        if (!reader.read_bytes(m_values.data() + done, (m_values.size() - done) * sizeof(T)))
            throw io::input_error(texts.contentsError);
    }
    if constexpr (sizeof(T) > 1)
        qFromBigEndian<T>(m_values.data(), qsizetype(total), m_values.data());
}

template <class T>
void tag_array<T>::store_payload(io::tag_writer &writer) const
{
    if (m_values.size() > io::tag_writer::maxCount) {
        writer.fail();
        throw std::length_error(arrayTexts<T>().tooLarge);
    }
    io::write_int32(writer, static_cast<std::int32_t>(m_values.size()));
    if constexpr (sizeof(T) == 1) {
        writer.write_bytes(m_values.data(), m_values.size());
    } else {
        // Converted in blocks so that a large array costs no second copy of itself.
        T block[writeBlockBytes / sizeof(T)];
        for (std::size_t done = 0; done < m_values.size();) {
            const std::size_t n = std::min(m_values.size() - done, std::size(block));
            qToBigEndian<T>(m_values.data() + done, qsizetype(n), block);
            writer.write_bytes(block, n * sizeof(T));
            done += n;
        }
    }
}

template class tag_array<std::int8_t>;
template class tag_array<std::int32_t>;
template class tag_array<std::int64_t>;

} // namespace nbt
