/*
 * Applies version files to a LaunchProfile one after the other and checks what the profile holds
 * afterwards. The order of the calls matters in nearly all of these tests: single texts are
 * replaced by later ones, libraries are merged by name and version, tweakers move to the end, and
 * other lists simply grow. The platform passed to applyToProfile() decides which natives, Maven
 * files and agents get in at all. The last test goes one step further and turns a finished profile
 * into the paths of the jars for a launch.
 */
#include "meta/versionfile/LaunchProfile.h"

#include "meta/versionfile/VersionFile.h"
#include "meta/versionfile/VersionFileJson.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTestData>

namespace {

// The first value takes the place of "${arch}" in native classifiers, so "natives-${arch}" becomes
// "natives-64". The last one is matched against the keys of "natives" and the "os" names in rules.
const LaunchPlatform linux64{"64", "amd64", "linux"};

// A document that is refused gives null; tests that keep the pointer check it before they use it.
VersionFile::Ptr fileFrom(const QByteArray &json)
{
    const auto file =
        VersionFileJson::read(QJsonDocument::fromJson(json), QStringLiteral("test.json"), false);
    return file ? *file : nullptr;
}

// One version file per entry, each with these libraries: {"libraries":[{"name":...},...]}.
VersionFile::Ptr fileWithLibraries(const QString &key, const QStringList &names)
{
    QJsonArray libraries;
    // The key chooses the list the names go into, which lets the same rows run for "libraries" and
    // for "mods".
    for (const QString &name : names)
        libraries.append(QJsonObject{{"name", name}});
    const auto file = VersionFileJson::read(QJsonDocument(QJsonObject{{"uid", "a"}, {key, libraries}}),
                                            QStringLiteral("test.json"), false);
    return file ? *file : nullptr;
}

// Reduces libraries to their full names, so that a comparison covers order, version, classifier
// and extension but not the other members.
QStringList names(const QList<Library::Ptr> &libraries)
{
    QStringList texts;
    for (const Library::Ptr &library : libraries)
        texts.append(library->name.toText());
    return texts;
}

QString profileFixture(const QString &name)
{
    return QFINDTESTDATA(QStringLiteral("data/") + name);
}

} // namespace

// The tests share no profile. Each one builds its own, since a profile collects what is applied to
// it.
class LaunchProfileTest : public QObject {
    Q_OBJECT

private slots:
    void emptyProfile();
    void onlyTheGameSetsGameFields();
    void laterTextsWinUnlessEmpty();
    void mergesLibrariesByName_data();
    void mergesLibrariesByName();
    void librariesAreLaunchCopies();
    void mergesTweakers_data();
    void mergesTweakers();
    void appendsListsWithoutMerging();
    void keepsOnlyApplicableMavenFilesAndAgents();
    void raisesSeverityToTheWorst();
    void buildsProfileFromFixtures();
    void collectsLaunchFiles_data();
    void collectsLaunchFiles();
};

void LaunchProfileTest::emptyProfile()
{
    const LaunchProfile profile;
    QVERIFY(profile.gameVersion().isEmpty() && profile.mainClass().isEmpty() &&
            profile.libraries().isEmpty());
    QVERIFY(!profile.assets() && !profile.mainJar());
    QCOMPARE(profile.problemSeverity(), ProblemSeverity::None);
    QVERIFY(profile.problems().isEmpty());
    // With no index applied, assetIndex() makes one from the id "legacy" instead of returning
    // null, while assets() still reports that none was set.
    const auto index = profile.assetIndex();
    QCOMPARE(index->id, QStringLiteral("legacy"));
    QVERIFY(!index->known);
    QVERIFY(index->url.endsWith(QStringLiteral("/legacy.json")));
    // Made afresh every time, never stored.
    QVERIFY(profile.assetIndex() != index);
    QVERIFY(!profile.assets());
}

