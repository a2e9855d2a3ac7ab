/*
 * Writes a folder of synthetic mod jars, or loads such a folder into the mod folder model and
 * times it. Generating and loading are separate runs, so the cost of writing the jars is not in
 * the measured time. The descriptor kind follows from the mod's number, and the logo's path
 * follows from the descriptor's path; both must agree or the logo named in a descriptor is not in
 * its jar. The functions in ModJarSamples give other benches the same descriptors, logo and
 * waiting loop.
 */
#include "bench/ModJarSamples.h"
#include "core/archive/ArchiveWriter.h"
#include "minecraft/mod/ModFolderModel.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTextStream>

// Lists a folder of mod jars into the mod folder model and waits until every jar's descriptor
// is read and the dependency relations are built, as the mods page does when it opens.

namespace {

// Bytes that do not compress, as class files and textures mostly do not once packed.
QByteArray noiseBytes(QRandomGenerator &generator, qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    auto *words = reinterpret_cast<quint32 *>(bytes.data());
    // The count is in 32-bit words, not bytes: 4096 bytes take 1024 words.
    generator.fillRange(words, size / qsizetype(sizeof(quint32)));
    return bytes;
}

// A 128 x 128 logo of coloured noise: a PNG of the size real mod logos have.
QByteArray noiseLogo(QRandomGenerator &generator)
{
    QImage image(128, 128, QImage::Format_RGB32);
    // Each channel is noise of 0 to 63 plus 0, 64 or 128 by 16-pixel tile, so it peaks at 191 and
    // never carries into the next channel. The pixel at x 40, y 0 lies in tile 2 + 0 and gets 128
    // added; at x 40, y 20 the sum is 3, which wraps to 0.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (generator.generate() & 0x3f3f3f) + 0x404040 * ((x / 16 + y / 16) % 3));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One to six quoted names joined by commas, without brackets, because the JSON templates supply
// those. Mod 8 gets 1 + 8 % 6 = 3 authors, from "Author 8-0" to "Author 8-2".
QString benchAuthors(int i)
{
    QStringList authors;
    for (int a = 0; a < 1 + i % 6; ++a)
        authors << QStringLiteral("\"Author %1-%2\"").arg(i).arg(a);
    return authors.join(QLatin1Char(','));
}

// The descriptor of mod i, of one of the four common kinds, with what real ones carry.
QPair<QString, QByteArray> benchDescriptor(int i, int count)
{
    const QString id = QStringLiteral("mod%1").arg(i);
    // The remainder keeps the number below count, so the dependency is always a mod of the same
    // folder: of 100 mods, mod5 requires mod38. count must not be zero.
    const QString dependency = QStringLiteral("mod%1").arg((i * 7 + 3) % count);
    // Repeated 20 to 59 times, 25 characters each, so descriptions run from 500 to 1475
    // characters.
    const QString description = QStringLiteral("Adds things to the game. ").repeated(20 + i % 40);
    switch (i % 4) {
    case 0:
        // Each arg() fills the lowest place marker left, so the order of the calls matters: id,
        // number, then the texts. The texts go in with one call, so that nothing inside one of
        // them can be taken for a marker.
        return {QStringLiteral("fabric.mod.json"),
                QStringLiteral(R"({"schemaVersion":1,"id":"%1","version":"1.%2.0","name":"Mod %2",)"
                               R"("description":"%3","authors":[%4],)"
                               R"("contact":{"homepage":"https://example.org/%1","issues":"https://example.org/%1/issues",)"
                               R"("sources":"https://example.org/%1/src"},"license":"MIT","icon":"assets/%1/icon.png",)"
                               R"("environment":"*","entrypoints":{"main":["org.example.%1.Main"],)"
                               R"("client":["org.example.%1.Client"]},"mixins":["%1.mixins.json"],)"
                               R"("depends":{"fabricloader":">=0.15","minecraft":"~1.20.1","fabric-api":"*","%5":"*"}})")
                    .arg(id).arg(i).arg(description, benchAuthors(i), dependency)
                    .toUtf8()};
    case 1:
        // This kind has a single author string built from the number, so %4 is the dependency
        // here, not the author list. The logo lies at the root of the jar, where logoPath() puts
        // it for a path under META-INF.
        return {QStringLiteral("META-INF/mods.toml"),
                QStringLiteral("modLoader=\"javafml\"\nloaderVersion=\"[47,)\"\nlicense=\"MIT\"\n"
                               "issueTrackerURL=\"https://example.org/%1/issues\"\n"
                               "[[mods]]\nmodId=\"%1\"\nversion=\"1.%2.0\"\ndisplayName=\"Mod %2\"\n"
                               "displayURL=\"https://example.org/%1\"\nlogoFile=\"icon.png\"\nauthors=\"Author %2\"\n"
                               "description='''\n%3\n'''\n"
                               "[[dependencies.%1]]\nmodId=\"forge\"\nmandatory=true\nversionRange=\"[47,)\"\n"
                               "ordering=\"NONE\"\nside=\"BOTH\"\n"
                               "[[dependencies.%1]]\nmodId=\"minecraft\"\nmandatory=true\nversionRange=\"[1.20.1]\"\n"
                               "ordering=\"NONE\"\nside=\"BOTH\"\n"
                               "[[dependencies.%1]]\nmodId=\"%4\"\nmandatory=true\nversionRange=\"*\"\n"
                               "ordering=\"AFTER\"\nside=\"BOTH\"\n")
                    .arg(id).arg(i).arg(description, dependency)
                    .toUtf8()};
    case 2:
        // The "depends" array mixes an object with plain strings, so the reader has to handle both
        // forms.
        return {QStringLiteral("quilt.mod.json"),
                QStringLiteral(R"({"schema_version":1,"quilt_loader":{"group":"org.example","id":"%1",)"
                               R"("version":"1.%2.0","metadata":{"name":"Mod %2","description":"%3",)"
                               R"("contributors":{"Author %2":"Owner"},"contact":{"homepage":"https://example.org/%1"},)"
                               R"("license":"MIT","icon":"assets/%1/icon.png"},"intermediate_mappings":"net.fabricmc:intermediary",)"
                               R"("depends":[{"id":"quilt_loader","versions":">=0.19"},"minecraft","%4"]}})")
                    .arg(id).arg(i).arg(description, dependency)
                    .toUtf8()};
    // Reached for i % 4 == 3. The root of this document is an array with one mod, not an object.
    default:
        return {QStringLiteral("mcmod.info"),
                QStringLiteral(R"([{"modid":"%1","name":"Mod %2","description":"%3","version":"1.%2.0",)"
                               R"("mcversion":"1.12.2","url":"https://example.org/%1","authorList":[%4],)"
                               R"("logoFile":"icon.png","requiredMods":["%5"],"dependencies":[]}])")
                    .arg(id).arg(i).arg(description, benchAuthors(i), dependency)
                    .toUtf8()};
    }
}

// Jars of 1 to 5 MB laid out as the build tools lay them out: the manifest first, the classes,
// then the resources with the descriptor and the logo.
int generateMods(const QStringList &args)
{
    QTextStream err(stderr);
    bool isNumber = false;
    // The "--generate" flag is already cut off, so N comes first. value() gives an empty string
    // when it is missing, which fails the conversion and leads to the usage text.
    const int count = args.value(0).toInt(&isNumber);
    if (!isNumber || count <= 0 || args.size() < 2) {
        err << "usage: mods --generate N DIR\n";
        return 2;
    }
    const QString root = args.at(1);
    if (!QDir().mkpath(root)) {
        err << "Cannot create " << root << '\n';
        return 1;
    }
    // The fixed seed gives the same logo and jar sizes on every run, so timings can be compared.
    // The logo has to be drawn first: ModJarSamples::logo() gets the same picture from a fresh
    // generator with this seed.
    QRandomGenerator generator(1234);
    const QByteArray logo = noiseLogo(generator);
    for (int i = 0; i < count; ++i) {
        // Numbers are padded to four digits, as in mod-0007.jar, so names sort in the order of the
        // numbers up to 9999.
        ZLRZip::ArchiveWriter jar(QStringLiteral("%1/mod-%2.jar").arg(root).arg(i, 4, 10, QLatin1Char('0')));
        auto written = jar.open();
        // After the first failure the later calls do nothing, and written keeps that first error
        // for the message below.
        const auto add = [&jar, &written](const QString &name, const QByteArray &bytes) {
            if (written)
                written = jar.addFile(name, bytes);
        };
        add(QStringLiteral("META-INF/MANIFEST.MF"),
            QByteArray("Manifest-Version: 1.0\r\nImplementation-Version: 1.0.0\r\n\r\n"));
        // From 1 MiB to just under 5 MiB, since bounded() excludes its upper end. The last class
        // may carry the total past this by less than 16 KiB.
        const qint64 size = 1024 * 1024 + qint64(generator.bounded(4 * 1024 * 1024));
        qint64 classBytes = 0;
        for (int c = 0; classBytes < size; ++c) {
            const qsizetype classSize = 2048 + generator.bounded(14 * 1024);
            // Forty classes share a package: class 85 goes to pkg2.
            add(QStringLiteral("org/example/mod%1/pkg%2/Class%3.class").arg(i).arg(c / 40).arg(c),
                noiseBytes(generator, classSize));
            // Counted even when the write failed, so the loop still ends.
            classBytes += classSize;
        }
        const auto descriptor = benchDescriptor(i, count);
        add(descriptor.first, descriptor.second);
        add(ModJarSamples::logoPath(i, descriptor.first), logo);
        // Closing can fail too, so its result replaces the earlier success and is checked with the
        // rest.
        if (written)
            written = jar.close();
        if (!written) {
            err << "Cannot write mod " << i << " in " << root << ": " << written.error() << '\n';
            return 1;
        }
    }
    QTextStream(stdout) << count << " mod jars written to " << root << '\n';
    return 0;
}

} // namespace

// Pass the same count for all jars of a folder, or a descriptor may require a mod that is not
// there.
QPair<QString, QByteArray> ModJarSamples::descriptor(int i, int count)
{
    return benchDescriptor(i, count);
}

QByteArray ModJarSamples::logo()
{
    QRandomGenerator generator(1234);
    return noiseLogo(generator);
}

// Goes by the descriptor's path, so a new kind in benchDescriptor() needs its logo place here as
// well. Mod 8 has a fabric.mod.json and gets assets/mod8/icon.png; mod 9 has a mods.toml and gets
// icon.png.
QString ModJarSamples::logoPath(int i, const QString &descriptorPath)
{
    return descriptorPath.startsWith(QLatin1String("META-INF")) || descriptorPath == QLatin1String("mcmod.info")
               ? QStringLiteral("icon.png")
               : QStringLiteral("assets/mod%1/icon.png").arg(i);
}

// Blocks in a nested event loop on the calling thread. quit() has no effect before exec(), so this
// relies on the last signal arriving from the loop and not from within update().
void ModJarSamples::loadAll(ModFolderModel &model)
{
    QEventLoop loop;
    // Every parse end is followed by the rebuild of the relations; the last one leaves no mod
    // being read.
    const auto parsed = [&model] {
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.resourceAtRow(row).isResolving())
                return false;
        return true;
    };
    // A model without rows counts as parsed, so a check made before the listing would end the wait
    // too early.
    bool listed = false;
    // Also ends the wait for an empty folder, where no parse will ever finish.
    QObject::connect(&model, &ResourceFolderModel::updateFinished, &loop, [&] {
        listed = true;
        if (parsed())
            loop.quit();
    });
    QObject::connect(&model, &ResourceFolderModel::parseFinished, &loop, [&] {
        if (listed && parsed())
            loop.quit();
    });
    // Started only after both connections are made, so no signal is missed.
    model.update();
    loop.exec();
}

int modsBench(const QStringList &args)
{
    if (args.value(0) == QLatin1String("--generate"))
        return generateMods(args.mid(1));
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "usage: mods DIR | --generate N DIR\n";
        return 2;
    }
    // Log output would otherwise be part of the measured time.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    QElapsedTimer timer;
    // Runs from before the model is constructed until the result is printed, so the counting loop
    // below is included.
    timer.start();
    ModFolderModel model(QDir(args.first()), nullptr, false, false);
    ModJarSamples::loadAll(model);

    int valid = 0;
    qint64 dependencies = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        // The cast is unchecked and relies on every row of this model holding a Mod.
        const auto &mod = static_cast<const Mod &>(model.resourceAtRow(row));
        valid += mod.valid() ? 1 : 0;
        // Takes the number the column displays; a cell without a number adds 0.
        dependencies += model.index(row, ModFolderModel::RequiresColumn).data().toInt();
    }
    out << model.rowCount() << " mods listed, " << valid << " read, " << dependencies << " dependencies in "
        << timer.elapsed() << " ms\n";
    // A folder in which no mod could be read, an empty one included, counts as a failed run.
    return valid > 0 ? 0 : 1;
}
