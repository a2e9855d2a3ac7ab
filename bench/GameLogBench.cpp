/*
 * Measures how fast game output passes through LaunchLog, in two modes chosen by gameLogBench().
 * With --generate, generate() repeats the slice from gameLogSample() until the file holds the
 * wanted number of lines; otherwise feed() replays a file and times it, then separately times
 * dumping and censoring the finished model. Both modes share the session constants: the sample
 * writes them into its lines and feed() registers the same values as the censor filter, so the
 * replacement has real matches to work on.
 */
#include "bench/GameLogSample.h"
#include "core/logs/LogCensor.h"
#include "minecraft/launch/LaunchLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>

// Feeds a recorded game log, log4j XML events and plain lines mixed, line by line through what a
// launch does with game output: the log4j parser, level guessing, censoring of the session's
// secrets and the bounded log model; then censors the whole log once as an upload would.
// The file is read in blocks as it goes, so memory stays bounded by the model's line limit.

namespace {

constexpr int modelLineLimit = 100000; // the default of "ConsoleMaxLines"
constexpr qint64 defaultGeneratedLines = 1000000;
constexpr qint64 blockSize = qint64(1) << 20;

const QString accessToken = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.bench-access-token.signature");
const QString profileId = QStringLiteral("4f3e2d1c0b0a49988776655443322110");
const QString sessionText = QStringLiteral("token:%1:%2").arg(accessToken, profileId);

// Appends whole slices only, so the file can end up longer than asked. A slice has 24 lines;
// asking for 100 gives 5 slices and 120 lines, and the message reports the real count.
int generate(const QString &path, qint64 lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream(stderr) << "Cannot write " << path << ": " << file.errorString() << '\n';
        return 1;
    }
    qint64 timestamp = 1700000000000;
    qint64 written = 0;
    while (written < lines) {
        const QByteArray slice = gameLogSample(timestamp);
        written += slice.count('\n');
        file.write(slice);
    }
    QTextStream(stdout) << written << " lines written to " << path << '\n';
    return 0;
}

int feed(const QString &path)
{
    QTextStream out(stdout);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "Cannot read " << path << ": " << file.errorString() << '\n';
        return 1;
    }

    LaunchLog log([](LogModel &model) {
        model.setLineLimit(modelLineLimit);
        model.setStopOnOverflow(false);
    });
    log.setCensorFilter(
        {{sessionText, QStringLiteral("<SESSION ID>")}, {accessToken, QStringLiteral("<ACCESS TOKEN>")},
         {profileId, QStringLiteral("<PROFILE ID>")}});

    qint64 lines = 0;
    // Takes one line without its newline and drops one trailing carriage return, so files with
    // CRLF ends give the same text. Decoding line by line splits no character, because a newline
    // byte never occurs inside a multi-byte UTF-8 sequence.
    const auto addLine = [&](QByteArrayView raw) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        log.addLine(QString::fromUtf8(raw), MessageLevel::StdOut);
        ++lines;
    };

    QElapsedTimer timer;
    timer.start();
    // Holds the bytes not yet handed on, including a line cut by the end of a block. If a block
    // ends in "ab", a newline and "cd", then "ab" is fed now and "cd" waits until the next block
    // is appended behind it.
    QByteArray pending;
    for (QByteArray block = file.read(blockSize); !block.isEmpty(); block = file.read(blockSize)) {
        pending += block;
        qsizetype start = 0;
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n', start)) {
            addLine(QByteArrayView(pending).sliced(start, end - start));
            start = end + 1;
        }
        // Removing the consumed part once per block, not once per line, moves the remaining bytes
        // only once.
        pending.remove(0, start);
    }
    if (!pending.isEmpty())
        addLine(pending);
    log.flush();
    const qint64 feedMs = timer.elapsed();

    timer.restart();
    // dump is a separate string, so the model keeps its rows as they are while the censoring
    // rewrites the copy. The time covers building the dump too.
    QString dump = log.model()->plainTextDump();
    LogCensor::censorLogText(dump);
    const qint64 uploadMs = timer.elapsed();

    // A short log can take 0 ms; counting at least 1 ms avoids a division by zero, so 24 lines in
    // 0 ms print as 24000 lines/s.
    const double seconds = std::max<qint64>(feedMs, 1) / 1000.0;
    out << lines << " lines in " << feedMs << " ms: " << qint64(lines / seconds) << " lines/s; the model holds "
        << log.model()->rowCount() << " lines; censoring them for an upload took " << uploadMs << " ms ("
        << dump.size() << " characters)\n";
    return 0;
}

} // namespace

