/*
 * Checks Java::Metadata, the description of one downloadable runtime, from its JSON form to its
 * place in an order and the folder it is stored in. The reading slots pass objects to fromJson()
 * and look at the fields or the error. The ordering slots skip JSON and build runtimes with
 * entry(), setting only the fields that take part in comparing. runtimeFolder() is checked on its
 * own with accepted and refused names.
 */
#include "java/download/Metadata.h"

#include "tests/common/OrderCheck.h"

#include <QDir>
#include <QJsonDocument>
#include <QTest>
#include <QJsonObject>

#include <vector>

using Java::DownloadType;
using Java::Metadata;

namespace {

// Malformed text gives an empty object here and no error, so a typing mistake in a row would
// behave like "{}".
QJsonObject json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// Callers may pass a plain text as the version, which is converted to JavaVersionInfo. Without a
// release the time is an invalid QDateTime, meaning unknown.
Metadata::Ptr entry(const QString &name, const JavaVersionInfo &version, const QDateTime &release = {})
{
    auto runtime = std::make_shared<Metadata>();
    runtime->name = name;
    runtime->version = version;
    runtime->releaseTime = release;
    return runtime;
}

// Runtimes differing in version, release time (one unknown) and name (two only in case).
std::vector<Metadata::Ptr> runtimeSamples()
{
    // The empty version is unparsed and "21-ea" is a prerelease of "21", so the samples cross each
    // rule for comparing versions with the later keys. Four versions, three times and five names
    // make 60 runtimes.
    const QStringList versions{"", "17.0.8", "21", "21-ea"};
    // "gamma" and "Gamma" test that order and equality agree on letter case: the two must be
    // either equal or ordered, not neither.
    const QStringList names{"gamma", "Gamma", "delta", "runtime-9", "runtime-10"};
    std::vector<Metadata::Ptr> samples;
    for (const QString &version : versions) {
        for (const qint64 release : {qint64(-1), qint64(1000), qint64(2000)}) {
            // -1 stands for an unknown time and becomes an invalid QDateTime, which must also have
            // a fixed place in the order.
            const QDateTime time = release < 0 ? QDateTime() : QDateTime::fromSecsSinceEpoch(release, Qt::UTC);
            for (const QString &name : names)
                samples.push_back(entry(name, version, time));
        }
    }
    return samples;
}

QString describeRuntime(const Metadata::Ptr &runtime)
{
    // All three values go into one arg() call, so a percent sign in a name is not taken for a
    // placeholder. An unknown time prints as empty text.
    return QStringLiteral("(%1, %2, %3)")
        .arg(runtime->name, runtime->version.text, runtime->releaseTime.toString(Qt::ISODate));
}

} // namespace

class MetadataTest : public QObject {
    Q_OBJECT

private slots:
    void readsEveryField()
    {
        // The values differ from each other, so a field filled from the wrong key would be
        // noticed.
        const auto read = Metadata::fromJson(QJsonObject{
            {"name", "java-runtime-gamma"},
            {"vendor", "mojang"},
            {"url", "https://example.org/m.json"},
            {"releaseTime", "2023-10-02T09:15:00+00:00"},
            {"downloadType", "manifest"},
            {"packageType", "jre"},
            {"runtimeOS", "linux-x64"},
            {"checksum", QJsonObject{{"type", "sha1"}, {"hash", "ab12"}}},
            {"version", QJsonObject{{"name", "17.0.8"}, {"major", 17}, {"minor", 0}, {"security", 8}, {"build", 7}}},
        });
        QVERIFY2(read, qPrintable(read.error()));
        // The first star opens the result and the second the shared pointer in it. The reference
        // stays valid because "read" lives until the end of the slot.
        const Metadata &runtime = **read;
        QCOMPARE(runtime.name, "java-runtime-gamma");
        QCOMPARE(runtime.vendor, "mojang");
        QCOMPARE(runtime.url, "https://example.org/m.json");
        QCOMPARE(runtime.releaseTime, QDateTime(QDate(2023, 10, 2), QTime(9, 15), Qt::UTC));
        QCOMPARE(runtime.downloadType, DownloadType::Manifest);
        QCOMPARE(runtime.packageType, "jre");
        QCOMPARE(runtime.runtimeOS, "linux-x64");
        QCOMPARE(runtime.checksumType, "sha1");
        QCOMPARE(runtime.checksumHash, "ab12");
        // The text is built from the four numbers, 17, 0, 8 and 7, and not taken from the "name"
        // of the version, which is kept separately as "17.0.8".
        QCOMPARE(runtime.version.text, "17.0.8.7");
        QCOMPARE(runtime.version.name, "17.0.8");
        QCOMPARE(runtime.versionId(), "17.0.8.7");
        QCOMPARE(runtime.displayName(), "java-runtime-gamma");
        // The type text is the vendor here, not the package type "jre".
        QCOMPARE(runtime.typeText(), "mojang");
    }

