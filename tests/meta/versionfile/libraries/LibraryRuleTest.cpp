/*
 * Checks how platform names are normalised, how a list of allow and disallow rules is reduced to
 * one verdict, and what of a rule survives being read and written. Rules enter as JSON text
 * through LibraryRule::fromJson, and evaluate() then judges them against a LaunchPlatform built
 * from each data row. The expected rows together fix the semantics: an empty list allows,
 * otherwise the last rule that applies decides, and a list in which no rule decides denies.
 */
#include "meta/versionfile/libraries/LibraryRule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QJsonValue>

namespace {

// Text that does not parse gives an empty array and so an empty rule list, which counts as
// allowed. A typo in a row's JSON therefore shows up as an unexpected true, not as a parse error.
QList<LibraryRule> rulesFrom(const char *json)
{
    QList<LibraryRule> rules;
    for (const QJsonValue &rule : QJsonDocument::fromJson(json).array())
        rules.append(LibraryRule::fromJson(rule.toObject()));
    return rules;
}

} // namespace

class LibraryRuleTest : public QObject {
    Q_OBJECT

private slots:
    void normalisesArchitecture_data();
    void normalisesArchitecture();
    void thisMachineIsTheSystemOfThePlatformLayer();
    void evaluatesRuleLists_data();
    void evaluatesRuleLists();
    void roundTripKeepsOnlyWhatIsUnderstood_data();
    void roundTripKeepsOnlyWhatIsUnderstood();
};

void LibraryRuleTest::normalisesArchitecture_data()
{
    QTest::addColumn<QString>("java");
    QTest::addColumn<QString>("arch");
    QTest::addColumn<bool>("x86");
    QTest::newRow("amd64") << "amd64"
                           << "x86_64" << true;
    QTest::newRow("i386") << "i386"
                          << "x86" << true;
    QTest::newRow("i686") << "i686"
                          << "x86" << true;
    QTest::newRow("aarch64") << "aarch64"
                             << "arm64" << false;
    QTest::newRow("arm") << "arm"
                         << "arm32" << false;
    QTest::newRow("armhf") << "armhf"
                           << "arm32" << false;
    QTest::newRow("already normal") << "x86_64"
                                    << "x86_64" << true;
    // The lookup is case sensitive, so "AMD64" passes through unchanged and is not counted as x86,
    // unlike "amd64".
    QTest::newRow("case matters") << "AMD64"
                                  << "AMD64" << false;
    // Names without a mapping are kept as they are, so the platform key still tells such machines
    // apart.
    QTest::newRow("unknown") << "ppc64le"
                             << "ppc64le" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
}

void LibraryRuleTest::normalisesArchitecture()
{
    QFETCH(QString, java);
    QFETCH(QString, arch);
    QFETCH(bool, x86);
    const LaunchPlatform platform{"64", java, "windows"};
    QCOMPARE(platform.archName(), arch);
    QCOMPARE(platform.isX86Family(), x86);
    // The key is built from the normalised name, not the Java one: "aarch64" gives
    // "windows-arm64". With an empty architecture it ends in the dash, "windows-".
    QCOMPARE(platform.platformKey(), "windows-" + arch);
}

void LibraryRuleTest::thisMachineIsTheSystemOfThePlatformLayer()
{
    // This holds only where the platform layer reports "linux"; a build for another system has to
    // change the expected name.
    QCOMPARE(LaunchPlatform::current().systemName, QStringLiteral("linux"));
}

