/*
 * Reads one large reply into file records and prints how many were read, or why it was refused,
 * with the peak memory of the process. generateReply makes the input beforehand, in a separate
 * run, so that building it does not count towards that peak. Its four shapes share one list of
 * records and differ only in what is wrapped around it.
 */
#include "bench/ProcStatus.h"
#include "modplatform/ReplyEntries.h"
#include "modplatform/flame/FlameJson.h"

#include <QFile>
#include <QTextStream>

#include <atomic>

// A CurseForge reply of file records read as a pack's files are resolved: records whose modules
// and sortable game versions run to many small objects nothing reads. Shapes: a sound reply, the
// same after a byte order mark, the same list under another name, and text that is no JSON.

namespace {

// The 400 modules go in twice, as modules and as sortableGameVersions, which makes a record about
// 30 KB, nearly all of it in those two lists.
QByteArray fileRecord(int id)
{
    QByteArray modules;
    for (int module = 0; module < 400; ++module)
        modules += (module ? ",{\"name\":\"m" : "{\"name\":\"m") + QByteArray::number(module) + "\",\"fingerprint\":" +
                   QByteArray::number(module * 7919) + "}";
    const QByteArray number = QByteArray::number(id);
    return "{\"id\":" + number + ",\"gameId\":432,\"modId\":" + number +
           ",\"isAvailable\":true,\"displayName\":\"f" + number + ".jar\",\"fileName\":\"f" + number +
           ".jar\",\"releaseType\":1,\"fileDate\":\"2024-01-01T00:00:00Z\",\"downloadUrl\":\"https://files.example/f" +
           number + ".jar\",\"gameVersions\":[\"1.20.1\"],\"dependencies\":[],\"hashes\":[{\"value\":\"" +
           QByteArray(40, 'a') + "\",\"algo\":1}],\"modules\":[" + modules + "],\"sortableGameVersions\":[" + modules +
           "]}";
}

int generateReply(const QStringList &args)
{
    QTextStream err(stderr);
    static const QStringList shapes{QStringLiteral("records"), QStringLiteral("bom"), QStringLiteral("other"),
                                    QStringLiteral("text")};
    bool isNumber = false;
    const qint64 megabytes = args.value(1).toLongLong(&isNumber);
    // The size check stands first, so at(0) is reached only when there are three arguments;
    // value() above gives an empty string for a missing one.
    if (args.size() != 3 || !shapes.contains(args.at(0)) || !isNumber || megabytes <= 0) {
        err << "usage: reply-read --generate records|bom|other|text MB OUT\n";
        return 2;
    }
    const QString &shape = args.at(0);
    QByteArray list;
    // Adds whole records until the size is reached, so the list ends up to one record over it. A
    // megabyte is 1000 * 1000 bytes here, some 34 records, while the peak is printed in units of
    // 1024.
    for (int id = 1; list.size() < megabytes * 1000 * 1000; ++id)
        list += (id > 1 ? "," : "") + fileRecord(id);
    // The reading side asks for "data", so under "files" the same list stands where it is not
    // looked for.
    const QByteArray member = shape == QLatin1String("other") ? "files" : "data";
    QByteArray reply = "{\"" + member + "\":[" + list + "]}";
    if (shape == QLatin1String("bom"))
        reply.prepend("\xEF\xBB\xBF");
    else if (shape == QLatin1String("text"))
        reply = "<html><body>" + list + "</body></html>";
    QFile file(args.at(2));
    if (!file.open(QIODevice::WriteOnly) || file.write(reply) != reply.size()) {
        err << "Cannot write " << file.fileName() << ": " << file.errorString() << '\n';
        return 1;
    }
    QTextStream(stdout) << reply.size() << " bytes written to " << file.fileName() << '\n';
    return 0;
}

} // namespace

int replyReadBench(const QStringList &args)
{
    if (args.value(0) == QLatin1String("--generate"))
        return generateReply(args.mid(1));
    QTextStream err(stderr);
    QFile file(args.value(0));
    if (args.size() != 1 || !file.open(QIODevice::ReadOnly)) {
        err << "usage: reply-read FILE | --generate records|bom|other|text MB OUT\n";
        return 2;
    }
    // The whole reply is held in memory while it is read, so its own size is part of the peak.
    const QByteArray reply = file.readAll();
    // Stays false: the reading is never cancelled from here.
    const std::atomic_bool stop(false);
    // Goes through the entries of "data" and adds one for each that readFileVersion turns into a
    // record, so entries it does not accept are left out of the count.
    const auto files = ReplyEntries::readList<int>(
        reply, {"data"}, QStringLiteral("Document"), &FlameJson::dataList,
        [](const QJsonObject &entry, int &read) { read += FlameJson::readFileVersion(entry) ? 1 : 0; }, stop,
        FlameJson::fileVersionMembers());
    QTextStream out(stdout);
    if (files)
        out << *files << " file records read";
    else
        out << "refused: " << files.error().left(200);
    // Where the peak cannot be read, kiB() gives -1, and the integer division turns that into 0
    // MiB.
    out << "; peak " << ProcStatus::kiB("VmHWM") / 1024 << " MiB\n";
    // A refused reply ends with 0 as well; only the printed text tells the two outcomes apart.
    return 0;
}
