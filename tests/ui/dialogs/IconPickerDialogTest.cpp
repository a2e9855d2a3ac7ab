/*
 * Drives the icon picker against a small set of icons on disk: filtering by category and search
 * text, choosing, and which icons may be removed. IconWorld fills a temporary folder and builds
 * the IconList from it; setUp() has to succeed before its icons are handed to a picker. The cases
 * then work the picker's own widgets and read the result from the view's model, where Qt::UserRole
 * carries the icon key, or from selectedIconKey.
 */
#include "ui/dialogs/instance/IconPickerDialog.h"

#include "tests/common/TestFiles.h"
#include "ui/icons/IconList.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Built-in icons grass, brick and stone_legacy; in the icons folder modrinth_pack and castle.
struct IconWorld {
    // The folder is declared before the list, so the list is destroyed while its files are still
    // there.
    QTemporaryDir dir;
    std::unique_ptr<IconList> icons;

    // Reports failure through its result, so that the calling case can fail with QVERIFY at its
    // own line. The IconList is made last, once both folders have their content.
    bool setUp()
    {
        if (!dir.isValid())
            return false;
        for (const char *name : {"builtin/grass.svg", "builtin/brick.svg", "builtin/stone_legacy.svg"}) {
            if (!TestFiles::write(dir.filePath(QString::fromLatin1(name)), "<svg/>"))
                return false;
        }
        // QImage::save() does not create missing folders, so the icons folder has to be made
        // first.
        QDir().mkpath(dir.filePath(QStringLiteral("icons")));
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        for (const char *name : {"icons/modrinth_pack.png", "icons/castle.png"}) {
            if (!image.save(dir.filePath(QString::fromLatin1(name))))
                return false;
        }
        icons = std::make_unique<IconList>(QStringList{dir.filePath(QStringLiteral("builtin"))},
                                           dir.filePath(QStringLiteral("icons")));
        return true;
    }
};

// Sorted, so the expected keys do not depend on the order in which the view shows them.
QStringList shownKeys(const QAbstractItemModel &model)
{
    QStringList keys;
    for (int row = 0; row < model.rowCount(); ++row)
        keys << model.index(row, 0).data(Qt::UserRole).toString();
    keys.sort();
    return keys;
}

// Gives an invalid index when no shown row carries the key, which is also the case for an icon
// that the current filter hides.
QModelIndex rowOfKey(const QAbstractItemModel &model, const QString &key)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 0).data(Qt::UserRole).toString() == key)
            return model.index(row, 0);
    }
    return {};
}

} // namespace

class IconPickerDialogTest : public QObject {
    Q_OBJECT

private slots:
    // The four categories split the five icons between them, 2 + 1 + 1 + 1, with no icon in two.
    // The place alone does not decide: modrinth_pack lies in the icons folder beside castle but
    // counts as a modpack. "GRA" finding grass shows that case is ignored, and grass searched
    // under Legacy shows that category and search must both match.
    void categories_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("all") << "All"
                             << ""
                             << QStringList{"brick", "castle", "grass", "modrinth_pack", "stone_legacy"};
        QTest::newRow("modern") << "Modern"
                                << "" << QStringList{"brick", "grass"};
        QTest::newRow("legacy") << "Legacy"
                                << "" << QStringList{"stone_legacy"};
        QTest::newRow("modpacks") << "Modpacks"
                                  << "" << QStringList{"modrinth_pack"};
        QTest::newRow("custom") << "Custom"
                                << "" << QStringList{"castle"};
        QTest::newRow("search narrows the category") << "Modern"
                                                     << "GRA" << QStringList{"grass"};
        QTest::newRow("search finds nothing") << "Legacy"
                                              << "grass" << QStringList{};
    }

    void categories()
    {
        QFETCH(QString, category);
        QFETCH(QString, search);
        QFETCH(QStringList, keys);
        IconWorld world;
        QVERIFY(world.setUp());
        IconPickerDialog picker(world.icons.get());
        QAbstractItemModel *model = picker.iconView()->model();
        // Attached before the filter changes, so the tester watches the model's signals and row
        // counts while rows go away, and reports a broken one as a failure of this case.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        picker.categoryBox()->setCurrentIndex(picker.categoryBox()->findText(category));
        picker.searchLine()->setText(search);
        QCOMPARE(shownKeys(*model), keys);
    }

    void folderIconOverridingABuiltInIsTheUsers()
    {
        IconWorld world;
        QVERIFY(world.setUp());
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::green);
        QVERIFY(image.save(world.dir.filePath(QStringLiteral("icons/brick.png"))));
        // Called by hand, so the list takes in the new file without the case waiting for a file
        // system notice.
        world.icons->directoryChanged(world.dir.filePath(QStringLiteral("icons")));
        IconPickerDialog picker(world.icons.get());
        picker.categoryBox()->setCurrentIndex(picker.categoryBox()->findText(QStringLiteral("Custom")));
        // Custom held just castle before; the user's brick.png now stands for the built-in brick
        // and moves it here. The extra parentheses keep the macro from splitting the list at its
        // comma.
        QCOMPARE(shownKeys(*picker.iconView()->model()), (QStringList{"brick", "castle"}));
    }

    void removeIsOnlyForFolderIcons_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("removable");
        QTest::newRow("built-in") << "grass" << false;
        QTest::newRow("folder icon") << "castle" << true;
    }

    void removeIsOnlyForFolderIcons()
    {
        QFETCH(QString, key);
        QFETCH(bool, removable);
        IconWorld world;
        QVERIFY(world.setUp());
        IconPickerDialog picker(world.icons.get());
        const QModelIndex index = rowOfKey(*picker.iconView()->model(), key);
        QVERIFY(index.isValid());
        // Makes the row current and selected in one step, as a click would; the chosen key and the
        // Remove button are expected to follow at once.
        picker.iconView()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        QCOMPARE(picker.selectedIconKey, key);
        QCOMPARE(picker.removeButton()->isEnabled(), removable);
    }

    void preselectsTheDefaultAsGrass()
    {
        IconWorld world;
        QVERIFY(world.setUp());
        IconPickerDialog picker(world.icons.get());
        QString current;
        // execSelecting() blocks in an event loop of its own, so the look at the preselected row
        // is queued beforehand and runs inside that loop. Without the reject() the call would not
        // return.
        QTimer::singleShot(0, &picker, [&picker, &current] {
            current = picker.iconView()->currentIndex().data(Qt::UserRole).toString();
            picker.reject();
        });
        // The key "default" belongs to none of the icons in this world, yet the picker must open
        // on a row, and that row is grass.
        QCOMPARE(picker.execSelecting(QStringLiteral("default")), int(QDialog::Rejected));
        QCOMPARE(current, QStringLiteral("grass"));
    }

    void doubleClickChoosesTheIcon()
    {
        IconWorld world;
        QVERIFY(world.setUp());
        IconPickerDialog picker(world.icons.get());
        QTimer::singleShot(0, &picker, [&picker] {
            // Starting from grass and activating castle shows that the key comes from the
            // activated row and not from the preselection.
            picker.activated(rowOfKey(*picker.iconView()->model(), QStringLiteral("castle")));
        });
        QCOMPARE(picker.execSelecting(QStringLiteral("grass")), int(QDialog::Accepted));
        QCOMPARE(picker.selectedIconKey, QStringLiteral("castle"));
    }
};

QTEST_MAIN(IconPickerDialogTest)
#include "IconPickerDialogTest.moc"
