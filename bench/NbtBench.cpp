/*
 * Times the NBT reader and writer on one whole tag tree. nbtBench sends the arguments either to
 * generateFile, which builds a compound in memory and writes it uncompressed, or to readAndWrite,
 * which loads a file through GzipInputBuffer and writes the same tree out again. Both share
 * writeFile for the output and countTags for the number printed. Standard exceptions thrown on
 * either path are caught in nbtBench and become exit code 1.
 */
#include "core/nbt/TagArray.h"
#include "core/nbt/TagCompound.h"
#include "core/nbt/TagList.h"
#include "core/nbt/TagPrimitive.h"
#include "core/nbt/TagReader.h"
#include "core/nbt/TagString.h"
#include "core/nbt/TagWriter.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryFile>
#include <QTextStream>

#include <zlib.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

int nbtBench(const QStringList &args);

namespace {

constexpr std::size_t streamBufferSize = 1 << 20;

// Reads a file through zlib's gz reader, which passes plain files through unchanged, so both a
// gzip-compressed level.dat and a plain NBT file can be given.
class GzipInputBuffer : public std::streambuf {
public:
    explicit GzipInputBuffer(const QString &path) : m_file(gzopen(QFile::encodeName(path).constData(), "rb"))
    {
        // The size has to be set before the first read, because zlib allocates its buffers then.
        if (m_file)
            gzbuffer(m_file, unsigned(streamBufferSize));
    }
    ~GzipInputBuffer() override
    {
        if (m_file)
            gzclose(m_file);
    }
    GzipInputBuffer(const GzipInputBuffer &) = delete;
    GzipInputBuffer &operator=(const GzipInputBuffer &) = delete;

    bool isOpen() const { return m_file != nullptr; }

protected:
    // No get area is set at construction, so the very first read comes here too. gzread gives 0 at
    // the end and -1 on an error; both end the stream.
    int_type underflow() override
    {
        const int count = gzread(m_file, m_buffer.data(), unsigned(m_buffer.size()));
        if (count <= 0)
            return traits_type::eof();
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + count);
        // The conversion goes through unsigned char, so a data byte of 0xFF comes out as 255 and
        // is not mistaken for eof(), which is negative.
        return traits_type::to_int_type(m_buffer.front());
    }

private:
    gzFile m_file;
    std::vector<char> m_buffer = std::vector<char>(streamBufferSize);
};

// Counts the node itself and, by recursion, what lies below it. Arrays and strings count as one
// however long they are, and a compound entry without a tag adds nothing.
std::size_t countTags(const nbt::tag &node)
{
    std::size_t count = 1;
    if (node.type_id() == nbt::tag_type::Compound) {
        for (const auto &[key, element] : static_cast<const nbt::tag_compound &>(node))
            count += element ? countTags(*element.get()) : 0;
    } else if (node.type_id() == nbt::tag_type::List) {
        for (const nbt::value &element : static_cast<const nbt::tag_list &>(node))
            count += countTags(*element.get());
    }
    return count;
}

template <class T, class... Args>
nbt::value make(Args &&...args)
{
    return nbt::value(std::make_unique<T>(std::forward<Args>(args)...));
}

// One entry of the generated compound; the kinds take turns so that every reader path is timed.
nbt::value generatedEntry(int index)
{
    // Ten of the kinds are single tags; the list and the compound count 3 each with their two
    // elements, so twelve entries in a row make 16 tags.
    switch (index % 12) {
    case 0: return make<nbt::tag_byte>(std::int8_t(index));
    case 1: return make<nbt::tag_short>(std::int16_t(index));
    case 2: return make<nbt::tag_int>(index);
    // Widened before the shift, since the shifted value would leave the range of int from index
    // 2048 on.
    case 3: return make<nbt::tag_long>(std::int64_t(index) << 20);
    case 4: return make<nbt::tag_float>(float(index) / 3);
    case 5: return make<nbt::tag_double>(double(index) / 7);
    case 6: return make<nbt::tag_byte_array>(std::vector<std::int8_t>(16, std::int8_t(index)));
    case 7: return nbt::value::fromString("value " + std::to_string(index));
    case 8: {
        nbt::tag_list list;
        list.append(make<nbt::tag_int>(index));
        list.append(make<nbt::tag_int>(-index));
        return make<nbt::tag_list>(std::move(list));
    }
    case 9: {
        nbt::tag_compound compound;
        compound.insert_new("name", nbt::value::fromString("server " + std::to_string(index)));
        compound.insert_new("hidden", make<nbt::tag_byte>(std::int8_t(0)));
        return make<nbt::tag_compound>(std::move(compound));
    }
    case 10: return make<nbt::tag_int_array>(std::vector<std::int32_t>(8, index));
    default: return make<nbt::tag_long_array>(std::vector<std::int64_t>(4, index));
    }
}

