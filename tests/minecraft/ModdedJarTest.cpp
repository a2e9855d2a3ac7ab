/*
 * Builds small archives, merges them into one jar with createModdedJar() and reads the result
 * back, or checks the error and what is left on disk. The mods are applied in list order on top of
 * the base jar. A QTemporaryDir local to the test holds the files and removes them afterwards.
 */
#include "minecraft/ModdedJar.h"

#include "core/archive/ArchiveReader.h"
#include "tests/common/TestFiles.h"
#include "tests/core/archive/ArchiveFixtures.h"

#include <QTest>
#include <QDir>
#include <QFileInfo>

using namespace ArchiveFixtures;

namespace {

Mod::Ptr mod(const QString &path)
{
    return std::make_shared<Mod>(QFileInfo(path));
}


} // namespace

class ModdedJarTest : public QObject {
    Q_OBJECT

private slots:
    void laterSourcesWin()
    {
        QTemporaryDir dir;
        const QString base = dir.filePath("base.jar");
        // Entries under META-INF are dropped from the base jar, also when that folder is nested as
        // in a/META-INF/b. The comparison minds case, so meta-inf/x survives.
        QVERIFY(makeArchive(base, {fileEntry("x.class", "base"), fileEntry("base.class", "b"),
                                   fileEntry("META-INF/MANIFEST.MF", "signed"),
                                   fileEntry("a/META-INF/b", "b"), fileEntry("meta-inf/x", "kept")}));
        QVERIFY(makeArchive(dir.filePath("first.jar"),
                            {fileEntry("x.class", "first"), fileEntry("f.class", "f")}));
        QVERIFY(makeArchive(dir.filePath("second.zip"), {fileEntry("x.class", "second")}));
        // Listed after second.zip, so if the disabled file were applied its x.class would win and
        // the check for "second" would fail.
        QVERIFY(makeArchive(dir.filePath("off.jar.disabled"), {fileEntry("x.class", "disabled")}));
        QVERIFY(TestFiles::write(dir.filePath("single.cfg"), "single"));
        QVERIFY(TestFiles::write(dir.filePath("folder/pkg/c.class"), "c"));
        const QString target = dir.filePath("out/minecraft.jar");
        // The target's folder has to exist beforehand; openFailureIsReported() covers the case
        // where it does not.
        QVERIFY(QDir().mkpath(dir.filePath("out")));

        const auto built =
            ZLRZip::createModdedJar(base, target,
                                    {mod(dir.filePath("first.jar")), mod(dir.filePath("second.zip")),
                                     mod(dir.filePath("off.jar.disabled")), mod(dir.filePath("single.cfg")),
                                     mod(dir.filePath("folder"))});
        QVERIFY2(built, qPrintable(built.error()));
        const auto entries = readArchive(target);
        QCOMPARE(entries.value("x.class"), QByteArray("second"));
        QCOMPARE(entries.value("f.class"), QByteArray("f"));
        QCOMPARE(entries.value("single.cfg"), QByteArray("single"));
        // A folder mod keeps its own name as the first part of the path, while a single file lands
        // at the root.
        QCOMPARE(entries.value("folder/pkg/c.class"), QByteArray("c"));
        QCOMPARE(entries.value("base.class"), QByteArray("b"));
        QCOMPARE(entries.value("meta-inf/x"), QByteArray("kept"));
        QVERIFY(!entries.contains("META-INF/MANIFEST.MF"));
        QVERIFY(!entries.contains("a/META-INF/b"));
        // x.class, f.class, single.cfg, folder/pkg/c.class, base.class and meta-inf/x make six, so
        // nothing else slipped in.
        QCOMPARE(entries.size(), 6);
    }

    void failuresRemoveTheTarget_data()
    {
        QTest::addColumn<QString>("modName");
        QTest::addColumn<QByteArray>("modContent");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown mod kind")
            << "old.litemod" << QByteArray("x") << "Failed to add unknown mod type old.litemod to the jar.";
        QTest::newRow("broken jar mod")
            << "broken.jar" << QByteArray("not a zip")
            << "Failed to add broken.jar to the jar: Failed to open archive file ";
        // An empty mod name marks the row in which the base jar itself is broken and no mod is
        // given.
        QTest::newRow("broken base jar") << "" << QByteArray() << "Failed to insert minecraft.jar contents: ";
    }

    void failuresRemoveTheTarget()
    {
        QFETCH(QString, modName);
        QFETCH(QByteArray, modContent);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString base = dir.filePath("base.jar");
        if (modName.isEmpty())
            QVERIFY(TestFiles::write(base, "not a zip"));
        else
            QVERIFY(makeArchive(base, {fileEntry("x.class", "base")}));
        QList<Mod::Ptr> mods;
        // The base jar is valid in these rows, so the failure can only come from the mod.
        if (!modName.isEmpty()) {
            QVERIFY(TestFiles::write(dir.filePath(modName), modContent));
            mods.append(mod(dir.filePath(modName)));
        }
        const QString target = dir.filePath("minecraft.jar");
        const auto built = ZLRZip::createModdedJar(base, target, mods);
        QVERIFY(!built);
        // Only the beginning is compared, as some messages go on with details that differ from run
        // to run.
        QVERIFY2(built.error().startsWith(error), qPrintable(built.error()));
        // A half-written jar must not stay behind, since it could be taken for a finished one.
        QVERIFY(!QFileInfo::exists(target));
    }

    void openFailureIsReported()
    {
        QTemporaryDir dir;
        const QString base = dir.filePath("base.jar");
        QVERIFY(makeArchive(base, {fileEntry("x.class", "base")}));
        // The folder "missing" is never created, so opening the target fails before there is
        // anything to merge.
        const auto built = ZLRZip::createModdedJar(base, dir.filePath("missing/minecraft.jar"), {});
        QVERIFY(!built);
        QVERIFY2(built.error().startsWith("Could not open minecraft.jar for modding: "),
                 qPrintable(built.error()));
    }
};

QTEST_GUILESS_MAIN(ModdedJarTest)
#include "ModdedJarTest.moc"
