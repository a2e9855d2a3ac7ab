#include "core/settings/INISettingsObject.h"
#include "core/text/Json.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/ui/pages/ResourcePageFixture.h"
#include "ui/pages/ResourceColumnLayout.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

using ResourcePageTesting::IconFolderModel;

class ResourceColumnLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void menuShowsColumnAndStoresIt()
    {
        QTemporaryDir dir;
        TestServices services;
        INISettingsObject global(dir.filePath(QStringLiteral("global.cfg")));
        services.settings = &global;
        ResourceFolderModel model(dir.filePath(QStringLiteral("mods")), nullptr, true, true);
        QTreeView view;
        view.setModel(&model);
        auto *layout = new ResourceColumnLayout(&model, &view);
        QVERIFY(view.isColumnHidden(ResourceFolderModel::SizeColumn));
        QVERIFY(!view.isColumnHidden(ResourceFolderModel::VersionColumn));

        std::unique_ptr<QMenu> menu(layout->makeColumnMenu());
        QStringList texts;
        QAction *size = nullptr;
        for (QAction *action : menu->actions()) {
            texts << action->text();
            if (action->text() == QLatin1String("Size"))
                size = action;
        }
        QCOMPARE(texts, (QStringList{"Override Columns Visibility", "Show / Hide Columns", "Version",
                                     "Last Modified", "Provider", "Size", "File Name", "Update"}));
        QVERIFY(size && !size->isChecked());
        size->setChecked(true);
        QVERIFY(!view.isColumnHidden(ResourceFolderModel::SizeColumn));
        const QVariantMap stored = Json::parseVariantMap(
            global.value(QStringLiteral("UI/resource_Page/ColumnsVisibility")).toString());
        QCOMPARE(stored.value(QStringLiteral("Size")), QVariant(true));
        QCOMPARE(stored.value(QStringLiteral("Update")), QVariant(false));
    }

    // What the model sends for a row's icons is what the page's view draws.
    void rowIconsArePainted()
    {
        QTemporaryDir dir;
        TestServices services;
        INISettingsObject global(dir.filePath(QStringLiteral("global.cfg")));
        services.settings = &global;
        IconFolderModel model(dir.filePath(QStringLiteral("mods")), nullptr, false, true);
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("mods/a.jar")), "jar"));
        QSignalSpy updated(&model, &ResourceFolderModel::updateFinished);
        model.update();
        QVERIFY(updated.wait());
        QCOMPARE(model.rowCount(), 1);

        QTreeView view;
        view.setModel(&model);
        new ResourceColumnLayout(&model, &view);
        view.resize(600, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QRect cell = view.visualRect(model.index(0, ResourceFolderModel::NameColumn));
        const QImage image = view.viewport()->grab().toImage();
        int red = 0;
        for (int x = cell.left(); x < cell.left() + 40; ++x)
            red += image.pixelColor(x, cell.center().y()) == QColor(Qt::red) ? 1 : 0;
        QVERIFY2(red >= 12, qPrintable(QString::number(red)));
    }
};

QTEST_MAIN(ResourceColumnLayoutTest)
#include "ResourceColumnLayoutTest.moc"
