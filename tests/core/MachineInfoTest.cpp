/*
 * Checks how memory, processor and display adapter readings are taken from Linux system files and
 * turned into the figures and texts MachineInfo returns. Most tests write made-up files into a
 * temporary folder and hand their paths to LinuxMachineQueries, so the results do not depend on
 * the machine. Failures show up as zeros, empty values or an explanatory entry, often with a
 * warning, and each expected warning is announced before the call that logs it. The last test
 * alone reads the real system.
 */
#include "core/MachineInfo.h"
#include "platform/linux/LinuxMachineQueries.h"
#include "tests/common/TestFiles.h"

#include <QTest>
#include <QDir>
#include <QRegularExpression>

namespace {

// Adapters that cannot be enumerated at all.
class NoAdapterList : public MachineQueries {
public:
    MemoryReading totalMemory() const override { return {}; }
    MemoryReading availableMemory() const override { return {}; }
    // The false flag with an error text marks the listing itself as failed, which differs from a
    // successful listing that found nothing.
    AdapterReading displayAdapters() const override { return {false, QStringLiteral("could not list them"), {}}; }
};

} // namespace

class MachineInfoTest : public QObject {
    Q_OBJECT

private slots:
    void memory_data()
    {
        QTest::addColumn<QByteArray>("meminfo"); // null: no file
        QTest::addColumn<quint64>("total");
        QTest::addColumn<quint64>("free");

        // The file counts in kB and the result in MiB: 16777216 / 1024 = 16384 and 8388608 / 1024
        // = 8192. The 1 kB of MemFree must not be taken for the available memory.
        QTest::newRow("16 GiB") << QByteArray("MemTotal:       16777216 kB\nMemFree:  1 kB\n"
                                              "MemAvailable:    8388608 kB\n")
                                << quint64(16384) << quint64(8192);
        // Fractions are cut, not rounded: 16318412 / 1024 is about 15935.9 and gives 15935, and
        // 1535 / 1024 is about 1.5 and gives 1.
        QTest::newRow("truncated to MiB") << QByteArray("MemTotal: 16318412 kB\nMemAvailable: 1535 kB\n")
                                          << quint64(15935) << quint64(1);
        // MemAvailable has no substitute: without it the free figure is 0, while the total is
        // still read.
        QTest::newRow("available missing") << QByteArray("MemTotal: 4194304 kB\n") << quint64(4096) << quint64(0);
        QTest::newRow("not a number") << QByteArray("MemTotal: lots kB\nMemAvailable: some kB\n") << quint64(0)
                                      << quint64(0);
        QTest::newRow("no file") << QByteArray() << quint64(0) << quint64(0);
    }

    void memory()
    {
        QFETCH(QByteArray, meminfo);
        QFETCH(quint64, total);
        QFETCH(quint64, free);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString path = dir.filePath("meminfo");
        // A null array, unlike an empty one, means that the file is not created at all.
        if (!meminfo.isNull())
            QVERIFY(TestFiles::write(path, meminfo));
        const LinuxMachineQueries queries(path, dir.filePath("drm"));

        // Zero stands for "could not be read" and must come with a warning. QtTest fails the test
        // if an announced message never arrives, so this checks the warning as well as silencing
        // it.
        if (total == 0)
            QTest::ignoreMessage(QtWarningMsg, qPrintable("Could not get total RAM: " + path));
        QCOMPARE(MachineInfo::physicalMemoryMiB(queries), total);
        if (free == 0)
            QTest::ignoreMessage(QtWarningMsg, qPrintable("Could not get available RAM: " + path));
        QCOMPARE(MachineInfo::freeMemoryMiB(queries), free);
    }

    void processorName_data()
    {
        QTest::addColumn<QByteArray>("cpuinfo"); // null: no file
        QTest::addColumn<QString>("name");
        // The second processor carries another model name, so taking the last match instead of the
        // first would give "Other".
        QTest::newRow("first of two processors")
            << QByteArray("processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7-8700 CPU @ "
                          "3.20GHz\n\nprocessor\t: 1\nmodel name\t: Other\n")
            << "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz";
        QTest::newRow("no model name field") << QByteArray("processor\t: 0\nHardware\t: BCM2835\n") << QString();
        QTest::newRow("no file") << QByteArray() << QString();
    }

