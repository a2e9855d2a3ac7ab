#include "core/settings/INISettingsObject.h"
#include "core/text/Json.h"
#include "minecraft/mod/ResourceFolderModel.h"
#include "tests/common/TestServices.h"
#include "ui/pages/ResourceColumnLayout.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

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
        QCOMPARE(texts, (QStringList{"Override Columns Visibility", "Show / Hide Columns", "Version", "Last Modified",
                                     "Provider", "Size", "File Name", "Update"}));
        QVERIFY(size && !size->isChecked());
        size->setChecked(true);
        QVERIFY(!view.isColumnHidden(ResourceFolderModel::SizeColumn));
        const QVariantMap stored =
            Json::parseVariantMap(global.value(QStringLiteral("UI/resource_Page/ColumnsVisibility")).toString());
        QCOMPARE(stored.value(QStringLiteral("Size")), QVariant(true));
        QCOMPARE(stored.value(QStringLiteral("Update")), QVariant(false));
    }
};

QTEST_MAIN(ResourceColumnLayoutTest)
#include "ResourceColumnLayoutTest.moc"
