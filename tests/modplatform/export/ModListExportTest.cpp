/*
 * Pins the exact text that the mod list writers produce for HTML, Markdown, plain text, JSON, CSV
 * and a custom line template. Each row describes mods as ModSpec values, from which real Mod
 * objects are built; entriesOf turns those into entries, and one writer turns the entries into a
 * string that is compared whole. A change of spacing, escaping or order in a writer therefore
 * shows up here.
 */
#include "modplatform/export/ModListExport.h"

#include "minecraft/modindex/Packwiz.h"

#include <QTest>

#include <memory>

using namespace ModListExport;

namespace {

// Rows fill this by position, so reordering the fields would silently change what they mean. A
// field left empty stands for a value the mod does not have.
struct ModSpec {
    QString file;
    QString name;
    QString url;
    QString version;
    QStringList authors;
    QString modId;
};

// No file is created at the path; its last part is what the writers print as the file name.
Mod::Ptr makeMod(const ModSpec &spec)
{
    auto mod = std::make_shared<Mod>(QFileInfo(QStringLiteral("/instance/mods/") + spec.file));
    ModDetails details;
    details.name = spec.name;
    details.homeUrl = spec.url;
    details.version = spec.version;
    details.authors = spec.authors;
    details.modId = spec.modId;
    mod->setDetails(details);
    return mod;
}

// One mod has a value for each field, the other only a file and a name, so the same writers can be
// checked with and without values.
const ModSpec full{"F.jar", "A", "https://u.example/a", "7", {"X", "Y"}, "a"};
const ModSpec bare{"b.jar", "B", {}, {}, {}, {}};

enum Writer { HtmlWriter, MarkdownWriter, PlainWriter, JsonWriter, CsvWriter };

// Sends each format through the same entriesOf step. The return after the switch is reached only
// by a value outside the enum.
QString write(Writer writer, const QList<Mod *> &list, int fields)
{
    const QList<Entry> mods = entriesOf(list);
    switch (writer) {
    case HtmlWriter:
        return toHtml(mods, fields);
    case MarkdownWriter:
        return toMarkdown(mods, fields);
    case PlainWriter:
        return toPlainText(mods, fields);
    case JsonWriter:
        return toJson(mods, fields);
    case CsvWriter:
        return toCsv(mods, fields);
    }
    return {};
}

} // namespace

// Lets both types travel through test data columns. It has to stand at global scope and before the
// class, whose bodies already use the types with addColumn and QFETCH.
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(ModSpec)

class ModListExportTest : public QObject {
    Q_OBJECT

private slots:
    void writesEachFormat_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<QList<ModSpec>>("mods");
        QTest::addColumn<int>("fields");
        QTest::addColumn<QString>("expected");
        // The name has no flag because it is always written: the "no fields" rows pass 0 and still
        // expect "A".
        const int all = Authors | Url | Version | FileName;
        const QList<ModSpec> one{full};
        const QList<ModSpec> none;

        QTest::newRow("html, all fields") << HtmlWriter << one << all
            << "<html><body><ul>\n\t<li><a href=\"https://u.example/a\">A</a> [7] by X, Y (F.jar)</li>\n</ul></body></html>";
        // The dot is escaped in the file name but not in the link target, where it has no special
        // meaning.
        QTest::newRow("markdown, all fields") << MarkdownWriter << one << all
            << "- [A](https://u.example/a) [7] by X, Y (F\\.jar)";
        QTest::newRow("plain, all fields") << PlainWriter << one << all << "A (https://u.example/a) [7] by X, Y (F.jar)";
        // Columns run name, address, version, authors, file. Two authors share one column joined
        // by a comma, which is why that value is quoted.
        QTest::newRow("csv, all fields") << CsvWriter << one << all << "A,https://u.example/a,7,\"X,Y\",F.jar";
        // Keys come in alphabetical order, as QJsonObject keeps them, and authors are an array
        // instead of a joined string.
        QTest::newRow("json, all fields") << JsonWriter << one << all
            << "[\n    {\n        \"authors\": [\n            \"X\",\n            \"Y\"\n        ],\n"
               "        \"filename\": \"F.jar\",\n        \"name\": \"A\",\n        \"url\": \"https://u.example/a\",\n"
               "        \"version\": \"7\"\n    }\n]\n";