// The root counts as the first tag. Whole entries are added until the target is reached, so the
// result can be up to two tags over: for 10, indexes 0 to 7 bring the count to 9 and the list at
// index 8 makes it 12. A target of 0 or 1 gives an empty root.
nbt::tag_compound generate(std::size_t tagCount)
{
    nbt::tag_compound root;
    std::size_t count = 1;
    for (int index = 0; count < tagCount; ++index) {
        nbt::value entry = generatedEntry(index);
        // Counted here because the entry is moved into the root below.
        count += countTags(*entry.get());
        char key[16];
        std::snprintf(key, sizeof(key), "tag%08d", index);
        root.insert_new(key, std::move(entry));
    }
    return root;
}

bool writeFile(const QString &path, const std::string &name, const nbt::tag &root)
{
    // Declared before the stream so that it outlives it: closing the stream may still write from
    // this buffer. It is also handed over before open(), as libstdc++ ignores a buffer set on an
    // open file.
    std::vector<char> buffer(streamBufferSize);
    std::ofstream out;
    out.rdbuf()->pubsetbuf(buffer.data(), std::streamsize(buffer.size()));
    out.open(QFile::encodeName(path).toStdString(), std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    nbt::io::write_named_tag(out, name, root);
    // Pushes the buffered rest out now, so that a full disk shows in the returned state and not
    // only when the stream is destroyed.
    out.flush();
    return bool(out);
}

int generateFile(const QStringList &args)
{
    QTextStream out(stdout);
    const QString path = args.value(1);
    bool ok = true;
    const std::size_t tagCount = args.size() > 2 ? args.at(2).toULongLong(&ok) : 1000000;
    if (path.isEmpty() || !ok) {
        QTextStream(stderr) << "usage: nbt --generate OUT [TAGS]\n";
        return 2;
    }
    const nbt::tag_compound root = generate(tagCount);
    if (!writeFile(path, "Generated", root)) {
        QTextStream(stderr) << "Cannot write " << path << '\n';
        return 1;
    }
    out << "generated " << countTags(root) << " tags in " << path << '\n';
    return 0;
}

int readAndWrite(const QString &path)
{
    QTextStream out(stdout);
    GzipInputBuffer buffer(path);
    if (!buffer.isOpen()) {
        QTextStream(stderr) << "Cannot open " << path << '\n';
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    std::istream in(&buffer);
    const auto [name, root] = nbt::io::load_root_compound(in);
    // restart() returns the reading time and begins the writing time, which therefore includes
    // creating the temporary file.
    const qint64 readMs = timer.restart();

    QTemporaryFile target;
    // open() gives the file its name; writeFile then opens that name a second time and truncates
    // it. The file is removed when target goes out of scope.
    if (!target.open() || !writeFile(target.fileName(), name, *root)) {
        QTextStream(stderr) << "Cannot write " << target.fileName() << '\n';
        return 1;
    }
    const qint64 writeMs = timer.elapsed();
    out << countTags(*root) << " tags; read " << readMs << " ms, written " << writeMs << " ms ("
        << target.size() << " bytes)\n";
    return 0;
}

} // namespace

// nbt FILE: reads the NBT file (gzip-compressed or not), writes it back to a temporary file
// and prints the tag count. nbt --generate OUT [TAGS]: writes a compound of about TAGS tags
// (one million by default) to OUT.
int nbtBench(const QStringList &args)
{
    if (args.isEmpty()) {
        QTextStream(stderr) << "usage: nbt FILE | nbt --generate OUT [TAGS]\n";
        return 2;
    }
    try {
        if (args.first() == QStringLiteral("--generate"))
            return generateFile(args);
        return readAndWrite(args.first());
    } catch (const std::exception &error) {
        QTextStream(stderr) << args.first() << ": " << error.what() << '\n';
        return 1;
    }
}
