/*
 * Reads a log from a device, plain or gzip, and hands it to a callback line by line, so the whole
 * file is never held in memory. Both readers push raw blocks into one splitter, which carries an
 * unfinished line over from block to block. The callback can end the read early by returning
 * false, which is not reported as a failure. Lines handed out before an error or the size limit
 * are not taken back.
 */
#include "ui/pages/instance/logs/LogFileReader.h"

#include "core/archive/Gzip.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>

namespace {

constexpr qint64 logFileReaderBlockSize = qint64(16) << 10;

// Joins the blocks into lines, keeping no more than maxLineBytes of the line being read.
class LogLineSplitter {
public:
    explicit LogLineSplitter(const LogFileReader::LineHandler &handleLine) : m_handleLine(handleLine) {}

    // False once the handler asked to stop.
    bool feed(QByteArrayView block)
    {
        // Blocks may end anywhere: "ab\ncd" followed by "e\n" gives "ab", then "cde".
        while (!block.isEmpty()) {
            const qsizetype end = block.indexOf('\n');
            const QByteArrayView piece = end < 0 ? block : block.first(end);
            // Never negative, as the append below takes at most this much. At 0 the rest of the
            // line is dropped up to its line feed.
            const qsizetype room = LogFileReader::maxLineBytes - m_pending.size();
            m_pending.append(piece.first(std::min(piece.size(), room)));
            if (end < 0)
                return true;
            block = block.sliced(end + 1);
            if (!handOut())
                return false;
        }
        return true;
    }

    // The last line, when the file does not end in a line feed.
    void finish()
    {
        // A file ending in a line feed gets no extra empty line, while blank lines within it are
        // handed out by feed().
        if (!m_pending.isEmpty())
            handOut();
    }

private:
    bool handOut()
    {
        // Decoded only once the line is complete, so a character split between two blocks stays
        // whole.
        const QString line = QString::fromUtf8(m_pending);
        // Keeps the buffer's memory for the next line.
        m_pending.truncate(0);
        return m_handleLine(line);
    }

    const LogFileReader::LineHandler &m_handleLine;
    QByteArray m_pending;
};

LogFileReader::Result readPlain(QIODevice &device, LogLineSplitter &splitter)
{
    QByteArray block(logFileReaderBlockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = device.read(block.data(), block.size());
        if (read < 0)
            return {LogFileReader::Status::Failed, device.errorString()};
        if (read == 0)
            break;
        if (!splitter.feed(QByteArrayView(block).first(read)))
            return {};
    }
    splitter.finish();
    return {};
}

LogFileReader::Result readGzip(QIODevice &device, LogLineSplitter &splitter)
{
    qint64 inflated = 0;
    bool tooLarge = false;
    bool stopped = false;
    const int result = Gzip::inflateBlocks(device, [&](QByteArrayView block) {
        inflated += block.size();
        // Counts inflated bytes, not the file's size; exactly the limit still passes.
        if (inflated > LogFileReader::maxInflatedBytes) {
            tooLarge = true;
            return false;
        }
        stopped = !splitter.feed(block);
        return !stopped;
    });
    // Comes before the result check, so passing the limit is reported as TooLarge whatever code
    // inflateBlocks returns.
    if (tooLarge)
        return {LogFileReader::Status::TooLarge, {}};
    if (result != 0)
        return {LogFileReader::Status::Failed, LogFileReader::gzipErrorText(result)};
    if (!stopped)
        splitter.finish();
    return {};
}

} // namespace

LogFileReader::Result LogFileReader::read(QIODevice &device, bool gzip, const LineHandler &handleLine)
{
    LogLineSplitter splitter(handleLine);
    return gzip ? readGzip(device, splitter) : readPlain(device, splitter);
}

QString LogFileReader::gzipErrorText(int code)
{
    // The cases are zlib's return codes, such as -3 for Z_DATA_ERROR.
    switch (code) {
    case -6:
        return tr("zlib version mismatch!");
    case -4:
        return tr("out of memory");
    case -3:
        return tr("invalid or incomplete deflate data");
    case -2:
        return tr("invalid compression level");
    case -1:
        return tr("error handling file");
    default:
        return tr("no error");
    }
}