        QTest::newRow("html, no fields") << HtmlWriter << one << 0 << "<html><body><ul>\n\t<li>A</li>\n</ul></body></html>";
        QTest::newRow("markdown, no fields") << MarkdownWriter << one << 0 << "- A";
        QTest::newRow("plain, no fields") << PlainWriter << one << 0 << "A";
        QTest::newRow("csv, no fields") << CsvWriter << one << 0 << "A";
        QTest::newRow("json, no fields") << JsonWriter << one << 0 << "[\n    {\n        \"name\": \"A\"\n    }\n]\n";

        // A missing value takes its decoration with it: no link, no empty brackets and no dangling
        // "by".
        QTest::newRow("html, empty values") << HtmlWriter << QList<ModSpec>{bare} << all
            << "<html><body><ul>\n\t<li>B (b.jar)</li>\n</ul></body></html>";
        QTest::newRow("markdown, empty values") << MarkdownWriter << QList<ModSpec>{bare} << all << "- B (b\\.jar)";
        QTest::newRow("plain, empty values") << PlainWriter << QList<ModSpec>{bare} << all << "B (b.jar)";
        // Unlike the other formats, CSV keeps a place for each missing value, so the file name
        // stays in the fifth column.
        QTest::newRow("csv, empty values") << CsvWriter << QList<ModSpec>{bare} << all << "B,,,,b.jar";
        // Empty values leave out their key altogether, so a reader sees no empty string or empty
        // array.
        QTest::newRow("json, empty values") << JsonWriter << QList<ModSpec>{bare} << all
            << "[\n    {\n        \"filename\": \"b.jar\",\n        \"name\": \"B\"\n    }\n]\n";

        // The frame and the indent are still written when there is nothing to list; Markdown and
        // CSV have no frame and give an empty string.
        QTest::newRow("html, empty list") << HtmlWriter << none << all << "<html><body><ul>\n\t\n</ul></body></html>";
        QTest::newRow("json, empty list") << JsonWriter << none << all << "[\n]\n";
        QTest::newRow("markdown, empty list") << MarkdownWriter << none << all << "";
        QTest::newRow("csv, empty list") << CsvWriter << none << all << "";

        QTest::newRow("two mods keep their order") << PlainWriter << QList<ModSpec>{bare, full} << 0 << "B\nA";

