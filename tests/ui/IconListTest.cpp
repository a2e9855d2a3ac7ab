/*
 * Writes small one-coloured images into a temporary folder, builds an IconList over its "builtin"
 * and "user" subfolders and asks for one key. The colour of the returned icon tells which file was
 * chosen. Each data row lists the files to create and the colour expected, where an empty colour
 * means a null icon.
 */
#include "ui/icons/IconList.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// Which file an icon key finds, told apart by the colour each test image has.
class IconListTest : public QObject {
    Q_OBJECT

private slots:
    void findsIconFile_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("files"); // "<folder>/<file> <colour>", folder "user" or "builtin"
        QTest::addColumn<QString>("colour");    // empty: no icon
        QTest::newRow("user's icon before the built-in one")
            << "flame" << QStringList{"user/flame.png red", "builtin/flame.png blue"} << "red";
        QTest::newRow("built-in icon") << "flame" << QStringList{"builtin/flame.png blue"} << "blue";
        QTest::newRow("unknown key takes grass")
            << "missing" << QStringList{"builtin/grass.png green", "user/flame.png red"} << "green";
        QTest::newRow("no grass either") << "missing" << QStringList{"user/flame.png red"} << "";
        // From "builtin" or "user" this key would lead to the red outside.png, which does exist,
        // so green shows that the path was not followed.
        QTest::newRow("key leaving the folder")
            << "../outside" << QStringList{"outside.png red", "builtin/grass.png green"} << "green";
    }

    void findsIconFile()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, files);
        QFETCH(QString, colour);
        QTemporaryDir dir;
        QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
        QVERIFY(QDir(dir.path()).mkpath("user") && QDir(dir.path()).mkpath("builtin"));
        // "user/flame.png red" splits at the space into the path to save to and the colour to fill
        // with.
        for (const QString &file : files) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(QColor(file.section(' ', 1)));
            QVERIFY(image.save(dir.filePath(file.section(' ', 0, 0))));
        }
        const IconList icons({dir.filePath("builtin")}, dir.filePath("user"));
        const QIcon icon = icons.iconFor(key);
        QCOMPARE(icon.isNull(), colour.isEmpty());
        // A null icon has no pixels to compare; the line above has already checked that null was
        // expected.
        if (!icon.isNull())
            QCOMPARE(icon.pixmap(8, 8).toImage().pixelColor(4, 4), QColor(colour));
    }
};

QTEST_MAIN(IconListTest)
#include "IconListTest.moc"
