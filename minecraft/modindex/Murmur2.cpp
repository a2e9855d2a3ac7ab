#include "minecraft/modindex/Murmur2.h"

#include <QByteArray>

#include <array>

namespace Murmur2 {

namespace {

constexpr quint32 murmurMix = 0x5bd1e995;
constexpr int murmurShift = 24;
constexpr quint32 murmurSeed = 1;
// Files of any size are hashed in constant memory, a block at a time.
constexpr qint64 murmurBlock = 4 * 1024 * 1024;

using SkipTable = std::array<bool, 256>;

// The filter asked once per byte value, not once per byte of a large file.
SkipTable murmurSkipTable(const ByteFilter &skip)
{
    SkipTable table{};
    for (int value = 0; value < 256; ++value)
        table[size_t(value)] = skip && skip(char(value));
    return table;
}

// Calls take(block, count) for each block read; false on a read error.
template<typename Take>
bool murmurReadAll(Reader &reader, QByteArray &buffer, Take take)
{
    if (!reader.rewind())
        return false;
    while (!reader.atEnd()) {
        const qint64 count = reader.read(buffer.data(), buffer.size());
        if (count < 0)
            return false;
        if (count == 0)
            break;
        take(reinterpret_cast<const uchar *>(buffer.constData()), count);
    }
    return true;
}

// The published MurmurHash2, fed a byte at a time so that groups of four run across blocks.
class MurmurState {
public:
    explicit MurmurState(quint32 length) : m_hash(murmurSeed ^ length) {}

    void add(uchar byte)
    {
        m_group |= quint32(byte) << (8 * m_filled);
        if (++m_filled < 4)
            return;
        quint32 k = m_group * murmurMix;
        k ^= k >> murmurShift;
        k *= murmurMix;
        m_hash = m_hash * murmurMix ^ k;
        m_group = 0;
        m_filled = 0;
    }

    quint32 finish() const
    {
        quint32 h = m_hash;
        if (m_filled > 0) {
            h ^= m_group;
            h *= murmurMix;
        }
        h ^= h >> 13;
        h *= murmurMix;
        h ^= h >> 15;
        return h;
    }

private:
    quint32 m_hash;
    quint32 m_group = 0;
    int m_filled = 0;
};

} // namespace

std::optional<quint32> hash(Reader &reader, const ByteFilter &skip)
{
    const SkipTable table = murmurSkipTable(skip);
    QByteArray buffer(int(murmurBlock), Qt::Uninitialized);

    quint64 kept = 0;
    const bool counted = murmurReadAll(reader, buffer, [&](const uchar *bytes, qint64 count) {
        for (qint64 i = 0; i < count; ++i)
            kept += table[bytes[i]] ? 0 : 1;
    });
    if (!counted)
        return std::nullopt;

    MurmurState state{quint32(kept)};
    quint64 hashed = 0;
    const bool read = murmurReadAll(reader, buffer, [&](const uchar *bytes, qint64 count) {
        for (qint64 i = 0; i < count; ++i) {
            if (table[bytes[i]])
                continue;
            state.add(bytes[i]);
            ++hashed;
        }
    });
    // A file that changed between the passes has no single fingerprint.
    if (!read || hashed != kept)
        return std::nullopt;
    return state.finish();
}

} // namespace Murmur2