        // Outside text never becomes markup or a link other than a web address.
        QTest::newRow("html escapes every text")
            << HtmlWriter << QList<ModSpec>{{"<x>.jar", "a<b&c", "https://u.example/?a=1&b=\"2\"", "1<2", {"M&M"}, {}}} << all
            << "<html><body><ul>\n\t<li><a href=\"https://u.example/?a=1&amp;b=&quot;2&quot;\">a&lt;b&amp;c</a>"
               " [1&lt;2] by M&amp;M (&lt;x&gt;.jar)</li>\n</ul></body></html>";
        // Underscore, star, backslash and dot inside values are escaped, while the brackets and
        // parentheses the writer adds itself stay as they are.
        QTest::newRow("markdown escapes values, not its own brackets")
            << MarkdownWriter << QList<ModSpec>{{"m.jar", "a_b*c\\d", {}, "1.0", {}, {}}} << int(Version | FileName)
            << "- a\\_b\\*c\\\\d [1\\.0] (m\\.jar)";
        // A home page closing the link early would put raw HTML after it.
        QTest::newRow("markdown link target stays one address")
            << MarkdownWriter << QList<ModSpec>{{"m.jar", "M", "https://u.example/a(1))<img src=\"/local/file\">", {}, {}, {}}}
            << int(Url) << "- [M](https://u.example/a\\(1\\)\\)%3Cimg%20src=%22/local/file%22%3E)";
        // RFC 4180: a lone author holding a comma, and quotes inside a value, are quoted.
        QTest::newRow("csv quotes a lone author with a comma")
            << CsvWriter << QList<ModSpec>{{"m.jar", "Say \"hi\"", {}, {}, {"Doe, J."}, {}}} << int(Authors)
            << "\"Say \"\"hi\"\"\",\"Doe, J.\"";
        // Counterpart of the row before: a value without comma or quote stays unquoted.
        QTest::newRow("csv keeps a plain lone author") << CsvWriter << QList<ModSpec>{{"m.jar", "N", {}, {}, {"Z"}, {}}}
                                                       << int(Authors) << "N,Z";
    }

    void writesEachFormat()
    {
        QFETCH(Writer, writer);
        QFETCH(QList<ModSpec>, mods);
        QFETCH(int, fields);
        QFETCH(QString, expected);
        // Owns the mods while the other list holds plain pointers to them; without it each mod
        // would be gone before the writer ran.
        QList<Mod::Ptr> owned;
        QList<Mod *> list;
        for (const ModSpec &spec : mods) {
            owned.append(makeMod(spec));
            list.append(owned.last().get());
        }
        QCOMPARE(write(writer, list, fields), expected);
    }

    // The mod gives neither version nor address, so both come from its platform record: the file
    // id 4711 serves as version, and project 42 makes the CurseForge address. The slug is "m", so
    // the "M" printed for the mod id shows that the name fills in, not the slug.
    void versionFallsBackToTheRecord()
    {
        auto mod = makeMod({"m.jar", "M", {}, {}, {}, {}});
        Packwiz::V1::Mod record;
        record.slug = QStringLiteral("m");
        record.name = QStringLiteral("M");
        record.provider = ModPlatform::ResourceProvider::FLAME;
        record.projectId = 42;
        record.fileId = 4711;
        mod->setMetadata(record);
        const QList<Entry> list = entriesOf({mod.get()});
        QCOMPARE(toPlainText(list, Version | Url), QStringLiteral("M (https://www.curseforge.com/projects/42) [4711]"));
        QCOMPARE(toCustomTemplate(list, QStringLiteral("{version} {mod_id}")), QStringLiteral("4711 M"));
    }

    void customTemplate_data()
    {
        QTest::addColumn<ModSpec>("mod");
        QTest::addColumn<QString>("lineTemplate");
        QTest::addColumn<QString>("expected");
        // Authors are joined with a comma and a space here, without the quoting that CSV needs.
        QTest::newRow("every placeholder") << full << "{name}|{mod_id}|{url}|{version}|{authors}|{filename}"
                                           << "A|a|https://u.example/a|7|X, Y|F.jar";
        // Placeholders are matched with case, and braces around an unknown word are left
        // untouched.
        QTest::newRow("capitals and other words stay") << full << "{Name} {other} {name}" << "{Name} {other} A";
        QTest::newRow("empty values vanish") << bare << "[{url}][{version}][{authors}]" << "[][][]";
        // Replacement runs over the line one placeholder after another. The name brings in
        // "{url}", which a later step then fills: "{name}" becomes "go {url}" and then the
        // address.
        QTest::newRow("a name holding a later placeholder") << ModSpec{"n.jar", "go {url}", "https://u.example/n", {}, {}, {}}
                                                            << "{name}" << "go https://u.example/n";
    }

    void customTemplate()
    {
        QFETCH(ModSpec, mod);
        QFETCH(QString, lineTemplate);
        QFETCH(QString, expected);
        const auto owned = makeMod(mod);
        QCOMPARE(toCustomTemplate(entriesOf({owned.get()}), lineTemplate), expected);
        // Passing the same mod twice shows that lines are joined by a newline, with none after the
        // last.
        QCOMPARE(toCustomTemplate(entriesOf({owned.get(), owned.get()}), lineTemplate),
                 expected + QLatin1Char('\n') + expected);
        // No mods give an empty string, not a line of bare template text.
        QCOMPARE(toCustomTemplate({}, lineTemplate), QString());
    }
};

QTEST_GUILESS_MAIN(ModListExportTest)
#include "ModListExportTest.moc"
