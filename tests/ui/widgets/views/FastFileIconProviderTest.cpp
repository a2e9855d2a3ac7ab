/*
 * Checks that the icon provider tells folders, files and links to either apart, and answers with
 * the current style's standard icon for each. Every data row names one entry of a temporary folder
 * that is built anew for that row.
 */
#include "ui/widgets/views/FastFileIconProvider.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

class FastFileIconProviderTest : public QObject {
    Q_OBJECT

private slots:
    void answersWithStyleIcons_data()
    {
        QTest::addColumn<QString>("entry");
        // The icon travels as an int, a type test columns handle without registration, and is cast
        // back for the style.
        QTest::addColumn<int>("expected");
        QTest::newRow("folder") << "folder" << int(QStyle::SP_DirIcon);
        QTest::newRow("file") << "file.txt" << int(QStyle::SP_FileIcon);
        QTest::newRow("link to folder") << "folder-link" << int(QStyle::SP_DirLinkIcon);
        QTest::newRow("link to file") << "file-link" << int(QStyle::SP_FileLinkIcon);
    }

    void answersWithStyleIcons()
    {
        QFETCH(QString, entry);
        QFETCH(int, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QFile file(dir.filePath("file.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QFile::link(dir.filePath("folder"), dir.filePath("folder-link")));
        QVERIFY(QFile::link(dir.filePath("file.txt"), dir.filePath("file-link")));

        const QIcon icon = FastFileIconProvider().icon(QFileInfo(dir.filePath(entry)));
        const QIcon wanted = QApplication::style()->standardIcon(QStyle::StandardPixmap(expected));
        // QIcon has no equality operator, so the two icons are compared by the pixels they render
        // at one size.
        QCOMPARE(icon.pixmap(16).toImage(), wanted.pixmap(16).toImage());
    }
};

QTEST_MAIN(FastFileIconProviderTest)
#include "FastFileIconProviderTest.moc"