    void processorName()
    {
        QFETCH(QByteArray, cpuinfo);
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QString path = dir.filePath("cpuinfo");
        if (!cpuinfo.isNull())
            QVERIFY(TestFiles::write(path, cpuinfo));
        // The first two paths are never created; the processor name must come from the third
        // alone.
        const LinuxMachineQueries queries(dir.filePath("meminfo"), dir.filePath("drm"), path);
        QCOMPARE(queries.processorName(), name);
    }

    void adapters_data()
    {
        QTest::addColumn<QStringList>("ueventFiles"); // "cardN=content" under the DRM folder
        QTest::addColumn<QStringList>("otherEntries");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("skipped");

        // Ordered as text, card10 would come before card2; by number, card2 with amdgpu is first.
        // card2-DP-1 shares the card's prefix but is a connector, so the whole name has to match.
        QTest::newRow("cards in number order, connectors and render nodes left out")
            << QStringList{"card10=DRIVER=nouveau\nPCI_ID=10DE:1C82\n", "card2=DRIVER=amdgpu\nPCI_ID=1002:73BF\n"}
            << QStringList{"card2-DP-1", "renderD128", "version"}
            << QStringList{"GPU: amdgpu (1002:73BF)", "GPU: nouveau (10DE:1C82)"} << 0;
        // Without a PCI_ID the driver name stands alone, with no empty brackets after it.
        QTest::newRow("device without PCI id") << QStringList{"card0=DRIVER=vc4-drm\nOF_NAME=gpu\n"} << QStringList{}
                                               << QStringList{"GPU: vc4-drm"} << 0;
        // card0 has no DRIVER line, so it is left out with one warning, and card1 must still be
        // listed.
        QTest::newRow("unreadable adapter skipped")
            << QStringList{"card0=MODALIAS=x\n", "card1=DRIVER=i915\nPCI_ID=8086:46A6\n"} << QStringList{}
            << QStringList{"GPU: i915 (8086:46A6)"} << 1;
        QTest::newRow("no adapters") << QStringList{} << QStringList{"version"} << QStringList{} << 0;
    }

    void adapters()
    {
        QFETCH(QStringList, ueventFiles);
        QFETCH(QStringList, otherEntries);
        QFETCH(int, skipped);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const QDir drm(dir.filePath("drm"));
        // Made even when a row has no cards, so that "no adapters" tests a folder without cards
        // rather than a missing one.
        QVERIFY(QDir().mkpath(drm.path()));
        for (const QString &file : ueventFiles) {
            const QString card = file.section('=', 0, 0);
            // Splits at the first equals sign only: "card2=DRIVER=amdgpu" becomes the folder card2
            // and the content "DRIVER=amdgpu", later equals signs included.
            QVERIFY(TestFiles::write(drm.filePath(card + "/device/uevent"), file.section('=', 1).toUtf8()));
        }
        for (const QString &entry : otherEntries)
            QVERIFY(QDir().mkpath(drm.filePath(entry)));

        // Each announcement covers one message, so a row needs as many as it has skipped adapters.
        // The pattern fixes just the start, leaving the reason open.
        for (int n = 0; n < skipped; ++n)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not get display adapter description: "));
        const LinuxMachineQueries queries(dir.filePath("meminfo"), drm.path());
        QTEST(MachineInfo::displayAdapterNames(queries), "expected");
    }

    void missingDrmClassMeansNoAdapters()
    {
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        const LinuxMachineQueries queries(dir.filePath("meminfo"), dir.filePath("no-drm"));
        // A missing folder is an ordinary "none found": an empty list without an explanation,
        // unlike the failed discovery below.
        QCOMPARE(MachineInfo::displayAdapterNames(queries), QStringList());
    }

    void failedDiscoveryGivesOneExplanation()
    {
        QTest::ignoreMessage(QtWarningMsg, "Could not list display adapters: could not list them");
        // The failure takes the place of the adapter names as a single entry, so whoever prints
        // the list shows the reason too.
        QCOMPARE(MachineInfo::displayAdapterNames(NoAdapterList()),
                 QStringList{"GPU discovery failed: could not list them"});
    }

    void systemQueriesAnswer()
    {
        // This machine's own /proc/meminfo: some memory, and never more free than in total.
        const quint64 total = MachineInfo::physicalMemoryMiB();
        // Needs a readable /proc/meminfo on the machine running the test, since a failed reading
        // would give 0.
        QVERIFY(total > 0);
        QVERIFY(MachineInfo::freeMemoryMiB() <= total);
    }
};

QTEST_GUILESS_MAIN(MachineInfoTest)
#include "MachineInfoTest.moc"
