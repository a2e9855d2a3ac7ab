/*
 * Feeds JSON text components to TextComponent::toHtml and compares the resulting rich text
 * character by character, so the order of tags and style properties counts too. The fixtures are
 * parsed by a small helper, and one table covers values, inherited formatting, section codes,
 * escaping, links and colours. A second pair of slots covers components that are null or absent,
 * which give a warning and an empty string.
 */
#include "minecraft/packs/TextComponent.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// The component written as JSON; a bare value is wrapped so that QJsonDocument reads it.
QJsonValue textComponentFrom(const QByteArray &json)
{
    // JSON that does not parse leaves an empty array, and at(0) then returns an undefined value,
    // which the caller can test for.
    return QJsonDocument::fromJson("[" + json + "]").array().at(0);
}

} // namespace

// The slots are defined below the class: the fixtures are JSON in raw strings, whose "//" the
// meta-object compiler would take for comments.
class TextComponentTest : public QObject {
    Q_OBJECT

private slots:
    void toHtml_data();
    void toHtml();
    void missingComponentWarnsAndGivesNothing_data();
    void missingComponentWarnsAndGivesNothing();
};

void TextComponentTest::toHtml_data()
{
    QTest::addColumn<QByteArray>("component");
    QTest::addColumn<QString>("html");
    QTest::newRow("string") << QByteArray(R"("Plain")") << "Plain";
    QTest::newRow("true") << QByteArray("true") << "true";
    QTest::newRow("fraction") << QByteArray("1.5") << "1.5";
    // Numbers appear with at most six significant digits, the default of QString::number, so ten
    // million turns into exponent form.
    QTest::newRow("large number") << QByteArray("10000000") << "1e+07";
    QTest::newRow("array") << QByteArray(R"(["A", {"text": "B"}])") << "AB";
    QTest::newRow("underline inside strikethrough")
        << QByteArray(R"({"text": "A", "underlined": true, "strikethrough": true})") << "<s><u>A</u></s>";
    // Underline is written around each part separately, not once around the whole. B takes it over
    // from its parent, while an explicit false in C switches it off.
    QTest::newRow("extras inherit underline unless they say otherwise")
        << QByteArray(
               R"({"text": "A", "underlined": true, "extra": [{"text": "B"}, {"text": "C", "underlined": false}]})")
        << "<u>A</u><u>B</u>C";
    // B has strikethrough from its parent A, but the bare string C below B comes out plain.
    QTest::newRow("nested extras two levels down")
        << QByteArray(R"({"text": "A", "strikethrough": true, "extra": [{"text": "B", "extra": ["C"]}]})")
        << "<s>A</s><s>B</s>C";
    QTest::newRow("web link")
        << QByteArray(
               R"({"text": "A", "clickEvent": {"action": "open_url", "value": "https://example.org/x"}})")
        << "<a href=\"https://example.org/x\">A</a>";
    QTest::newRow("other action")
        << QByteArray(
               R"({"text": "A", "clickEvent": {"action": "run_command", "value": "https://example.org"}})")
        << "A";
    // An empty address makes no anchor; the text is still shown.
    QTest::newRow("empty link") << QByteArray(
                                       R"({"text": "A", "clickEvent": {"action": "open_url", "value": ""}})")
                                << "A";
    QTest::newRow("text not a string") << QByteArray(R"({"text": 5})") << "";
    // Unlike underline, bold is a style on one span that encloses the component's own text and its
    // extras.
    QTest::newRow("bold spans the extras")
        << QByteArray(R"({"text": "A", "bold": true, "extra": [{"text": "B"}]})")
        << "<span style=\"font-weight: bold;\">AB</span>";
    // An explicit false is written out as normal, since leaving it away would let an italic from
    // an enclosing span show through. The red is the game's FF5555, not the pure red of CSS.
    QTest::newRow("colour and plain italic")
        << QByteArray(R"({"text": "A", "color": "red", "italic": false})")
        << "<span style=\"color: #FF5555; font-style: normal;\">A</span>";
    QTest::newRow("gold is the game's") << QByteArray(R"({"text": "A", "color": "gold"})")
                                        << "<span style=\"color: #FFAA00;\">A</span>";
    QTest::newRow("game colour name with an underscore") << QByteArray(R"({"text": "A", "color": "dark_red"})")
                                                         << "<span style=\"color: #AA0000;\">A</span>";
    QTest::newRow("light purple") << QByteArray(R"({"text": "A", "color": "light_purple"})")
                                  << "<span style=\"color: #FF55FF;\">A</span>";
    // Codes nest: the colour opens a span, bold opens inside it, and the reset closes both, so the
    // last word stands outside.
    QTest::newRow("section codes in an object's text")
        << QByteArray(R"({"text": "§6Gold §lBold§r plain"})")
        << "<span style=\"color: #FFAA00;\">Gold <b>Bold</b></span> plain";
    QTest::newRow("section codes in a string") << QByteArray(R"("§nA§r B")") << "<u>A</u> B";
    // A code left open is closed at the end of its string and does not run on into the next array
    // element.
    QTest::newRow("section codes end with their text") << QByteArray(R"(["§lA", {"text": "B"}])") << "<b>A</b>B";
    // The digits are passed on with their case unchanged.
    QTest::newRow("hex colour") << QByteArray(R"({"text": "A", "color": "#A0b1C2"})")
                                << "<span style=\"color: #A0b1C2;\">A</span>";

    // Descriptions come from downloaded packs and are shown as rich text.
    QTest::newRow("markup in a string")
        << QByteArray(R"("<b>bold</b> & <img src=x>")") << "&lt;b&gt;bold&lt;/b&gt; &amp; &lt;img src=x&gt;";
    // Only the span made from the code is markup; the text behind it is escaped like any other.
    QTest::newRow("markup after a section code") << QByteArray(R"("§c<b>x")") << "<span style=\"color: #FF5555;\">&lt;b&gt;x</span>";
    QTest::newRow("markup in an object's text") << QByteArray(R"({"text": "<a href='file:///etc'>x</a>"})")
                                                << "&lt;a href='file:///etc'&gt;x&lt;/a&gt;";
    // An address containing a quote is refused as a whole, and the text remains without a link.
    QTest::newRow("quote breaking out of the link")
        << QByteArray("{\"text\": \"A\", \"clickEvent\": {\"action\": \"open_url\", "
                      "\"value\": \"https://e.org/\\\"><script>x</script>\"}}")
        << "A";
    // The address is escaped for the attribute as well, so its ampersand becomes an entity.
    QTest::newRow("link with a query")
        << QByteArray(
               R"({"text": "A", "clickEvent": {"action": "open_url", "value": "https://e.org/?a=1&b=2"}})")
        << "<a href=\"https://e.org/?a=1&amp;b=2\">A</a>";
    // The scheme decides: addresses of the script and file kind lose their link but keep the text.
    QTest::newRow("script link") << QByteArray("{\"text\": \"A\", \"clickEvent\": {\"action\": "
                                               "\"open_url\", \"value\": \"javascript:alert(1)\"}}")
                                 << "A";
    QTest::newRow("file link")
        << QByteArray(R"({"text": "A", "clickEvent": {"action": "open_url", "value": "file:///etc/passwd"}})")
        << "A";
    QTest::newRow("colour breaking out of the style")
        << QByteArray("{\"text\": \"A\", \"color\": \"red\\\" onclick=\\\"x\"}") << "A";
    // The value starts with a known colour, so it has to be compared as a whole and not by its
    // beginning; a rejected colour leaves no span at all.
    QTest::newRow("colour smuggling a declaration")
        << QByteArray("{\"text\": \"A\", \"color\": \"red; background-image: url(http://e.org)\"}") << "A";
    QTest::newRow("bad hex") << QByteArray(R"({"text": "A", "color": "#12345g"})") << "A";
}

void TextComponentTest::toHtml()
{
    QFETCH(QByteArray, component);
    const QJsonValue value = textComponentFrom(component);
    // Catches a fixture that is not valid JSON and prints it, before it could be mistaken for a
    // missing component.
    QVERIFY2(!value.isUndefined(), component.constData());
    QTEST(TextComponent::toHtml(value, false, false), "html");
}

// JSON text cannot express an undefined value, which is what reading an absent member yields, so
// these components are built directly and not parsed.
void TextComponentTest::missingComponentWarnsAndGivesNothing_data()
{
    QTest::addColumn<QJsonValue>("component");
    QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    QTest::newRow("missing member") << QJsonValue(QJsonValue::Undefined);
}

void TextComponentTest::missingComponentWarnsAndGivesNothing()
{
    QFETCH(QJsonValue, component);
    // Has to be announced before the call. The test also fails if this exact warning does not
    // arrive.
    QTest::ignoreMessage(QtWarningMsg, "Invalid component type!");
    QCOMPARE(TextComponent::toHtml(component, false, false), QString());
}

QTEST_GUILESS_MAIN(TextComponentTest)
#include "TextComponentTest.moc"
