/*
 * Drives a real main window and its real dialogs over a test bench, from opening the new-instance
 * dialog to the instance list, the files on disk and the grid. Each test builds its own Road,
 * queues a zero-delay timer that operates the modal dialog, then makes the call that opens it.
 * Checks that follow poll where the result may come later. One path creates an instance with the
 * chosen components; the other feeds in a broken archive and expects an error box and no files.
 */
#include "minecraft/instances/BaseInstance.h"
#include "tests/common/TestFiles.h"
#include "tests/ui/MainWindowFakes.h"
#include "tests/ui/dialogs/NewInstanceBench.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/dialogs/WidgetMainWindowDialogs.h"
#include "ui/instanceview/InstanceView.h"
#include "ui/pages/PageContainer.h"
#include "ui/pages/modplatform/CustomPage.h"

#include <QApplication>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// The main window over the bench, with the real dialogs.
struct Road {
    // Members are destroyed in reverse order, so the window goes first, then the dialogs, host and
    // bench whose raw pointers it was given. Keep the window last.
    NewInstanceBench bench;
    FakeHost host;
    std::unique_ptr<WidgetMainWindowDialogs> dialogs;
    std::unique_ptr<MainWindow> window;

    bool setUp()
    {
        if (!bench.setUp())
            return false;
        SettingsObject &settings = bench.profile.global();
        // The keys are registered before the window is built, since it receives this same settings
        // object.
        for (const char *key :
             {"StatusBarVisible", "ToolbarsLocked", "MenuBarInsteadOfToolBar", "EditInstanceOnDoubleClick"})
            settings.registerSettingKey(QString::fromLatin1(key), false);
        dialogs = std::make_unique<WidgetMainWindowDialogs>(bench.services());
        MainWindowServices services;
        services.settings = &settings;
        services.instances = bench.instances.get();
        services.icons = bench.icons.get();
        services.host = &host;
        services.dialogs = dialogs.get();
        window = std::make_unique<MainWindow>(services);
        return true;
    }
};

} // namespace

// From the main window through the new-instance dialog to the instance in the grid.
class NewInstanceRoadTest : public QObject {
    Q_OBJECT

private slots:
    void createsTheChosenInstance_data()
    {
        // The loader also steers the test: empty skips the radio button and demands that no fabric
        // component appears.
        QTest::addColumn<QString>("loader"); // the radio button; empty: none
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("components");
        QTest::newRow("plain game") << ""
                                    << "1.20.1" << QStringList{"net.minecraft@1.20.1"};
        QTest::newRow("with Fabric") << "fabricFilter"
                                     << "1.20.1 Fabric"
                                     << QStringList{"net.minecraft@1.20.1",
                                                    "net.fabricmc.fabric-loader@0.15.0"};
    }

    void createsTheChosenInstance()
    {
        QFETCH(QString, loader);
        QFETCH(QString, name);
        QFETCH(QStringList, components);
        Road road;
        QVERIFY(road.setUp());
        NewInstanceBench &bench = road.bench;
        bench.serveGames();
        MainWindow &window = *road.window;

        // The user waits for the choice to be offered and presses OK.
        bool pressed = false;
        // Queued before the dialog opens, because the opening call below does not return until the
        // dialog closes; the timer fires inside the dialog's own event loop. Capturing locals by
        // reference relies on that blocking.
        QTimer::singleShot(0, road.window.get(), [&] {
            auto *dialog = qobject_cast<NewInstanceDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The plain version is awaited even in the Fabric row, as the loader is picked only
            // once the game has been offered.
            const bool gameOffered =
                QTest::qWaitFor([dialog] { return dialog->suggestedName() == QLatin1String("1.20.1"); });
            if (gameOffered && !loader.isEmpty()) {
                auto *page =
                    dynamic_cast<CustomPage *>(dialog->container()->getPage(QStringLiteral("vanilla")));
                page->findChild<QRadioButton *>(loader)->setChecked(true);
            }
            // In the plain row the name already matches, so this passes at once. In the Fabric row
            // it waits for "1.20.1" to become "1.20.1 Fabric" after the radio button is set.
            if (gameOffered && QTest::qWaitFor([dialog, &name] { return dialog->suggestedName() == name; })) {
                NewInstanceBench::okButton(*dialog)->click();
                pressed = true;
            } else {
                // Closing the dialog lets the opening call return, so a missing offer fails the
                // test instead of hanging it.
                dialog->reject();
            }
        });
        window.openNewInstanceDialog();
        QVERIFY2(pressed, "the choice was never offered");

        QTRY_COMPARE(bench.instances->rowCount(), 1);
        const BaseInstance *instance = bench.instances->instanceAt(0);
        QCOMPARE(instance->instanceName(), name);
        const QJsonArray list = QJsonDocument::fromJson(TestFiles::read(instance->instanceRoot() +
                                                                        QStringLiteral("/zlr-pack.json")))
                                    .object()
                                    .value(QStringLiteral("components"))
                                    .toArray();
        QStringList made;
        for (const QJsonValue &component : list)
            made << component[QStringLiteral("uid")].toString() + '@' +
                        component[QStringLiteral("version")].toString();
        // Only presence is checked, so further components in the pack do not fail the test.
        for (const QString &component : components)
            QVERIFY2(made.contains(component), qPrintable(made.join(' ')));
        // Both sides are true for the plain game and both false with Fabric, which catches a
        // loader nobody asked for.
        QCOMPARE(made.filter(QStringLiteral("fabric")).isEmpty(), loader.isEmpty());

        // Read from the view's own model rather than the bench's list, so the check covers what
        // the window shows.
        const QAbstractItemModel *grid = window.findChild<InstanceView *>()->model();
        QTRY_COMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->index(0, 0).data(Qt::DisplayRole).toString(), name);
    }

    void failedImportLeavesNoInstance()
    {
        Road road;
        QVERIFY(road.setUp());
        // Looks like an archive by its first bytes, but is none.
        const QString broken = road.bench.path(QStringLiteral("broken.zip"));
        QVERIFY(TestFiles::write(broken, QByteArray("PK\x03\x04", 4) + QByteArray(60, 'x')));
        bool pressed = false;
        QTimer::singleShot(0, road.window.get(), [&pressed] {
            auto *dialog = qobject_cast<NewInstanceDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // There is no wait here: OK must already be enabled when the timer fires.
            if (NewInstanceBench::okButton(*dialog)->isEnabled()) {
                NewInstanceBench::okButton(*dialog)->click();
                pressed = true;
            } else {
                dialog->reject();
            }
        });
        road.window->openNewInstanceDialog(broken);
        QVERIFY2(pressed, "the archive was not offered");

        QMessageBox *box = nullptr;
        // The box is looked up among the window's children and polled for, as the import may fail
        // only after the dialog has closed.
        QTRY_VERIFY((box = road.window->findChild<QMessageBox *>()));
        QCOMPARE(box->windowTitle(), QStringLiteral("Error"));
        QCOMPARE(road.bench.instances->rowCount(), 0);
        // Not a file of the half-made instance is left, staged or committed.
        QStringList left;
        // Hidden files are skipped unless asked for. Directories are not listed, so empty ones
        // left behind do not fail the test.
        QDirIterator files(road.bench.path(QStringLiteral("instances")), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            left << files.next();
        QCOMPARE(left, QStringList{});
    }
};

QTEST_MAIN(NewInstanceRoadTest)
#include "NewInstanceRoadTest.moc"