    void readsDefaults_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("downloadType");
        QTest::addColumn<QString>("runtimeOS");
        QTest::addColumn<QString>("versionText");
        // Without a version object the version text stays empty, where numbers that are all 0
        // might suggest "0".
        QTest::newRow("empty") << QByteArray("{}") << int(DownloadType::Unknown) << "unknown" << "";
        QTest::newRow("archive") << QByteArray("{\"downloadType\": \"archive\"}") << int(DownloadType::Archive)
                                 << "unknown" << "";
        // The download type is matched with exact case, and a value that is not known gives
        // Unknown instead of an error.
        QTest::newRow("capitalised type is unknown")
            << QByteArray("{\"downloadType\": \"Archive\"}") << int(DownloadType::Unknown) << "unknown" << "";
        QTest::newRow("texts of other types read as defaults")
            << QByteArray("{\"name\": 5, \"runtimeOS\": true, \"downloadType\": 1}") << int(DownloadType::Unknown)
            << "unknown" << "";
        QTest::newRow("only a major") << QByteArray("{\"version\": {\"major\": 21}}") << int(DownloadType::Unknown)
                                      << "unknown" << "21";
        // The major is given as text and so counts as 0, while the minor 2 is read, which makes
        // "0.2".
        QTest::newRow("numbers of other types read as 0")
            << QByteArray("{\"version\": {\"major\": \"21\", \"minor\": 2}}") << int(DownloadType::Unknown) << "unknown"
            << "0.2";
    }

    void readsDefaults()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, downloadType);
        QFETCH(QString, runtimeOS);
        QFETCH(QString, versionText);
        const auto read = Metadata::fromJson(json(document));
        QVERIFY2(read, qPrintable(read.error()));
        // Compared as int because the column holds int, which spares registering the enum as a
        // type for the table.
        QCOMPARE(int((*read)->downloadType), downloadType);
        QCOMPARE((*read)->runtimeOS, runtimeOS);
        QCOMPARE((*read)->version.text, versionText);
        // None of the rows has a checksum or a release time, so both must be unset whatever else
        // the document holds.
        QVERIFY((*read)->checksumHash.isEmpty());
        QVERIFY(!(*read)->releaseTime.isValid());
    }

    // Texts and numbers of a wrong type fall back to defaults, but a checksum or version that is
    // present without being an object refuses the whole runtime.
    void refusesMembersThatAreNoObjects_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("error");
        QTest::newRow("checksum") << QByteArray("{\"checksum\": \"sha1:ab\"}") << "'checksum' is not an object";
        QTest::newRow("version") << QByteArray("{\"version\": 17}") << "'version' is not an object";
    }

    void refusesMembersThatAreNoObjects()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, error);
        const auto read = Metadata::fromJson(json(document));
        QVERIFY(!read);
        QCOMPARE(read.error(), error);
        // One faulty runtime spoils its whole document.
        const auto list = Metadata::fromJsonList({json("{}"), json(document)});
        // The first element, "{}", is valid by itself, so the failure comes from the second and
        // its error is passed on unchanged.
        QVERIFY(!list);
        QCOMPARE(list.error(), error);
    }

    void orders_data()
    {
        QTest::addColumn<QString>("lowerName");
        QTest::addColumn<QString>("lowerVersion");
        // The releases in the rows are written as qint64(...) because Qt Test requires the exact
        // column type and a bare 2000 would be an int.
        QTest::addColumn<qint64>("lowerRelease");
        QTest::addColumn<QString>("higherName");
        QTest::addColumn<QString>("higherVersion");
        QTest::addColumn<qint64>("higherRelease");
        // Release time and name both point the other way here, so only the version can make 17.0.9
        // the lower one.
        QTest::newRow("version first") << "z" << "17.0.9" << qint64(2000) << "a" << "17.0.10" << qint64(1000);
        // With equal versions the earlier release is lower, although its name "z" sorts after "a".
        QTest::newRow("then release time") << "z" << "21" << qint64(1000) << "a" << "21" << qint64(2000);
        QTest::newRow("release time of the same name and version")
            << "a" << "21" << qint64(1000) << "a" << "21" << qint64(2000);
        // Letter case is ignored and digits count as a number, so 9 comes before 10. By character
        // codes the capital 'R' would put "Runtime-10" first.
        QTest::newRow("then natural name order") << "runtime-9" << "21" << qint64(1000) << "Runtime-10" << "21"
                                                 << qint64(1000);
    }

    void orders()
    {
        QFETCH(QString, lowerName);
        QFETCH(QString, lowerVersion);
        QFETCH(qint64, lowerRelease);
        QFETCH(QString, higherName);
        QFETCH(QString, higherVersion);
        QFETCH(qint64, higherRelease);
        const auto lower = entry(lowerName, lowerVersion, QDateTime::fromSecsSinceEpoch(lowerRelease, Qt::UTC));
        const auto higher = entry(higherName, higherVersion, QDateTime::fromSecsSinceEpoch(higherRelease, Qt::UTC));
        QVERIFY(*lower < *higher);
        QVERIFY(*higher > *lower);
        QVERIFY(!(*higher < *lower));
        // lessThan() and greaterThan() must give the same answers as the operators, so that
        // callers of either sort alike.
        QVERIFY(lower->lessThan(*higher));
        QVERIFY(higher->greaterThan(*lower));
    }

    // The two runtimes are separate objects with the same contents. The stars matter: comparing
    // the pointers themselves would compare addresses and find them different.
    void equalsByVersionReleaseAndName()
    {
        const auto a = entry("gamma", JavaVersionInfo("17"), QDateTime::fromSecsSinceEpoch(1, Qt::UTC));
        const auto b = entry("gamma", JavaVersionInfo("17"), QDateTime::fromSecsSinceEpoch(1, Qt::UTC));
        QVERIFY(*a == *b);
        QVERIFY(!(*a < *b) && !(*a > *b));
        // One second of difference in the release time is enough to make them unequal, with name
        // and version the same.
        const auto later = entry("gamma", JavaVersionInfo("17"), QDateTime::fromSecsSinceEpoch(2, Qt::UTC));
        QVERIFY(!(*a == *later));
    }

    void orderIsOneOrder()
    {
        const std::vector<Metadata::Ptr> samples = runtimeSamples();
        // The samples are shared pointers, so both functions compare the runtimes they point to
        // and not the addresses.
        const QString violation = OrderCheck::findViolation(
            samples, [](const Metadata::Ptr &a, const Metadata::Ptr &b) { return *a < *b; },
            [](const Metadata::Ptr &a, const Metadata::Ptr &b) { return *a == *b; }, describeRuntime);
        QVERIFY2(violation.isEmpty(), qPrintable(violation));
        // The other comparison is the same order turned round.
        for (const Metadata::Ptr &a : samples)
            for (const Metadata::Ptr &b : samples)
                QVERIFY2((*a > *b) == (*b < *a), qPrintable(describeRuntime(a) + " > " + describeRuntime(b)));
    }

    // The name must be exactly one folder below the root. Separators, "." and ".." are refused
    // because with them the path would lead elsewhere or to the root itself.
    void runtimeFolderIsOnePlainName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "java-runtime-gamma" << true;
        // A leading dot alone is allowed; only the whole names "." and ".." have a special
        // meaning.
        QTest::newRow("hidden") << ".runtime" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("climbing") << "../a" << false;
        // This row applies on all systems, so a backslash is refused even where it is an ordinary
        // character in file names.
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("absolute") << "/etc" << false;
        // The NUL is appended as a QChar because a text made from a plain literal would end before
        // it.
        QTest::newRow("nul") << QString("a") + QChar(u'\0') << false;
    }

    void runtimeFolderIsOnePlainName()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const auto folder = Metadata::runtimeFolder(dir.path(), name);
        QCOMPARE(folder.has_value(), accepted);
        // An accepted name is joined to the root unchanged, and a refused one must come with a
        // message that says something.
        if (folder)
            QCOMPARE(*folder, dir.path() + "/" + name);
        else
            QVERIFY(!folder.error().isEmpty());
    }
};

QTEST_GUILESS_MAIN(MetadataTest)
#include "MetadataTest.moc"
