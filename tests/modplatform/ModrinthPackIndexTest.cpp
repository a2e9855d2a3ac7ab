/*
 * Runs Modrinth pack indexes through parseIndex(), readIndex() and buildIndex() and compares
 * either the resulting lists or the exact error text. The helpers at the top build a minimal valid
 * index, so a test row changes just the part it is about. Qt Test calls each "_data" slot before
 * the slot of the same name and then runs that slot once per row. IndexContent decides how much is
 * demanded: with FilesOnly the dependencies may be absent, with WithPackData they may not. The
 * last tests feed an exported pack back to the reader and pin the written bytes.
 */
#include "modplatform/modrinth/ModrinthPackIndex.h"

#include "tests/common/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Modrinth;

namespace {

// The reader refuses a SHA-512 that is not 128 hexadecimal digits, so these stand-alone values
// have exactly that length and use only the digits a and b.
const QString sha512A = QString(128, QLatin1Char('a'));
const QString sha512B = QString(128, QLatin1Char('b'));

// An undefined env means the entry has no "env" key at all, which is a different input from an
// empty env object.
QJsonObject fileEntry(const QString &path, const QJsonValue &env = QJsonValue::Undefined,
                      const QJsonArray &downloads = {QStringLiteral("https://cdn.modrinth.com/f")})
{
    QJsonObject entry{{"path", path},
                      {"hashes", QJsonObject{{"sha1", "00"}, {"sha512", sha512A}}},
                      {"downloads", downloads}};
    if (!env.isUndefined())
        entry.insert("env", env);
    return entry;
}

// The files parameter is a plain JSON value and not an array, so that a test can also pass
// something of the wrong type, such as text.
QByteArray indexWith(const QJsonValue &files, const QJsonObject &extra = {})
{
    QJsonObject root{{"formatVersion", 1},
                     {"game", "minecraft"},
                     {"versionId", "v1"},
                     {"name", "Pack"},
                     {"dependencies", QJsonObject{{"minecraft", "1.20.1"}}},
                     {"files", files}};
    // Inserting under an existing key replaces its value, so extra overrides the defaults above.
    // Objects are not merged: passing dependencies of {"forge": 47} also removes the default
    // "minecraft" entry.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        root.insert(it.key(), it.value());
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Keeps the order of the list, so comparing the result checks the order of the files as well as
// their names.
QStringList pathsOf(const QList<PackIndexFile> &files)
{
    QStringList paths;
    for (const PackIndexFile &file : files)
        paths << file.path;
    return paths;
}

} // namespace

class ModrinthPackIndexTest : public QObject {
    Q_OBJECT

private slots:
    // The "client" word decides the outcome. A missing or empty env counts as required, and so
    // does a word the reader does not know, so a file is not lost over an unfamiliar value.
    void readsFilesBySide_data()
    {
        QTest::addColumn<QJsonValue>("env");
        QTest::addColumn<QString>("kind"); // required, optional or dropped
        QTest::newRow("no env") << QJsonValue(QJsonValue::Undefined) << "required";
        QTest::newRow("empty env") << QJsonValue(QJsonObject{}) << "required";
        QTest::newRow("client required") << QJsonValue(QJsonObject{{"client", "required"}}) << "required";
        QTest::newRow("client optional") << QJsonValue(QJsonObject{{"client", "optional"}}) << "optional";
        QTest::newRow("client unsupported")
            << QJsonValue(QJsonObject{{"client", "unsupported"}, {"server", "required"}}) << "dropped";
        // An env that names only the server drops the file, unlike an empty env, which keeps it as
        // required.
        QTest::newRow("server only named") << QJsonValue(QJsonObject{{"server", "required"}}) << "dropped";
        QTest::newRow("unknown client word") << QJsonValue(QJsonObject{{"client", "maybe"}}) << "required";
    }