QByteArray gameLogSample(qint64 &timestamp)
{
    QByteArray out;
    const auto event = [&](const char *logger, const char *level, const char *thread, const QByteArray &message,
                           const QByteArray &throwable = {}) {
        // Advancing before use stamps the first event of a generated file 1700000000037, and the
        // four events of a slice move the caller's value on by 148.
        timestamp += 37;
        out += "<log4j:Event logger=\"" + QByteArray(logger) + "\" timestamp=\"" + QByteArray::number(timestamp) +
               "\" level=\"" + level + "\" thread=\"" + thread + "\">\n";
        out += "  <log4j:Message><![CDATA[" + message + "]]></log4j:Message>\n";
        if (!throwable.isEmpty())
            out += "  <log4j:Throwable><![CDATA[" + throwable + "]]></log4j:Throwable>\n";
        out += "</log4j:Event>\n";
    };
    event("net.minecraft.client.Minecraft", "INFO", "Render thread",
          "Setting user: Player, session " + sessionText.toUtf8());
    event("net.minecraft.server.packs.resources.ReloadableResourceManager", "INFO", "Worker-Main-3",
          "Reloading ResourceManager: vanilla, fabric, mod_resources (/home/player/.local/share/veltrane)");
    event("com.mojang.blaze3d.audio.Library", "WARN", "Sound engine", "Missing sound for event: minecraft:item.goat_horn.play");
    event("net.fabricmc.loader.impl.FabricLoaderImpl", "ERROR", "main", "Mod resolution warning for 'examplemod'",
          "java.lang.IllegalStateException: duplicate entry\n"
          "\tat net.fabricmc.loader.impl.discovery.ModResolver.resolve(ModResolver.java:88)\n"
          "\tat net.fabricmc.loader.impl.FabricLoaderImpl.load(FabricLoaderImpl.java:194)\n"
          "\tat net.minecraft.client.main.Main.main(Main.java:51)");
    out += "\n";
    out += "[12:00:01] [main/INFO]: [STDOUT]: Loading shader pack 'complementary' with access token " +
           accessToken.toUtf8() + "\n";
    out += "[12:00:01] [Render thread/WARN]: Texture minecraft:textures/atlas/blocks.png is 4096x4096\n";
    out += "Exception in thread \"Worker-Main-7\" java.lang.NullPointerException: Cannot read field \"x\"\n";
    out += "\tat com.example.mod.Renderer.draw(Renderer.java:142)\n";
    out += "\tat com.example.mod.Renderer.<init>(Renderer.java:40)\n";
    out += "!![DEBUG]!Chunk builder queue size: 17\n";
    out += "OpenAL initialized on device OpenAL Soft\n";
    return out;
}

int gameLogBench(const QStringList &args)
{
    if (args.size() >= 2 && args.first() == QLatin1String("--generate")) {
        bool ok = true;
        // ok starts as true so that the default count passes the check below. A failed check
        // therefore implies a third argument, which makes args.at(2) valid in the message.
        const qint64 lines = args.size() > 2 ? args.at(2).toLongLong(&ok) : defaultGeneratedLines;
        if (!ok || lines <= 0) {
            QTextStream(stderr) << "Not a line count: " << args.at(2) << '\n';
            return 2;
        }
        return generate(args.at(1), lines);
    }
    if (args.size() != 1) {
        QTextStream(stderr) << "usage: veltrane_bench gamelog FILE | --generate OUT [LINES]\n";
        return 2;
    }
    return feed(args.first());
}