void LaunchProfileTest::onlyTheGameSetsGameFields()
{
    // Has the same three members as the game but another uid. It is applied last, so if the uid
    // were not looked at, its values would replace those of the game.
    const auto other = fileFrom(R"({"uid":"org.example.loader","id":"9.9","type":"snapshot","assets":"x"})");
    const auto game = fileFrom(R"({"uid":"net.minecraft","id":"1.20.1","type":"release","assets":"5",
        "downloads":{"client":{"sha1":"ab","size":1,"url":"https://a.example/c.jar"}}})");
    QVERIFY(other && game);
    LaunchProfile profile;
    game->applyToProfile(profile, linux64);
    other->applyToProfile(profile, linux64);
    QCOMPARE(profile.gameVersion(), QStringLiteral("1.20.1"));
    QCOMPARE(profile.gameVersionType(), QStringLiteral("release"));
    QCOMPARE(profile.assetIndex()->id, QStringLiteral("5"));
    // The other file's "id" still makes a main jar of its own, and the last main jar wins.
    QCOMPARE(profile.mainJar(), other->mainJar);
}

// The main class goes from "First" to "Second" and stays there, because the empty text of the
// third file counts as not set. The arguments go from "--a" to "--c": a later text replaces the
// earlier one and is not added to it. Texts set by the first file alone survive.
void LaunchProfileTest::laterTextsWinUnlessEmpty()
{
    LaunchProfile profile;
    fileFrom(R"({"uid":"a","mainClass":"First","appletClass":"Applet","minecraftArguments":"--a",
        "compatibleJavaName":"alpha"})")
        ->applyToProfile(profile, linux64);
    fileFrom(R"({"uid":"b","mainClass":"Second"})")->applyToProfile(profile, linux64);
    fileFrom(R"({"uid":"c","mainClass":"","minecraftArguments":"--c"})")->applyToProfile(profile, linux64);
    QCOMPARE(profile.mainClass(), QStringLiteral("Second"));
    QCOMPARE(profile.appletClass(), QStringLiteral("Applet"));
    QCOMPARE(profile.minecraftArguments(), QStringLiteral("--c"));
    QCOMPARE(profile.compatibleJavaName(), QStringLiteral("alpha"));
}

void LaunchProfileTest::mergesLibrariesByName_data()
{
    QTest::addColumn<QString>("key"); // "libraries" or "mods"
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QStringList>("merged");

    for (const QString &key : {QStringLiteral("libraries"), QStringLiteral("mods")}) {
        // Starts a row with the key already filled in and returns it, so that the three lists can
        // be streamed in after the call. The key is part of the row name because both rounds use
        // the same labels.
        const auto row = [&key](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", qPrintable(key), name) << key;
        };
        row("upgrade") << QStringList{"a:b:1.0"} << QStringList{"a:b:2.0"} << QStringList{"a:b:2.0"};
        row("no downgrade") << QStringList{"a:b:2.0"} << QStringList{"a:b:1.0"} << QStringList{"a:b:2.0"};
        // Compared as plain text, "1.10" would come before "1.9" and the older library would win.
        row("numbers compare as numbers")
            << QStringList{"a:b:1.9"} << QStringList{"a:b:1.10"} << QStringList{"a:b:1.10"};
        // Two names that differ just in their extension are the same library. At equal versions
        // the one already there stays, with its "@zip".
        row("equal version keeps the first")
            << QStringList{"a:b:1@zip"} << QStringList{"a:b:1"} << QStringList{"a:b:1@zip"};
        row("other classifier is another library") << QStringList{"a:b:1.0"} << QStringList{"a:b:1.0:natives"}
                                                   << QStringList{"a:b:1.0", "a:b:1.0:natives"};
        // The newer a:b takes the place of the old one at the front, and e:f, which is new, goes
        // to the end. The order of the class path thus does not depend on which file brings an
        // upgrade.
        row("upgrade keeps the place") << QStringList{"a:b:1", "c:d:1"} << QStringList{"e:f:1", "a:b:2"}
                                       << QStringList{"a:b:2", "c:d:1", "e:f:1"};
    }
}

void LaunchProfileTest::mergesLibrariesByName()
{
    QFETCH(QString, key);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QStringList, merged);
    LaunchProfile profile;
    // One file per list, applied in this order; within a single file there would be no first and
    // second to tell apart.
    for (const QStringList &list : {first, second}) {
        const auto file = fileWithLibraries(key, list);
        QVERIFY(file);
        file->applyToProfile(profile, linux64);
    }
    QCOMPARE(names(key == QLatin1String("mods") ? profile.mods() : profile.libraries()), merged);
}

