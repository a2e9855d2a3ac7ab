/*
 * Maps each exact game version text to its FML library files with their SHA-1 sums, and holds one
 * fixed cutoff date. Three row lists cover all versions: one for 1.3.2, one for the 1.4 family and
 * one for the 1.5 family. Both accessors return references to function-local statics, built on the
 * first call.
 */
#include "meta/versionfile/libraries/LegacyFmlLibraries.h"

namespace LegacyFmlLibraries {

namespace {

QMap<QString, QList<FmlLibrary>> makeTable()
{
    const QList<FmlLibrary> listA{
        {QStringLiteral("argo-2.25.jar"), QStringLiteral("bb672829fde76cb163004752b86b0484bd0a7f4b")},
        {QStringLiteral("guava-12.0.1.jar"), QStringLiteral("b8e78b9af7bf45900e14c6f958486b6ca682195f")},
        {QStringLiteral("asm-all-4.0.jar"), QStringLiteral("98308890597acb64047f7e896638e0d98753ae82")},
    };
    // Starts as a copy of listA, so editing a row there changes the 1.4 versions as well: 1.3.2
    // gets three files, each 1.4 version four.
    QList<FmlLibrary> listB = listA;
    listB.append({QStringLiteral("bcprov-jdk15on-147.jar"),
                  QStringLiteral("b6f5d9926b0afbde9f4dbe3db88c5247be7794bb")});

    // The 1.5 versions differ only in their deobfuscation data, the fifth row.
    const auto listC = [](const FmlLibrary &deobfuscationData) {
        return QList<FmlLibrary>{
            {QStringLiteral("argo-small-3.2.jar"),
             QStringLiteral("58912ea2858d168c50781f956fa5b59f0f7c6b51")},
            {QStringLiteral("guava-14.0-rc3.jar"),
             QStringLiteral("931ae21fa8014c3ce686aaa621eae565fefb1a6a")},
            {QStringLiteral("asm-all-4.1.jar"), QStringLiteral("054986e962b88d8660ae4566475658469595ef58")},
            {QStringLiteral("bcprov-jdk15on-148.jar"),
             QStringLiteral("960dea7c9181ba0b17e8bab0c06a43f0a5f04e65")},
            deobfuscationData,
            {QStringLiteral("scala-library.jar"), QStringLiteral("458d046151ad179c85429ed7420ffb1eaf6ddf85")},
        };
    };

    QMap<QString, QList<FmlLibrary>> table;
    table.insert(QStringLiteral("1.3.2"), listA);
    for (const char *version : {"1.4", "1.4.1", "1.4.2", "1.4.3", "1.4.4", "1.4.5", "1.4.6", "1.4.7"})
        table.insert(QLatin1String(version), listB);
    table.insert(QStringLiteral("1.5"), listC({QStringLiteral("deobfuscation_data_1.5.zip"),
                                               QStringLiteral("5f7c142d53776f16304c0bbe10542014abad6af8")}));
    table.insert(QStringLiteral("1.5.1"),
                 listC({QStringLiteral("deobfuscation_data_1.5.1.zip"),
                        QStringLiteral("22e221a0d89516c1f721d6cab056a7e37471d0a6")}));
    table.insert(QStringLiteral("1.5.2"),
                 listC({QStringLiteral("deobfuscation_data_1.5.2.zip"),
                        QStringLiteral("446e55cd986582c70fcf12cb27bc00114c5adfd9")}));
    return table;
}

} // namespace

const QMap<QString, QList<FmlLibrary>> &table()
{
    // C++ runs this initialiser once even when several threads call at the same moment; later
    // calls only return the reference.
    static const QMap<QString, QList<FmlLibrary>> libraries = makeTable();
    return libraries;
}

const QDateTime &coreModsCutoffDate()
{
    // The offset is part of the text, so the cutoff is the same instant in every time zone:
    // 15:08:56 at +02:00 is 13:08:56 UTC.
    static const QDateTime cutoff =
        QDateTime::fromString(QStringLiteral("2013-06-25T15:08:56+02:00"), Qt::ISODate);
    return cutoff;
}

} // namespace LegacyFmlLibraries
