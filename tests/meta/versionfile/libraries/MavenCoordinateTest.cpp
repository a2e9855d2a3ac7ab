/*
 * Checks how a library coordinate of three or four colon-separated parts, with an optional
 * "@extension", is parsed, turned into a file name and a relative path, compared, edited and
 * screened for parts that must not reach a path. Each test builds its coordinates with
 * MavenCoordinate::parse and then asks the result. For the table-driven tests a function ending in
 * _data fills the rows, and Qt Test runs the function of the same base name once for each row,
 * which fetches the columns by name.
 */
#include "meta/versionfile/libraries/MavenCoordinate.h"

#include <QTest>

class MavenCoordinateTest : public QObject {
    Q_OBJECT

private slots:
    void parsesAndDerivesPaths_data();
    void parsesAndDerivesPaths();
    void overrideReplacesOnlyTheFileName();
    void sameLibraryIgnoresVersionAndExtension_data();
    void sameLibraryIgnoresVersionAndExtension();
    void changingClassifierOfCopyLeavesOriginal();
    void pathProblemRefusesHostileParts_data();
    void pathProblemRefusesHostileParts();
};

void MavenCoordinateTest::parsesAndDerivesPaths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("classifier");
    QTest::addColumn<QString>("extension"); // null: absent
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("relativePath");

    QTest::newRow("plain") << "a:b:c" << true << "" << QString() << "b-c.jar"
                           << "a/b/c/b-c.jar";
    QTest::newRow("classifier") << "org.lwjgl:lwjgl:3.3.1:natives-windows" << true << "natives-windows"
                                << QString() << "lwjgl-3.3.1-natives-windows.jar"
                                << "org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-windows.jar";
    QTest::newRow("extension") << "g:a:1@zip" << true << ""
                               << "zip"
                               << "a-1.zip"
                               << "g/a/1/a-1.zip";
    QTest::newRow("classifier and extension") << "a:b:c:d@e" << true << "d"
                                              << "e"
                                              << "b-c-d.e"
                                              << "a/b/c/b-c-d.e";
    QTest::newRow("dotted group") << "a.b.c:x:1" << true << "" << QString() << "x-1.jar"
                                  << "a/b/c/x/1/x-1.jar";
    // Nothing is trimmed: the group is " a" and the version "c ", so the trailing space ends up
    // inside the file name, before ".jar".
    QTest::newRow("spaces stay inside") << " a:b:c " << true << "" << QString() << "b-c .jar"
                                        << " a/b/c /b-c .jar";
    // Only three or four parts are accepted. An invalid coordinate must give an empty file name
    // and path, not a half-built one.
    QTest::newRow("two parts") << "a:b" << false << "" << QString() << ""
                               << "";
    QTest::newRow("five parts") << "a:b:c:d:e" << false << "" << QString() << ""
                                << "";
    // An "@" with nothing after it is an error, unlike a missing "@", which falls back to "jar".
    QTest::newRow("empty extension") << "a:b:c@" << false << "" << QString() << ""
                                     << "";
    QTest::newRow("empty part") << "a::c" << false << "" << QString() << ""
                                << "";
    QTest::newRow("two extensions") << "a:b:c@e@f" << false << "" << QString() << ""
                                    << "";
    QTest::newRow("empty") << "" << false << "" << QString() << ""
                           << "";
}

void MavenCoordinateTest::parsesAndDerivesPaths()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, classifier);
    QFETCH(QString, extension);
    QFETCH(QString, fileName);
    QFETCH(QString, relativePath);

    const MavenCoordinate coordinate = MavenCoordinate::parse(text);
    QCOMPARE(coordinate.isValid(), valid);
    // Valid or not, the text form is what was parsed.
    QCOMPARE(coordinate.toText(), text);
    QCOMPARE(coordinate.invalidText(), valid ? QString() : text);
    QCOMPARE(coordinate.classifier(), classifier);
    // An absent extension has to stay distinguishable from a given one, although the file name of
    // a:b:c still ends in ".jar".
    QCOMPARE(coordinate.extension().has_value(), !extension.isNull());
    if (!extension.isNull())
        QCOMPARE(*coordinate.extension(), extension);
    QCOMPARE(coordinate.fileName(), fileName);
    QCOMPARE(coordinate.relativePath(), relativePath);
}

