/*
 * Has two modes: `--generate` writes N worlds with a compressed level.dat and four region files
 * each, and a plain folder argument times a WorldList over such a folder. The timed run starts the
 * reload, then stays in the event loop while dataChanged signals are counted against the number of
 * rows. The caller must have made the application object, since that loop belongs to it.
 */
#include "core/archive/Gzip.h"
#include "core/nbt/TagCompound.h"
#include "core/nbt/TagPrimitive.h"
#include "core/nbt/TagString.h"
#include "core/nbt/TagWriter.h"
#include "minecraft/world/WorldList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTextStream>

#include <memory>
#include <sstream>

// Lists a saves folder as the worlds page does: the folder listing, then every world's level
// data and size read in the background until the last row is filled in.

namespace {

// Wraps the number in an explicit tag_long, so the stored type is long whatever the value's size.
nbt::value worldsBenchLong(qint64 number)
{
    return nbt::value(std::make_unique<nbt::tag_long>(number));
}

// A level.dat as a 1.20 world has it, with a player of some inventory.
QByteArray worldsBenchLevelDat(int number)
{
    // The tree is built from the inside out: each compound is filled first and then moved into its
    // parent, after which its pointer is empty. World 5 gets the name "World 5", game type 1 and
    // seed 39595.
    auto data = std::make_unique<nbt::tag_compound>();
    data->entry("LevelName") = nbt::value::fromString("World " + std::to_string(number));
    data->entry("LastPlayed") = worldsBenchLong(1700000000000 + number);
    data->entry("GameType") = nbt::value(std::make_unique<nbt::tag_int>(number % 4));
    data->entry("DataVersion") = nbt::value(std::make_unique<nbt::tag_int>(3465));
    auto settings = std::make_unique<nbt::tag_compound>();
    // The LL suffix makes the product 64 bits wide, so a large world number does not overflow int.
    settings->entry("seed") = worldsBenchLong(number * 7919LL);
    data->entry("WorldGenSettings") = nbt::value(std::move(settings));
    auto player = std::make_unique<nbt::tag_compound>();
    for (int slot = 0; slot < 36; ++slot)
        player->entry("Slot" + std::to_string(slot)) = nbt::value::fromString("minecraft:stone");
    data->entry("Player") = nbt::value(std::move(player));
    nbt::tag_compound root;
    root.entry("Data") = nbt::value(std::move(data));
    std::ostringstream stream;
    nbt::io::write_named_tag(stream, "", root);
    return Gzip::compress(QByteArray::fromStdString(stream.str())).value_or(QByteArray());
}

bool worldsBenchWrite(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // The order matters: open does not create missing folders, so mkpath comes first. Comparing
    // the written size also catches a short write.
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

int worldsBenchGenerate(const QStringList &args)
{
    QTextStream err(stderr);
    bool isNumber = false;
    // value(0) gives an empty string when the argument is missing, which fails to parse and leads
    // to the usage text.
    const int count = args.value(0).toInt(&isNumber);
    if (!isNumber || count <= 0 || args.size() < 2) {
        err << "usage: worlds --generate N DIR\n";
        return 2;
    }
    const QByteArray region(64 * 1024, 'r');
    for (int i = 0; i < count; ++i) {
        const QString world = QStringLiteral("%1/World %2").arg(args.at(1)).arg(i, 4, 10, QLatin1Char('0'));
        bool written = worldsBenchWrite(world + QStringLiteral("/level.dat"), worldsBenchLevelDat(i));
        // Four files of 64 KiB give each world 256 KiB of region data for the size count. The
        // first failed write ends the loop.
        for (int r = 0; written && r < 4; ++r)
            written = worldsBenchWrite(world + QStringLiteral("/region/r.%1.0.mca").arg(r), region);
        if (!written) {
            err << "Cannot write world " << i << " in " << args.at(1) << '\n';
            return 1;
        }
    }
    QTextStream(stdout) << count << " worlds written to " << args.at(1) << '\n';
    return 0;
}

} // namespace

int worldsBench(const QStringList &args)
{
    if (args.value(0) == QLatin1String("--generate"))
        return worldsBenchGenerate(args.mid(1));
    QTextStream out(stdout);
    if (args.size() != 1) {
        QTextStream(stderr) << "usage: worlds DIR | --generate N DIR\n";
        return 2;
    }
    // Silences debug and info messages so that printing them does not add to the measured time.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    QElapsedTimer timer;
    timer.start();
    WorldList list(args.first(), nullptr);
    int filled = 0;
    // Connected before reload so that no signal is missed. The count relies on one dataChanged per
    // world: with three rows, the third signal ends the loop.
    QObject::connect(&list, &QAbstractItemModel::dataChanged, &list, [&list, &filled] {
        if (++filled == list.rowCount())
            QCoreApplication::quit();
    });
    if (!list.reload())
        return 1;
    // An empty folder has no row to fill, so no signal would ever end the loop.
    if (list.rowCount() > 0)
        QCoreApplication::exec();
    // Reads every name through the model, as a view would, before the elapsed time is taken.
    qint64 nameLength = 0;
    for (int row = 0; row < list.rowCount(); ++row)
        nameLength += list.index(row, 0).data().toString().size();
    out << list.rowCount() << " worlds listed with their level data in " << timer.elapsed() << " ms ("
        << nameLength << " characters of names)\n";
    return list.rowCount() > 0 ? 0 : 1;
}