void LaunchProfileTest::librariesAreLaunchCopies()
{
    const auto file = fileFrom(R"({"uid":"a","libraries":[{"name":"g:a:1","ZLR-displayname":"Shown"},
        {"name":"g:n:1","natives":{"linux":"natives-linux"}},{"name":"g:w:1","natives":{"windows":"natives-windows"}}],
        "mainJar":{"name":"g:main:1"},"jarMods":[{"name":"g:j:1"}]})");
    QVERIFY(file);
    LaunchProfile profile;
    file->applyToProfile(profile, linux64);
    QCOMPARE(names(profile.libraries()), QStringList{"g:a:1"});
    // The profile holds another object than the file, reduced to what a launch needs: the display
    // name "Shown" is gone from the copy. A change to the copy thus leaves the version file as it
    // is.
    QVERIFY(profile.libraries().first() != file->libraries.first());
    QVERIFY(profile.libraries().first()->displayName.isEmpty());
    // Natives go to their own list; those without a classifier here are left out.
    QCOMPARE(names(profile.nativeLibraries()), QStringList{"g:n:1"});
    // The main jar and the jar mods, in contrast, are the very objects of the file.
    QCOMPARE(profile.mainJar(), file->mainJar);
    QCOMPARE(profile.jarMods().first(), file->jarMods.first());
}

void LaunchProfileTest::mergesTweakers_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QStringList>("merged");
    // A tweaker that comes again is taken out of its old place and added at the end. For A, B
    // followed by B, C this leaves A, then adds B and C, which looks like a plain merge; the next
    // row shows the move, as A, B followed by A gives B, A.
    QTest::newRow("new at the end") << QStringList{"A", "B"} << QStringList{"B", "C"}
                                    << QStringList{"A", "B", "C"};
    QTest::newRow("applied again moves last")
        << QStringList{"A", "B"} << QStringList{"A"} << QStringList{"B", "A"};
    QTest::newRow("case matters") << QStringList{"a"} << QStringList{"A"} << QStringList{"a", "A"};
}

void LaunchProfileTest::mergesTweakers()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QStringList, merged);
    LaunchProfile profile;
    profile.mergeTweakers(first);
    profile.mergeTweakers(second);
    QCOMPARE(profile.tweakers(), merged);
}

void LaunchProfileTest::appendsListsWithoutMerging()
{
    LaunchProfile profile;
    // Applied first and last with another file in between, so that repeats from the same file and
    // from different ones are both covered.
    const QByteArray json = R"({"uid":"a","compatibleJavaMajors":[8],"+jvmArgs":["-Xa"],"+traits":["t1"],
        "jarMods":[{"name":"g:j:1"}],"mavenFiles":[{"name":"g:m:1"}]})";
    fileFrom(json)->applyToProfile(profile, linux64);
    fileFrom(R"({"uid":"b","compatibleJavaMajors":[8,17],"+jvmArgs":["-Xa"],"+traits":["t1","t2"]})")
        ->applyToProfile(profile, linux64);
    fileFrom(json)->applyToProfile(profile, linux64);
    // The list is 8 from the first file, 8 and 17 from the second and 8 again from the third. Code
    // that reads it has to cope with repeats.
    QCOMPARE(profile.compatibleJavaMajors(), (QList<qint32>{8, 8, 17, 8}));
    QCOMPARE(profile.jvmArgs(), (QStringList{"-Xa", "-Xa", "-Xa"}));
    // Traits form a set, so "t1" from three files counts once, and their order is not kept.
    QCOMPARE(profile.traits(), (QSet<QString>{"t1", "t2"}));
    QVERIFY(profile.hasTrait("t2"));
    QVERIFY(!profile.hasTrait("T2"));
    // The same jar mod twice stays twice, unlike a library, for which the second one would be
    // merged into the first.
    QCOMPARE(names(profile.jarMods()), (QStringList{"g:j:1", "g:j:1"}));
    QCOMPARE(names(profile.mavenFiles()), (QStringList{"g:m:1", "g:m:1"}));
}