    void readsFilesBySide()
    {
        QFETCH(QJsonValue, env);
        QFETCH(QString, kind);
        // The entry's path has a backslash while the expected paths have a slash, so each row that
        // keeps the file also checks that separators are converted.
        const auto index = parseIndex(indexWith(QJsonArray{fileEntry("mods\\a.jar", env)}), IndexContent::FilesOnly);
        QVERIFY2(index, qPrintable(index.error()));
        // Both lists are compared in every row: a dropped file must be in neither, and a kept one
        // must not turn up in both.
        QCOMPARE(pathsOf(index->requiredFiles), kind == "required" ? QStringList{"mods/a.jar"} : QStringList{});
        QCOMPARE(pathsOf(index->optionalFiles), kind == "optional" ? QStringList{"mods/a.jar"} : QStringList{});
    }

    // Addresses that cannot be used are skipped as long as one usable address remains, wherever it
    // stands in the list. Reading fails only when addresses were given and none of them is kept.
    void readsDownloadAddresses_data()
    {
        QTest::addColumn<QStringList>("downloads");
        QTest::addColumn<QStringList>("kept"); // empty with an error: the reading fails
        QTest::addColumn<QString>("error");
        const QString good = "https://cdn.modrinth.com/data/x/a.jar";
        // The space inside the host name is what makes this address malformed.
        const QString bad = "https://exa mple.com/a.jar";
        QTest::newRow("one good") << QStringList{good} << QStringList{good} << "";
        QTest::newRow("bad then good") << QStringList{bad, good} << QStringList{good} << "";
        QTest::newRow("good then bad") << QStringList{good, bad} << QStringList{good} << "";
        // A malformed address gets its own message; well-formed addresses of the wrong scheme, as
        // in the two rows named "only plain http" and "file address", share another.
        QTest::newRow("only bad") << QStringList{bad} << QStringList{}
                                  << "Download URL for mods/a.jar is not a correctly formatted URL";
        QTest::newRow("plain http elsewhere skipped")
            << QStringList{"http://cdn.example/a.jar", good} << QStringList{good} << "";
        QTest::newRow("only plain http") << QStringList{"http://cdn.example/a.jar"} << QStringList{}
                                         << "No download URL for mods/a.jar is an https address";
        QTest::newRow("file address") << QStringList{"file:///etc/passwd"} << QStringList{}
                                      << "No download URL for mods/a.jar is an https address";
        // Plain http is accepted for the loopback address, which lets a local test server act as
        // the download host.
        QTest::newRow("http to loopback") << QStringList{"http://127.0.0.1:9/a.jar"}
                                          << QStringList{"http://127.0.0.1:9/a.jar"} << "";
        // An empty list is no error, in contrast to a list whose addresses were all rejected.
        QTest::newRow("none") << QStringList{} << QStringList{} << "";
    }

    void readsDownloadAddresses()
    {
        QFETCH(QStringList, downloads);
        QFETCH(QStringList, kept);
        QFETCH(QString, error);
        const auto index = parseIndex(
            indexWith(QJsonArray{fileEntry("mods/a.jar", QJsonValue::Undefined, QJsonArray::fromStringList(downloads))}),
            IndexContent::FilesOnly);
        // A row expects success exactly when its error text is empty, so this one comparison
        // covers both outcomes.
        QCOMPARE(index.has_value(), error.isEmpty());
        // A failed result holds no index, so the test has to stop here before index is
        // dereferenced below.
        if (!index) {
            QCOMPARE(index.error(), error);
            return;
        }
        QStringList urls;
        // Asking for value(0) gives a default entry when the list is empty, so a lost file shows
        // up as a failed comparison and not as an access out of range.
        for (const QUrl &url : index->requiredFiles.value(0).downloads)
            urls << url.toString();
        QCOMPARE(urls, kept);
    }

