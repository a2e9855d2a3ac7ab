#include "minecraft/instances/BaseInstance.h"
#include "tests/common/TestFiles.h"
#include "tests/ui/MainWindowFakes.h"
#include "tests/ui/dialogs/NewInstanceBench.h"
#include "ui/MainWindow.h"
#include "ui/dialogs/WidgetMainWindowDialogs.h"
#include "ui/instanceview/InstanceView.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/modplatform/CustomPage.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

// From the main window through the new-instance dialog to the instance in the grid.
class NewInstanceRoadTest : public QObject {
    Q_OBJECT

private slots:
    void createsTheChosenInstance_data()
    {
        QTest::addColumn<QString>("loader"); // the radio button; empty: none
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("components");
        QTest::newRow("plain game") << "" << "1.20.1" << QStringList{"net.minecraft@1.20.1"};
        QTest::newRow("with Fabric") << "fabricFilter" << "1.20.1 Fabric"
                                     << QStringList{"net.minecraft@1.20.1", "net.fabricmc.fabric-loader@0.15.0"};
    }

    void createsTheChosenInstance()
    {
        QFETCH(QString, loader);
        QFETCH(QString, name);
        QFETCH(QStringList, components);
        NewInstanceBench bench;
        QVERIFY(bench.setUp());
        bench.serveGames();
        SettingsObject &settings = bench.profile.global();
        for (const char *key :
             {"StatusBarVisible", "ToolbarsLocked", "MenuBarInsteadOfToolBar", "EditInstanceOnDoubleClick"})
            settings.registerSettingKey(QString::fromLatin1(key), false);
        FakeHost host;
        WidgetMainWindowDialogs dialogs(bench.services());
        MainWindowServices services;
        services.settings = &settings;
        services.instances = bench.instances.get();
        services.icons = bench.icons.get();
        services.host = &host;
        services.dialogs = &dialogs;
        MainWindow window(services);

        // The user waits for the choice to be offered and presses OK.
        bool pressed = false;
        QTimer::singleShot(0, &window, [&] {
            auto *dialog = qobject_cast<NewInstanceDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            const bool gameOffered =
                QTest::qWaitFor([dialog] { return dialog->suggestedName() == QLatin1String("1.20.1"); });
            if (gameOffered && !loader.isEmpty()) {
                auto *page = dynamic_cast<CustomPage *>(dialog->container()->getPage(QStringLiteral("vanilla")));
                page->findChild<QRadioButton *>(loader)->setChecked(true);
            }
            if (gameOffered && QTest::qWaitFor([dialog, &name] { return dialog->suggestedName() == name; })) {
                NewInstanceBench::okButton(*dialog)->click();
                pressed = true;
            } else {
                dialog->reject();
            }
        });
        window.openNewInstanceDialog();
        QVERIFY2(pressed, "the choice was never offered");

        QTRY_COMPARE(bench.instances->rowCount(), 1);
        const BaseInstance *instance = bench.instances->instanceAt(0);
        QCOMPARE(instance->instanceName(), name);
        const QJsonArray list =
            QJsonDocument::fromJson(TestFiles::read(instance->instanceRoot() + QStringLiteral("/zlr-pack.json")))
                .object()
                .value(QStringLiteral("components"))
                .toArray();
        QStringList made;
        for (const QJsonValue &component : list)
            made << component[QStringLiteral("uid")].toString() + '@' + component[QStringLiteral("version")].toString();
        for (const QString &component : components)
            QVERIFY2(made.contains(component), qPrintable(made.join(' ')));
        QCOMPARE(made.filter(QStringLiteral("fabric")).isEmpty(), loader.isEmpty());

        const QAbstractItemModel *grid = window.findChild<InstanceView *>()->model();
        QTRY_COMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->index(0, 0).data(Qt::DisplayRole).toString(), name);
    }
};

QTEST_MAIN(NewInstanceRoadTest)
#include "NewInstanceRoadTest.moc"