void MavenCoordinateTest::overrideReplacesOnlyTheFileName()
{
    QCOMPARE(MavenCoordinate::parse("a:b:c").relativePath("custom.jar"), QStringLiteral("a/b/c/custom.jar"));
    // An override does not rescue an invalid coordinate: there is no folder to put the file in, so
    // the path stays empty.
    QCOMPARE(MavenCoordinate::parse("a:b").relativePath("custom.jar"), QString());
}

void MavenCoordinateTest::sameLibraryIgnoresVersionAndExtension_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("same");
    // Group, artifact and classifier decide the match, so g:a:1 and g:a:2@zip are the same
    // library.
    QTest::newRow("other version and extension") << "g:a:1"
                                                 << "g:a:2@zip" << true;
    QTest::newRow("other classifier") << "g:a:1"
                                      << "g:a:1:natives" << false;
    QTest::newRow("other group") << "g:a:1"
                                 << "h:a:1" << false;
    QTest::newRow("case matters") << "g:a:1"
                                  << "g:A:1" << false;
}

void MavenCoordinateTest::sameLibraryIgnoresVersionAndExtension()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, same);
    QCOMPARE(MavenCoordinate::parse(left).sameLibrary(MavenCoordinate::parse(right)), same);
    // The comparison has to give the same answer from either side.
    QCOMPARE(MavenCoordinate::parse(right).sameLibrary(MavenCoordinate::parse(left)), same);
}

void MavenCoordinateTest::changingClassifierOfCopyLeavesOriginal()
{
    const MavenCoordinate original = MavenCoordinate::parse("org.lwjgl:lwjgl:3.3.1@zip");
    MavenCoordinate copy = original;
    // If the copy shared its state with the original, this call would change both, so the original
    // is checked again after it.
    copy.setClassifier("natives-linux");
    QCOMPARE(copy.fileName(), QStringLiteral("lwjgl-3.3.1-natives-linux.zip"));
    QCOMPARE(copy.relativePath(), QStringLiteral("org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-linux.zip"));
    QCOMPARE(original.fileName(), QStringLiteral("lwjgl-3.3.1.zip"));
    QCOMPARE(original.toText(), QStringLiteral("org.lwjgl:lwjgl:3.3.1@zip"));
}

void MavenCoordinateTest::pathProblemRefusesHostileParts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    QTest::newRow("ordinary") << "org.lwjgl:lwjgl:3.3.1:natives-${arch}@jar" << false;
    // Each dot of a group becomes a slash, as in a.b.c:x:1 above, so ".." as a group leaves no
    // parent step in the path.
    QTest::newRow("dots in group") << "..:a:1" << false;
    QTest::newRow("slash in group") << "a/../..:b:1" << true;
    QTest::newRow("backslash in artifact") << "g:..\\..\\x:1" << true;
    // Artifact and version are folders of their own in the path, so a bare ".." there would climb
    // out of the group's folder.
    QTest::newRow("parent as artifact") << "g:..:1" << true;
    QTest::newRow("parent as version") << "g:a:.." << true;
    QTest::newRow("current folder as version") << "g:a:." << true;
    QTest::newRow("absolute version") << "g:a:/etc" << true;
    QTest::newRow("slash in classifier") << "g:a:1:x/../../y" << true;
    QTest::newRow("slash in extension") << "g:a:1@x/y" << true;
    // The NUL is appended as a QChar because a string made from a plain char pointer would end at
    // it.
    QTest::newRow("NUL in version") << QStringLiteral("g:a:1") + QChar(u'\0') << true;
}

void MavenCoordinateTest::pathProblemRefusesHostileParts()
{
    QFETCH(QString, text);
    QFETCH(bool, refused);
    const MavenCoordinate coordinate = MavenCoordinate::parse(text);
    // These rows are all well-formed: validity covers the shape alone, so a caller that builds
    // paths has to ask for pathProblem() as well.
    QVERIFY(coordinate.isValid());
    QCOMPARE(!coordinate.pathProblem().isEmpty(), refused);
}

QTEST_GUILESS_MAIN(MavenCoordinateTest)
#include "MavenCoordinateTest.moc"
