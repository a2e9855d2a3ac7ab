#pragma once

#include "core/nbt/TagArray.h"
#include "core/nbt/TagCompound.h"
#include "core/nbt/TagList.h"
#include "core/nbt/TagPrimitive.h"
#include "core/nbt/TagReader.h"
#include "core/nbt/TagString.h"
#include "core/nbt/TagWriter.h"

#include <QByteArray>
#include <QtEndian>

#include <memory>
#include <sstream>
#include <string>
#include <utility>

// Hand-made NBT input, loading and writing with errors as text, and a sample tree: what the
// tests of the tags, the reader and the writer share.
namespace NbtFixtures {

using namespace nbt;

// Hand-made NBT bytes, big-endian.
class Bytes {
public:
    Bytes &u8(int byte)
    {
        m_data.append(char(byte));
        return *this;
    }
    template <class T>
    Bytes &number(T value)
    {
        char buffer[sizeof(T)];
        qToBigEndian(value, buffer);
        m_data.append(buffer, sizeof(T));
        return *this;
    }
    Bytes &i16(qint16 value) { return number(value); }
    Bytes &i32(qint32 value) { return number(value); }
    Bytes &text(const QByteArray &text) { return i16(qint16(text.size())).raw(text); }
    Bytes &named(tag_type type, const QByteArray &name) { return u8(int(type)).text(name); }
    Bytes &raw(const QByteArray &bytes)
    {
        m_data.append(bytes);
        return *this;
    }
    operator QByteArray() const { return m_data; }

private:
    QByteArray m_data;
};

// A root compound holding one entry, given as kind, key and raw payload bytes.
inline QByteArray rootWith(tag_type type, const QByteArray &payload)
{
    return Bytes().named(tag_type::Compound, "").named(type, "v").raw(payload).u8(0);
}

// The same without the root's end byte, for payloads that are cut short.
inline QByteArray entryAlone(tag_type type, const QByteArray &payload)
{
    return rootWith(type, payload).chopped(1);
}

inline QByteArray nameOf(tag_type type)
{
    const std::string_view name = type_name(type);
    return QByteArray(name.data(), qsizetype(name.size()));
}

inline std::pair<std::string, std::unique_ptr<tag_compound>> load(const QByteArray &bytes)
{
    std::istringstream stream(bytes.toStdString());
    return io::load_root_compound(stream);
}

// The message of the input_error the bytes give; other exceptions are faults of the reader.
inline QByteArray loadError(const QByteArray &bytes)
{
    std::istringstream stream(bytes.toStdString());
    try {
        io::load_root_compound(stream);
    } catch (const io::input_error &error) {
        // Every fault but the depth limit leaves the stream failed, as a failed read would.
        const QByteArray message = error.what();
        if (!stream.fail() && message != "Too deeply nested")
            return "stream not failed: " + message;
        return message;
    } catch (const std::exception &error) {
        return "unexpected exception: " + QByteArray(error.what());
    }
    return "no error";
}

inline QByteArray write(const std::string &name, const tag &root)
{
    std::ostringstream stream;
    io::write_named_tag(stream, name, root);
    return QByteArray::fromStdString(stream.str());
}

// Root compound, D-1 nested lists, an int at depth D.
inline QByteArray nestedLists(int depth)
{
    Bytes bytes;
    bytes.named(tag_type::Compound, "").named(tag_type::List, "a");
    for (int level = 1; level < depth - 1; ++level)
        bytes.u8(int(tag_type::List)).i32(1);
    return bytes.u8(int(tag_type::Int)).i32(1).i32(7).u8(0);
}

// Root compound, D-1 nested compounds, an int at depth D.
inline QByteArray nestedCompounds(int depth)
{
    Bytes bytes;
    bytes.named(tag_type::Compound, "");
    for (int level = 1; level < depth; ++level)
        bytes.named(tag_type::Compound, "a");
    bytes.named(tag_type::Int, "a").i32(7);
    for (int level = 0; level < depth; ++level)
        bytes.u8(0);
    return bytes;
}

// A root compound holding one list of count elements, each the given payload bytes.
inline QByteArray rootWithList(tag_type contentType, qint32 count, const QByteArray &element)
{
    return Bytes()
        .named(tag_type::Compound, "")
        .named(tag_type::List, "v")
        .u8(int(contentType))
        .i32(count)
        .raw(element.repeated(element.isEmpty() ? 0 : count))
        .u8(0);
}

template <class T, class... Args>
inline value make(Args &&...args)
{
    return value(std::make_unique<T>(std::forward<Args>(args)...));
}

// One entry of every kind, nested lists and compounds, an empty key and non-ASCII text.
inline tag_compound sampleTree()
{
    tag_compound root;
    root.insert_new("byte", make<tag_byte>(-5));
    root.insert_new("short", make<tag_short>(-30000));
    root.insert_new("int", make<tag_int>(0x01020304));
    root.insert_new("long", make<tag_long>(-(qint64(1) << 40)));
    root.insert_new("float", make<tag_float>(1.5f));
    root.insert_new("double", make<tag_double>(-0.125));
    root.insert_new("bytes", make<tag_byte_array>(std::vector<std::int8_t>{1, -2, 3}));
    root.insert_new("ints", make<tag_int_array>(std::vector<std::int32_t>{-1, 65536}));
    root.insert_new("longs", make<tag_long_array>(std::vector<std::int64_t>{qint64(1) << 62}));
    root.insert_new("", value::fromString("h\xc3\xa9llo"));
    tag_list numbers;
    numbers.append(make<tag_int>(1));
    numbers.append(make<tag_int>(2));
    root.insert_new("numbers", make<tag_list>(numbers));
    root.insert_new("unfixed", make<tag_list>());
    tag_list nested;
    nested.append(make<tag_list>(numbers));
    nested.append(make<tag_list>());
    root.insert_new("nested", make<tag_list>(std::move(nested)));
    tag_compound server;
    server.insert_new("name", value::fromString("Home"));
    server.insert_new("ip", value::fromString("localhost:25565"));
    tag_list servers;
    servers.append(make<tag_compound>(server));
    root.insert_new("servers", make<tag_list>(std::move(servers)));
    root.insert_new("child", make<tag_compound>(std::move(server)));
    return root;
}

} // namespace NbtFixtures