    // Each row pairs an input with the complete message expected for it. Rows that break one field
    // go through indexWith(); rows that need a key to be missing from the root are written as raw
    // JSON, because indexWith() puts all of its keys in.
    void refusesBrokenIndexes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QJsonArray noFiles;
        // The input is a single opening brace, so the parser gives up at offset 1; the reason
        // after it is the text Qt has for that error.
        QTest::newRow("not json") << QByteArray("{") << "modrinth.index.json: Error parsing JSON at: 1 reason: "
                                                         "unterminated object";
        QTest::newRow("not an object") << QByteArray("[]") << "modrinth.index.json is not an object";
        QTest::newRow("format 2") << indexWith(noFiles, {{"formatVersion", 2}}) << "Unknown format version: 2";
        // A number written as text is not converted: "1" is refused even though the number 1 is
        // the accepted version.
        QTest::newRow("format text") << indexWith(noFiles, {{"formatVersion", "1"}})
                                     << "modrinth.index.json is not a double";
        QTest::newRow("other game") << indexWith(noFiles, {{"game", "other"}}) << "Unknown game: other";
        QTest::newRow("game in capitals") << indexWith(noFiles, {{"game", "Minecraft"}}) << "Unknown game: Minecraft";
        QTest::newRow("no files") << QByteArray(R"({"formatVersion":1,"game":"minecraft","dependencies":{}})")
                                  << "modrinth.index.json is missing from its parent object";
        QTest::newRow("file not an object") << indexWith(QJsonArray{1}) << "modrinth.index.json is not an object";
        QTest::newRow("no path") << indexWith(QJsonArray{QJsonObject{{"hashes", QJsonObject{{"sha512", sha512A}}}}})
                                 << "'path' is missing from its parent object";
        QTest::newRow("no hashes") << indexWith(QJsonArray{QJsonObject{{"path", "a"}}})
                                   << "'hashes' is missing from its parent object";
        QTest::newRow("no sha512") << indexWith(QJsonArray{QJsonObject{{"path", "a"}, {"hashes", QJsonObject{}}}})
                                   << "'sha512' is missing from its parent object";
        // The value fails on both counts, with two characters in place of 128 and z not being a
        // hexadecimal digit. The message names the path, so the bad entry can be found.
        QTest::newRow("sha512 not hex")
            << indexWith(QJsonArray{QJsonObject{{"path", "a"}, {"hashes", QJsonObject{{"sha512", "zz"}}}}})
            << "The SHA-512 of a is not 128 hexadecimal digits";
        QTest::newRow("no dependencies")
            << QByteArray(R"({"formatVersion":1,"game":"minecraft","files":[]})")
            << "modrinth.index.json is missing from its parent object";
        QTest::newRow("dependency not text") << indexWith(noFiles, {{"dependencies", QJsonObject{{"forge", 47}}}})
                                             << "Forge version is not a string";
        QTest::newRow("unknown dependency")
            << indexWith(noFiles, {{"dependencies", QJsonObject{{"liteloader", "1"}}}})
            << "Unknown dependency type: liteloader";
    }