void LaunchProfileTest::keepsOnlyApplicableMavenFilesAndAgents()
{
    // For both lists one entry is plain, one has natives and one has a rule for another system.
    // The natives fit Linux, so their absence below comes from having natives and not from a
    // missing classifier.
    const auto file = fileFrom(R"({"uid":"a",
        "mavenFiles":[{"name":"g:plain:1"},{"name":"g:native:1","natives":{"linux":"natives-linux"}},
                      {"name":"g:mac:1","rules":[{"action":"allow","os":{"name":"osx"}}]}],
        "+agents":[{"name":"g:agent:1","argument":"x"},{"name":"g:native-agent:1","natives":{"linux":"n"}},
                   {"name":"g:win-agent:1","rules":[{"action":"allow","os":{"name":"windows"}}]}]})");
    QVERIFY(file);
    LaunchProfile profile;
    file->applyToProfile(profile, linux64);
    QCOMPARE(names(profile.mavenFiles()), QStringList{"g:plain:1"});
    QCOMPARE(profile.agents().size(), 1);
    QCOMPARE(profile.agents().first().library, file->agents.first().library);
    QCOMPARE(profile.agents().first().argument, QStringLiteral("x"));

    LaunchProfile onWindows;
    // The same file gives another result for another platform, so the choice is made when the file
    // is applied and not when it is read. Here the plain agent and the one with the Windows rule
    // get in.
    file->applyToProfile(onWindows, LaunchPlatform{"64", "amd64", "windows"});
    QCOMPARE(onWindows.agents().size(), 2);
}

void LaunchProfileTest::raisesSeverityToTheWorst()
{
    LaunchProfile profile;
    // A name without any colon is a problem of the file and not a reason to refuse it, so there is
    // a file to apply.
    const auto broken = fileFrom(R"({"uid":"a","libraries":[{"name":"broken"}],"mainClass":"M"})");
    QVERIFY(broken);
    QCOMPARE(broken->problemSeverity(), ProblemSeverity::Error);
    // The severity climbs from Warning to Error with the broken file and must not sink again with
    // the file applied after it.
    profile.applyProblemSeverity(ProblemSeverity::Warning);
    broken->applyToProfile(profile, linux64);
    fileFrom(R"({"uid":"b","minimumLauncherVersion":30})")->applyToProfile(profile, linux64);
    QCOMPARE(profile.problemSeverity(), ProblemSeverity::Error);
    // An erroneous file still contributes.
    QCOMPARE(profile.mainClass(), QStringLiteral("M"));
}

void LaunchProfileTest::buildsProfileFromFixtures()
{
    LaunchProfile profile;
    // The game comes first and the loader second, because the loader has to replace the main class
    // and may raise library versions.
    for (const char *name : {"net.minecraft.json", "org.example.loader.json"}) {
        const VersionFile::Ptr file = VersionFileJson::readFile(QFileInfo(profileFixture(QLatin1String(name))));
        QVERIFY(file->problems().isEmpty());
        file->applyToProfile(profile, linux64);
    }
    QCOMPARE(profile.gameVersion(), QStringLiteral("1.12.2"));
    QCOMPARE(profile.mainClass(), QStringLiteral("org.example.loader.launch.Knot"));
    QVERIFY(profile.minecraftArguments().startsWith(QStringLiteral("--username")));
    QCOMPARE(profile.assetIndex()->id, QStringLiteral("1.12"));
    QCOMPARE(names(profile.libraries()),
             (QStringList{"com.mojang:patchy:1.1", "com.google.guava:guava:31.1-jre", "org.ow2.asm:asm:9.5",
                          "org.example:loader:0.14.21"}));
    // The name alone does not tell which repository the entry came with, so its address is checked
    // too.
    QCOMPARE(profile.libraries().at(1)->repositoryUrl, QStringLiteral("https://maven.example.org"));
    // The native library appears here and is absent from the list of plain libraries above.
    QCOMPARE(names(profile.nativeLibraries()), QStringList{"com.mojang:text2speech:1.10.3"});
    QCOMPARE(profile.agents().size(), 1);
    QCOMPARE(profile.problemSeverity(), ProblemSeverity::None);
}

