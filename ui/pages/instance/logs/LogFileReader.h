#pragma once

#include "core/logs/LogModel.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class QIODevice;

// Reads a log file, plain or gzip-compressed, in blocks and hands out its lines. What it holds
// at a time is bounded whatever the file holds: a line gives out at most maxLineBytes, and a
// compressed file is read up to maxInflatedBytes of content.
class LogFileReader {
    Q_DECLARE_TR_FUNCTIONS(LogFileReader)

public:
    // The first bytes of a longer line go out and the rest up to its line feed is skipped, so a
    // file without line feeds cannot fill memory. Three bytes per character always decode to
    // more characters than a log line keeps, so the model still cuts and marks such a line.
    static constexpr qsizetype maxLineBytes = 3 * (LogModel::maxLineLength + 1);
    // A few times what a plain file may hold: a small compressed file may not keep the window
    // busy inflating gigabytes.
    static constexpr qint64 maxInflatedBytes = qint64(64) << 20;

    // Each line without its line feed, decoded as UTF-8; returning false stops the reading.
    using LineHandler = std::function<bool(const QString &line)>;

    enum class Status {
        Read,     // to the end, or until the handler stopped
        TooLarge, // a compressed file whose content passed maxInflatedBytes
        Failed,   // the device failed or the compressed data is damaged; see error
    };
    struct Result {
        Status status = Status::Read;
        QString error;
    };

    // Reads the open device to its end; gzip: its content is one gzip member.
    static Result read(QIODevice &device, bool gzip, const LineHandler &handleLine);

    // The text for a zlib status other than 0.
    static QString gzipErrorText(int code);
};