    void refusesBrokenIndexes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        // WithPackData is needed for the rows about dependencies, since FilesOnly accepts an index
        // that has none.
        const auto index = parseIndex(bytes, IndexContent::WithPackData);
        QVERIFY(!index);
        QCOMPARE(index.error(), error);
    }

    // The bytes are the same as in the "no dependencies" row above, which WithPackData refuses.
    // Here they are accepted, and the name stays empty as the input has none.
    void readsWithoutPackDataIgnoringDependencies()
    {
        const auto index = parseIndex(QByteArray(R"({"formatVersion":1,"game":"minecraft","files":[]})"),
                                      IndexContent::FilesOnly);
        QVERIFY2(index, qPrintable(index.error()));
        QVERIFY(index->name.isEmpty());
    }

    void readsFilesGivenAsTextAsNoFiles()
    {
        // A "files" value of the wrong type reads as an empty list, whereas a missing "files" key
        // is an error. The rest of the index is still read, with "minecraft" turned into the
        // component uid "net.minecraft".
        const auto index = parseIndex(indexWith("mods/a.jar"), IndexContent::WithPackData);
        QVERIFY2(index, qPrintable(index.error()));
        QVERIFY(index->requiredFiles.isEmpty());
        QCOMPARE(index->components.value("net.minecraft"), "1.20.1");
    }

    void readsFileFromDisk()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("modrinth.index.json");
        // The file does not exist yet, so both calls must fail. Only the start of the message is
        // compared, because the rest depends on the system's own error text.
        QVERIFY(!readIndex(path, IndexContent::FilesOnly));
        QVERIFY(readIndex(path, IndexContent::FilesOnly).error().startsWith("modrinth.index.json: Error reading file: "));
        QVERIFY(TestFiles::write(path, indexWith(QJsonArray{fileEntry("config/a.cfg")})));
        const auto index = readIndex(path, IndexContent::WithPackData);
        QVERIFY2(index, qPrintable(index.error()));
        // The hash is kept as raw bytes and not as text: 128 digits become 64 bytes.
        QCOMPARE(index->requiredFiles.value(0).sha512, QByteArray::fromHex(sha512A.toLatin1()));
    }

    // What the export writes, the installer reads back as the same pack.
    void roundTrip_data()
    {
        QTest::addColumn<bool>("optionalFiles");
        QTest::addColumn<QStringList>("required");
        QTest::addColumn<QStringList>("optional");
        // With optional files on, "mods/x.jar.disabled" loses its ending and comes back as
        // optional "mods/x.jar". With them off, it keeps its full name and is required.
        QTest::newRow("with optional files") << true << QStringList{"config/b.zip", "mods/c.jar"}
                                             << QStringList{"mods/x.jar"};
        QTest::newRow("without optional files")
            << false << QStringList{"config/b.zip", "mods/c.jar", "mods/x.jar.disabled"} << QStringList{};
    }

    void roundTrip()
    {
        QFETCH(bool, optionalFiles);
        QFETCH(QStringList, required);
        QFETCH(QStringList, optional);
        ExportedPack pack;
        pack.name = "Pack";
        pack.versionId = "2.0";
        // The index has no dependency name for "other.uid", so that component is left out on
        // export and only the other two are expected back.
        pack.components = {{"net.minecraft", "1.20.1"}, {"net.fabricmc.fabric-loader", "0.15.0"}, {"other.uid", "1"}};
        pack.optionalFiles = optionalFiles;
        // The files are given in reverse order of path and are expected back sorted by it. The
        // entry "config/b.zip" has the same true flag as the disabled jar but stays required, so
        // the flag alone does not make a file optional.
        pack.files = {{"mods/x.jar.disabled", "01", sha512B, "https://cdn.modrinth.com/x", 5, true},
                      {"mods/c.jar", "02", sha512A, "https://cdn.modrinth.com/c", 6, false},
                      {"config/b.zip", "03", sha512A, "https://cdn.modrinth.com/b", 7, true}};
        const QByteArray bytes = buildIndex(pack);
        const auto index = parseIndex(bytes, IndexContent::WithPackData);
        QVERIFY2(index, qPrintable(index.error()));
        QCOMPARE(index->name, pack.name);
        QCOMPARE(index->versionId, pack.versionId);
        QCOMPARE(index->components,
                 (QMap<QString, QString>{{"net.minecraft", "1.20.1"}, {"net.fabricmc.fabric-loader", "0.15.0"}}));
        QCOMPARE(pathsOf(index->requiredFiles), required);
        QCOMPARE(pathsOf(index->optionalFiles), optional);
        QCOMPARE(index->requiredFiles.first().downloads, QList<QUrl>{QUrl("https://cdn.modrinth.com/b")});
    }

    void writesCompactSortedIndex()
    {
        ExportedPack pack;
        pack.name = "P";
        pack.optionalFiles = true;
        // The size is above 2147483647, the largest signed 32-bit value, so it would come out
        // wrong if it passed through a 32-bit int. The short hash is fine here because the result
        // is not read back by parseIndex().
        pack.files = {{"mods/x.jar.disabled", "01", "ab", "https://h/x", 3000000000LL, true}};
        // Comparing whole bytes works because QJsonObject writes its keys in sorted order. It also
        // shows that an unset versionId is written as empty text, while an unset summary is left
        // out.
        QCOMPARE(buildIndex(pack),
                 QByteArray(R"({"dependencies":{},"files":[{"downloads":["https://h/x"],)"
                            R"("env":{"client":"optional","server":"unsupported"},"fileSize":3000000000,)"
                            R"("hashes":{"sha1":"01","sha512":"ab"},"path":"mods/x.jar"}],"formatVersion":1,)"
                            R"("game":"minecraft","name":"P","versionId":""})"));
        pack.summary = "Hello";
        QVERIFY(buildIndex(pack).contains(R"("summary":"Hello")"));
    }
};

QTEST_GUILESS_MAIN(ModrinthPackIndexTest)
#include "ModrinthPackIndexTest.moc"