void LibraryRuleTest::evaluatesRuleLists_data()
{
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("java");
    QTest::addColumn<bool>("allowed");

    const QByteArray allowWindows = R"([{"action":"allow","os":{"name":"windows"}}])";
    const QByteArray allowWindowsArm = R"([{"action":"allow","os":{"name":"windows-arm64"}}])";
    const QByteArray allowButOsx = R"([{"action":"allow"},{"action":"disallow","os":{"name":"osx"}}])";
    // This list and the next hold the same two rules in opposite order. On windows with amd64 the
    // first ends in true and the second in false, because a later rule that applies overrides an
    // earlier one.
    const QByteArray disallowThenWindows =
        R"([{"action":"disallow"},{"action":"allow","os":{"name":"windows"}}])";
    const QByteArray windowsThenDisallow =
        R"([{"action":"allow","os":{"name":"windows"}},{"action":"disallow"}])";
    // Neither an unknown action nor a missing one gives a verdict. The list is not empty, so the
    // result stays at denied even though the second rule names the right system.
    const QByteArray unknownActions = R"([{"action":"deny"},{"os":{"name":"windows"}}])";
    // The "arch" inside "os" is not considered: without a name the rule applies to every system,
    // so linux on aarch64 is allowed.
    const QByteArray osWithoutName = R"([{"action":"allow","os":{"arch":"x86"}}])";
    const QByteArray allowLinux = R"([{"action":"allow","os":{"name":"linux"}}])";

    QTest::newRow("empty list") << QByteArray("[]") << "windows"
                                << "aarch64" << true;
    QTest::newRow("allow but osx, on windows") << allowButOsx << "windows"
                                               << "amd64" << true;
    QTest::newRow("allow but osx, on osx") << allowButOsx << "osx"
                                           << "amd64" << false;
    QTest::newRow("windows rule, amd64") << allowWindows << "windows"
                                         << "amd64" << true;
    QTest::newRow("windows rule, x86") << allowWindows << "windows"
                                       << "x86" << true;
    // A bare system name covers only the x86 family. Other architectures need the full key, as the
    // windows-arm64 rows show, and that key in turn does not match amd64.
    QTest::newRow("windows rule, aarch64") << allowWindows << "windows"
                                           << "aarch64" << false;
    QTest::newRow("windows-arm64 rule, aarch64") << allowWindowsArm << "windows"
                                                 << "aarch64" << true;
    QTest::newRow("windows-arm64 rule, amd64") << allowWindowsArm << "windows"
                                               << "amd64" << false;
    QTest::newRow("disallow, then windows") << disallowThenWindows << "windows"
                                            << "amd64" << true;
    QTest::newRow("windows, then disallow") << windowsThenDisallow << "windows"
                                            << "amd64" << false;
    QTest::newRow("unknown actions decide nothing") << unknownActions << "windows"
                                                    << "amd64" << false;
    QTest::newRow("os without name applies everywhere") << osWithoutName << "linux"
                                                        << "aarch64" << true;
    // An empty or unknown architecture gets no benefit of the doubt: it is outside the x86 family,
    // so the bare "windows" does not match.
    QTest::newRow("empty architecture is not x86") << allowWindows << "windows"
                                                   << "" << false;
    QTest::newRow("unknown architecture is not x86") << allowWindows << "windows"
                                                     << "ppc64le" << false;
    QTest::newRow("windows rule on linux") << allowWindows << "linux"
                                           << "amd64" << false;
    QTest::newRow("linux rule on linux") << allowLinux << "linux"
                                         << "amd64" << true;
    QTest::newRow("linux rule on windows") << allowLinux << "windows"
                                           << "amd64" << false;
}

void LibraryRuleTest::evaluatesRuleLists()
{
    QFETCH(QByteArray, rules);
    QFETCH(QString, system);
    QFETCH(QString, java);
    QFETCH(bool, allowed);
    QCOMPARE(LibraryRule::evaluate(rulesFrom(rules), LaunchPlatform{"64", java, system}), allowed);
}

void LibraryRuleTest::roundTripKeepsOnlyWhatIsUnderstood_data()
{
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("allow") << QByteArray(R"({"action":"allow"})") << QByteArray(R"({"action":"allow"})");
    // "arch" and "features" are not kept by the rule, so they are gone after writing, while the
    // version pattern comes back with its backslash escaped again.
    QTest::newRow("disallow with os")
        << QByteArray(
               R"({"action":"disallow","os":{"name":"osx","version":"^10\\.5","arch":"x86"},"features":{}})")
        << QByteArray(R"({"action":"disallow","os":{"name":"osx","version":"^10\\.5"}})");
    // Only the action is lost; the "os" part stays. Reading the result back gives a rule that
    // decides nothing.
    QTest::newRow("other action dropped") << QByteArray(R"({"action":"deny","os":{"name":"windows"}})")
                                          << QByteArray(R"({"os":{"name":"windows"}})");
    QTest::newRow("empty version not written")
        << QByteArray(R"({"action":"allow","os":{"name":"linux","version":""}})")
        << QByteArray(R"({"action":"allow","os":{"name":"linux"}})");
    // A value that is not a string is treated like a missing action, so an empty object is
    // written.
    QTest::newRow("action of another type") << QByteArray(R"({"action":true})") << QByteArray("{}");
}

void LibraryRuleTest::roundTripKeepsOnlyWhatIsUnderstood()
{
    QFETCH(QByteArray, read);
    QFETCH(QByteArray, written);
    const LibraryRule rule = LibraryRule::fromJson(QJsonDocument::fromJson(read).object());
    // The comparison is on text. QJsonObject keeps its keys sorted, so the expected strings must
    // list them alphabetically, "action" before "os" and "name" before "version".
    QCOMPARE(QJsonDocument(rule.toJson()).toJson(QJsonDocument::Compact), written);
}

QTEST_GUILESS_MAIN(LibraryRuleTest)
#include "LibraryRuleTest.moc"