// The expected paths are relative, as the temporary folder is not known until the test runs.
void LaunchProfileTest::collectsLaunchFiles_data()
{
    QTest::addColumn<bool>("withJarMods");
    QTest::addColumn<bool>("useModdedJar");
    QTest::addColumn<QString>("javaArchitecture");
    QTest::addColumn<QString>("lastJar");
    QTest::addColumn<QStringList>("natives");

    // The main jar made from the id "1.0" is an ordinary library with the classifier "client",
    // hence this path.
    const QString ownJar = QStringLiteral("libraries/com/mojang/minecraft/1.0/minecraft-1.0-client.jar");
    const QString moddedJar = QStringLiteral("temp/minecraft.jar");
    const QString plainNative = QStringLiteral("libraries/g/n/1/n-1-natives-linux.jar");
    const QString native64 = QStringLiteral("libraries/g/w/1/w-1-natives-64.jar");
    const QString native32 = QStringLiteral("libraries/g/w/1/w-1-natives-32.jar");
    QTest::newRow("jar mods, modded jar")
        << true << true << "64" << moddedJar << QStringList{plainNative, native64};
    // The modded jar is used when there are jar mods and the caller asks for it. Here the caller
    // does not, and in the next row there are no jar mods, so both end with the game's own jar.
    QTest::newRow("jar mods, own jar checked")
        << true << false << "64" << ownJar << QStringList{plainNative, native64};
    QTest::newRow("no jar mods") << false << true << "64" << ownJar << QStringList{plainNative, native64};
    QTest::newRow("32-bit Java") << false << true << "32" << ownJar << QStringList{plainNative, native32};
    // With no word size, "${arch}" cannot be filled in, and the native that needs it is left out.
    QTest::newRow("unknown word size") << false << true << "" << ownJar << QStringList{plainNative};
}

void LaunchProfileTest::collectsLaunchFiles()
{
    QFETCH(bool, withJarMods);
    QFETCH(bool, useModdedJar);
    QFETCH(QString, javaArchitecture);
    QFETCH(QString, lastJar);
    QFETCH(QStringList, natives);

    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    const QString previous = QDir::currentPath();
    // The library paths are resolved against the current folder, so the test moves into the
    // temporary one.
    QVERIFY(QDir::setCurrent(dir.path()));
    // Goes back even when a check below leaves the function early. The guard is declared after the
    // folder and so runs before the folder is deleted, which matters on systems that cannot delete
    // the current folder.
    const auto restore = qScopeGuard([&previous] { QDir::setCurrent(previous); });

    // The native with "${arch}" stands first here, yet the expected lists have it after the plain
    // native. The closing brace is added later, since the jar mods may have to go in before it.
    QByteArray json = R"({"uid":"net.minecraft","id":"1.0",
        "libraries":[{"name":"g:w:1","natives":{"linux":"natives-${arch}"}},{"name":"g:a:1"},
                     {"name":"g:n:1","natives":{"linux":"natives-linux"}},{"name":"g:b:1"}])";
    if (withJarMods)
        json += R"(,"jarMods":[{"name":"g:j:1","ZLR-hint":"local"}])";
    json += "}";
    const auto file = fileFrom(json);
    QVERIFY(file);
    LaunchProfile profile;
    file->applyToProfile(profile, LaunchPlatform{javaArchitecture, "amd64", "linux"});

    const QDir data(dir.path());
    // Filled beforehand to show that the lists are replaced: if the paths were added to them,
    // "stale" would stay in front.
    QStringList jars{"stale"};
    QStringList nativeJars{"stale"};
    // The test creates none of these jars, so the paths come from names alone and not from a look
    // at the disk.
    profile.collectLaunchFiles(LaunchPlatform{javaArchitecture, "amd64", "linux"}, jars, nativeJars,
                               data.absoluteFilePath("override"), data.absoluteFilePath("temp"),
                               useModdedJar);
    // Natives are missing from this list, and the main jar, modded or not, comes after the
    // libraries.
    QCOMPARE(jars,
             (QStringList{data.absoluteFilePath("libraries/g/a/1/a-1.jar"),
                          data.absoluteFilePath("libraries/g/b/1/b-1.jar"), data.absoluteFilePath(lastJar)}));
    for (QString &native : natives)
        native = data.absoluteFilePath(native);
    QCOMPARE(nativeJars, natives);
}

// Runs the tests with a QCoreApplication and no display. The moc output is included below because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(LaunchProfileTest)
#include "LaunchProfileTest.moc"
