/*
 * Decompresses and compresses single gzip members with zlib. inflateBlocks owns the zlib state,
 * inflateStream feeds it input from the device, and inflateInput drains each piece of input into
 * the caller's handler. inflateAll is built on the same path, with a handler that collects the
 * blocks up to a limit. compress stands apart and does its work in one deflate call.
 */
#include "core/archive/Gzip.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QIODevice>

#include <zlib.h>

#include <array>

namespace {

QString gzipTr(const char *text)
{
    return QCoreApplication::translate("Gzip", text);
}

constexpr int blockSize = 16384;
// 15 bits of window plus 16: accept the gzip wrapper and nothing else.
constexpr int gzipWindowBits = 15 + 16;

// Tells apart the three ways inflateInput can return Z_OK; only ReadMore lets inflateStream fetch
// more input.
enum class Progress { ReadMore, MemberEnded, Stopped };

// Inflates what the stream holds as input, handing each output block out. Returns Z_OK or
// the error; on Z_OK, progress says how to go on.
int inflateInput(z_stream &stream, std::array<char, blockSize> &output,
                 const Gzip::BlockHandler &handleBlock, Progress &progress)
{
    do {
        stream.next_out = reinterpret_cast<Bytef *>(output.data());
        stream.avail_out = blockSize;
        // Z_BUF_ERROR is let through on purpose. When the last output filled the buffer exactly
        // and no input is left, the loop calls inflate once more, which makes nothing: the handler
        // gets an empty block, avail_out stays 16384 and the loop ends with ReadMore.
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_NEED_DICT)
            return Z_DATA_ERROR;
        if (result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR)
            return result;
        const auto produced = qsizetype(blockSize - stream.avail_out);
        if (!handleBlock(QByteArrayView(output.data(), produced))) {
            progress = Progress::Stopped;
            return Z_OK;
        }
        // Whatever follows the first member is not read.
        if (result == Z_STREAM_END) {
            progress = Progress::MemberEnded;
            return Z_OK;
        }
    } while (stream.avail_out == 0);
    progress = Progress::ReadMore;
    return Z_OK;
}

int inflateStream(z_stream &stream, QIODevice &device, const Gzip::BlockHandler &handleBlock)
{
    std::array<char, blockSize> input;
    std::array<char, blockSize> output;
    for (;;) {
        const qint64 read = device.read(input.data(), blockSize);
        if (read < 0)
            return Z_ERRNO;
        // The file ended before the member did: what was handed out is not the whole.
        if (read == 0)
            return Z_DATA_ERROR;
        stream.next_in = reinterpret_cast<Bytef *>(input.data());
        stream.avail_in = uInt(read);
        Progress progress = Progress::ReadMore;
        const int result = inflateInput(stream, output, handleBlock, progress);
        if (result != Z_OK || progress != Progress::ReadMore)
            return result;
    }
}

} // namespace

namespace Gzip {

int inflateBlocks(QIODevice &device, const BlockHandler &handleBlock)
{
    // Zeroed fields make zlib use its own allocator and start with no input.
    z_stream stream{};
    const int init = inflateInit2(&stream, gzipWindowBits);
    if (init != Z_OK)
        return init;
    const int result = inflateStream(stream, device, handleBlock);
    // Reached however the reading ended, since inflateStream reports errors by return value; the
    // state would leak otherwise.
    inflateEnd(&stream);
    return result;
}

Expected<QByteArray> inflateAll(QByteArrayView data, qsizetype maxBytes)
{
    QByteArray bytes = data.toByteArray();
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QByteArray content;
    bool tooLarge = false;
    const int result = inflateBlocks(device, [&content, &tooLarge, maxBytes](QByteArrayView block) {
        // Checked before appending, so content never exceeds maxBytes. With maxBytes 20000, a
        // first block of 16384 leaves 3616, and a second block of 16384 is refused.
        if (block.size() > maxBytes - content.size()) {
            tooLarge = true;
            return false;
        }
        content.append(block);
        return true;
    });
    // Must come before the check of result: a handler that stops the reading yields Z_OK, and the
    // cut content would pass for the whole.
    if (tooLarge)
        return Unexpected(gzipTr("its content is larger than %1 bytes").arg(maxBytes));
    if (result != Z_OK)
        return Unexpected(gzipTr("it is not gzip data or it is damaged (zlib error %1)").arg(result));
    return content;
}

Expected<QByteArray> compress(QByteArrayView data)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return Unexpected(gzipTr("zlib could not start compressing"));
    // deflateBound needs the initialised stream, as the bound depends on its settings, gzip
    // wrapper included.
    QByteArray output(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(output.data());
    stream.avail_out = uInt(output.size());
    // The bound fits the whole output, so one call finishes the member.
    const int result = deflate(&stream, Z_FINISH);
    const auto written = qsizetype(stream.total_out);
    const int ended = deflateEnd(&stream);
    // With Z_FINISH only Z_STREAM_END means the member is complete; even Z_OK would mean that
    // output is still pending.
    if (result != Z_STREAM_END || ended != Z_OK)
        return Unexpected(gzipTr("zlib could not compress the data (error %1)").arg(result));
    // The bound is usually larger than the result, and the bytes past written are uninitialised.
    output.truncate(written);
    return output;
}

} // namespace Gzip
