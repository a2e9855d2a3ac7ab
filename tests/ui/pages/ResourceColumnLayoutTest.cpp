#include "core/settings/INISettingsObject.h"
#include "core/settings/Setting.h"
#include "core/text/Json.h"
#include "minecraft/resources/ResourceFolderModel.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestServices.h"
#include "tests/minecraft/instances/TestInstance.h"
#include "tests/ui/pages/ResourcePageFixture.h"
#include "ui/widgets/views/ModListView.h"
#include "ui/pages/ResourceColumnLayout.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

using ResourcePageTesting::IconFolderModel;

namespace {

// The room a header needs for its title alone, whatever the style adds around it.
int titleWidth(const QTreeView &view, int column)
{
    return view.header()->fontMetrics().horizontalAdvance(
        view.model()->headerData(column, Qt::Horizontal).toString());
}

// The list of a resource page over the model, its header sized as the page sizes it.
void showAsThePageDoes(ModListView &view, ResourceFolderModel &model)
{
    view.setModel(&model);
    QList<QHeaderView::ResizeMode> modes;
    for (const ResourceFolderModel::ResizeMode mode : model.columnResizeModes())
        modes.append(QHeaderView::ResizeMode(int(mode)));
    view.setResizeModes(modes);
    view.header()->resizeSection(ResourceFolderModel::ActiveColumn, 0);
}

// A resource folder of an instance whose settings hold the column widths given.
struct InstanceColumns {
    explicit InstanceColumns(const QString &stored)
        : global(dir.filePath(QStringLiteral("global.cfg"))), root(dir.filePath(QStringLiteral("inst"))),
          instance(&global, std::make_unique<INISettingsObject>(root + QStringLiteral("/i.cfg")), root),
          sizes(instance.settingsObject()->findOrRegister(QStringLiteral("UI/resource_Page/ColumnSizes"),
                                                          QStringLiteral("{}"))),
          model(dir.filePath(QStringLiteral("mods")), &instance, true, true)
    {
        QDir().mkpath(root);
        services.settings = &global;
        sizes->set(stored);
    }

    QTemporaryDir dir;
    TestServices services;
    INISettingsObject global;
    QString root;
    TestInstance instance;
    std::shared_ptr<Setting> sizes;
    ResourceFolderModel model;
};

} // namespace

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

    // The list of a mods page on a 1366x768 screen at 150 % is about 400 pixels wide, at 100 %
    // about 900; the scale cannot change inside one run, so a larger font in a
    // list as much wider stands in for it too. The names get room before any other column,
    // whatever widths the instance stored, and no column is narrower than its title.
    void nameColumnKeepsRoom_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("width");
        QTest::addColumn<qreal>("fontScale");
        const QList<std::pair<const char *, QString>> stored{
            {"nothing stored", QStringLiteral("{}")},
            {"the default widths stored", QStringLiteral(R"({"Provider":100,"Version":100})")},
            {"a huge width stored", QStringLiteral(R"({"Provider":100,"Version":2000})")},
            {"a tiny width stored", QStringLiteral(R"({"Provider":3,"Version":100})")},
        };
        for (const auto &[name, sizes] : stored) {
            QTest::addRow("%s, narrow list", name) << sizes << 400 << 1.0;
            // The dates give way too.
            QTest::addRow("%s, narrowest list", name) << sizes << 300 << 1.0;
            QTest::addRow("%s, narrow list, large font", name) << sizes << 600 << 1.5;
            QTest::addRow("%s, wide list", name) << sizes << 900 << 1.0;
        }
    }

    void nameColumnKeepsRoom()
    {
        QFETCH(QString, stored);
        QFETCH(int, width);
        QFETCH(qreal, fontScale);
        InstanceColumns columns(stored);
        ResourceFolderModel &model = columns.model;
        ModListView view;
        QFont font = view.font();
        font.setPointSizeF(font.pointSizeF() * fontScale);
        view.setFont(font);
        showAsThePageDoes(view, model);
        new ResourceColumnLayout(&model, &view);
        view.resize(width, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const int room = view.viewport()->width();
        // A name of a dozen letters shows whole.
        const int nameNeeds = view.fontMetrics().horizontalAdvance(QStringLiteral("Lumen Lights"));
        QTRY_VERIFY2(view.columnWidth(ResourceFolderModel::NameColumn) >= nameNeeds,
                     qPrintable(QStringLiteral("names get %1 of %2")
                                            .arg(view.columnWidth(ResourceFolderModel::NameColumn))
                                            .arg(room)));
        int used = 0;
        for (int column = 0; column < model.columnCount(); ++column) {
            if (view.isColumnHidden(column))
                continue;
            used += view.columnWidth(column);
            QVERIFY2(view.columnWidth(column) >= titleWidth(view, column),
                     qPrintable(QStringLiteral("column %1 is %2 wide").arg(column).arg(view.columnWidth(column))));
        }
        // All of it in view, no sideways scrolling to reach the names' end.
        QVERIFY2(used <= room, qPrintable(QStringLiteral("%1 of %2").arg(used).arg(room)));
    }

    // The widths the user asked for are kept: narrowed in a narrow list, stored as asked and
    // given back when the list widens.
    void askedWidthsComeBack()
    {
        InstanceColumns columns(QStringLiteral(R"({"Provider":100,"Version":250})"));
        ResourceFolderModel &model = columns.model;
        ModListView view;
        showAsThePageDoes(view, model);
        auto *layout = new ResourceColumnLayout(&model, &view);
        connect(view.header(), &QHeaderView::sectionResized, layout, &ResourceColumnLayout::save);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.columnWidth(ResourceFolderModel::VersionColumn) < 250);
        layout->save();
        QCOMPARE(Json::parseVariantMap(columns.sizes->currentValue().toString()).value(QStringLiteral("Version")).toInt(),
                 250);
        view.resize(1200, 300);
        QTRY_COMPARE(view.columnWidth(ResourceFolderModel::VersionColumn), 250);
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
