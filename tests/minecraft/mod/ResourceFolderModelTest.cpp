#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/mod/Mod.h"
#include "minecraft/mod/ResourceFolderModel.h"
#include "minecraft/mod/ShaderPackFolderModel.h"
#include "tests/common/TestFiles.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <memory>

namespace {

enum class ModelKind { Plain, Mods, ShaderPacks };

std::unique_ptr<ResourceFolderModel> makeModel(ModelKind kind, const QString &folder, bool createFolder = true)
{
    switch (kind) {
    case ModelKind::Plain:
        return std::make_unique<ResourceFolderModel>(folder, nullptr, true, createFolder);
    case ModelKind::Mods:
        return std::make_unique<ModFolderModel>(folder, nullptr, true, createFolder);
    case ModelKind::ShaderPacks:
        return std::make_unique<ShaderPackFolderModel>(folder, nullptr, true);
    }
    return nullptr;
}

QStringList names(const ResourceFolderModel &model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.index(row).data().toString() + (model.index(row).data(ResourceFolderModel::EnabledRole).toBool()
                                                           ? QString()
                                                           : QStringLiteral(" (off)"));
    return list;
}

} // namespace

Q_DECLARE_METATYPE(ModelKind)

class ResourceFolderModelTest : public QObject {
    Q_OBJECT

private slots:
    void listsFolderAfterUpdate()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("mods"));
        QVERIFY(TestFiles::write(folder + QStringLiteral("/b.jar"), "x"));
        QVERIFY(TestFiles::write(folder + QStringLiteral("/A.zip.disabled"), "x"));
        QVERIFY(TestFiles::write(folder + QStringLiteral("/.index/b.pw.toml"), "x"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/c-folder")));

        ModFolderModel model(folder, nullptr, true, true);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        QSignalSpy finished(&model, &ResourceFolderModel::updateFinished);
        QVERIFY(model.update());
        QVERIFY(finished.wait());

        // The index folder holds the model's own files, no resource.
        QCOMPARE(names(model), (QStringList{"A.zip.disabled (off)", "b.jar", "c-folder"}));
        const QList<Resource *> resources = model.listResources();
        QCOMPARE(resources.size(), 3);
        QCOMPARE(resources.at(1)->fileinfo().fileName(), QStringLiteral("b.jar"));
        QVERIFY(dynamic_cast<Mod *>(resources.at(1)));
    }

    void createsFolderOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("create");
        QTest::newRow("create") << true;
        QTest::newRow("leave missing") << false;
    }

    void createsFolderOnlyWhenAsked()
    {
        QFETCH(bool, create);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("nilmods"));
        const auto model = makeModel(ModelKind::Mods, folder, create);
        QCOMPARE(QFileInfo(folder).isDir(), create);

        // A missing folder reads as empty.
        QSignalSpy finished(model.get(), &ResourceFolderModel::updateFinished);
        QVERIFY(model->update());
        QVERIFY(finished.wait());
        QCOMPARE(model->rowCount(), 0);
    }

    void requestDuringReadingReadsOnceMore()
    {
        QTemporaryDir dir;
        ResourceFolderModel model(dir.path(), nullptr, true, true);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy finished(&model, &ResourceFolderModel::updateFinished);

        QVERIFY(model.update());
        // The running reading may have missed this file; the request after it must not.
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("late.zip")), "x"));
        QVERIFY(!model.update());
        QVERIFY(!model.update());
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(names(model), QStringList{"late.zip"});
        // Both requests were served by one more reading: nothing is running now.
        QVERIFY(model.update());
        QTRY_COMPARE(finished.size(), 3);
    }

    void destroyedWhileReading()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 50; ++i)
            QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("mod%1.jar").arg(i)), "x"));
        auto model = std::make_unique<ModFolderModel>(dir.path(), nullptr, true, true);
        QVERIFY(model->update());
        model.reset();
        QCoreApplication::processEvents();
    }

    void indexFolder_data()
    {
        QTest::addColumn<ModelKind>("kind");
        QTest::addColumn<QString>("index"); // relative to the folder
        QTest::newRow("plain") << ModelKind::Plain << ".index";
        QTest::newRow("mods") << ModelKind::Mods << ".index";
        QTest::newRow("shader packs keep them beside the packs") << ModelKind::ShaderPacks << "";
    }

    void indexFolder()
    {
        QFETCH(ModelKind, kind);
        QFETCH(QString, index);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("packs"));
        const auto model = makeModel(kind, folder);
        QCOMPARE(model->indexDir(), index.isEmpty() ? folder : folder + QLatin1Char('/') + index);
    }

    void watchedFolderIsReadOnChange_data()
    {
        QTest::addColumn<ModelKind>("kind");
        QTest::newRow("plain") << ModelKind::Plain;
        QTest::newRow("shader packs") << ModelKind::ShaderPacks;
    }

    void watchedFolderIsReadOnChange()
    {
        QFETCH(ModelKind, kind);
        QTemporaryDir dir;
        const auto model = makeModel(kind, dir.filePath(QStringLiteral("packs")));
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        model->startWatching();
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("packs/new.zip")), "x"));
        QTRY_COMPARE(names(*model), QStringList{"new.zip"});
        model->stopWatching();
    }
};

QTEST_GUILESS_MAIN(ResourceFolderModelTest)
#include "ResourceFolderModelTest.moc"
