/*
 * Checks the folder models behind the mod and pack pages against real files in a temporary
 * directory. LoadedPacks does the common work: a slot writes its packs, picks a model and calls
 * load, which updates it and waits until the files are parsed. Only then do the slots look at
 * rows, columns, icons or filter results. Further slots follow shader pack metadata as it moves
 * out of ".index", including the thread that does the moving. Models are built without a parent,
 * so the test owns them, and a QAbstractItemModelTester watches each one that LoadedPacks loads.
 */
#include "minecraft/mod/ModFolderModel.h"
#include "minecraft/packs/datapacks/DataPackFolderModel.h"
#include "minecraft/packs/datapacks/ResourcePackFolderModel.h"
#include "minecraft/packs/shaderpacks/ShaderPackFolderModel.h"
#include "minecraft/packs/texturepacks/TexturePackFolderModel.h"
#include "tests/common/TestServices.h"
#include "tests/minecraft/mod/ModJars.h"
#include "tests/minecraft/mod/PackFixtures.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <tuple>

using PackFixtures::Form;

namespace {

// Chooses the model that makePackModel builds. Test rows carry this value instead of a model, so
// that each run creates its own.
enum class PackModel { Data, Resource, Texture, Shader };

// The pack models with the image setting in the test's hands.
template <typename Model> class ImageSwitchModel : public Model {
public:
    using Model::Model;
    // Writes the flag without any signal to views, so it is called right after construction,
    // before the model loads. The "this->" is needed because the base class is a template
    // parameter.
    void showImages(bool shown) { this->m_imagesVisible = shown; }
};

// A shader pack model that notes the thread its metadata migration runs on.
class MigrationThreadModel : public ShaderPackFolderModel {
public:
    using ShaderPackFolderModel::ShaderPackFolderModel;
    // Shared with the lambda connected below, so the counter outlives whichever of model and task
    // goes first. It is atomic because the count may be raised on another thread than the one
    // reading it.
    std::shared_ptr<std::atomic<int>> onInterfaceThread = std::make_shared<std::atomic<int>>(0);

protected:
    Task::Ptr createPreUpdateTask() override
    {
        Task::Ptr task = ShaderPackFolderModel::createPreUpdateTask();
        // The direct connection runs the lambda on the thread that emits started, which is the
        // thread being asked about. A queued one would run on the thread the task object belongs
        // to and say nothing about the work.
        QObject::connect(
            task.get(), &Task::started, task.get(),
            [count = onInterfaceThread] {
                if (QThread::currentThread() == QCoreApplication::instance()->thread())
                    ++*count;
            },
            Qt::DirectConnection);
        return task;
    }
};

// Builds a model whose image setting is already in place. The setting has no effect for shader
// packs, whose plain model is returned as it is.
std::unique_ptr<ResourceFolderModel> makePackModel(PackModel kind, const QString &folder,
                                                   bool imagesShown = true)
{
    switch (kind) {
    case PackModel::Data: {
        auto model = std::make_unique<ImageSwitchModel<DataPackFolderModel>>(folder, nullptr, true, true);
        model->showImages(imagesShown);
        return model;
    }
    case PackModel::Resource: {
        auto model = std::make_unique<ImageSwitchModel<ResourcePackFolderModel>>(folder, nullptr, true);
        model->showImages(imagesShown);
        return model;
    }
    case PackModel::Texture: {
        auto model = std::make_unique<ImageSwitchModel<TexturePackFolderModel>>(folder, nullptr, true);
        model->showImages(imagesShown);
        return model;
    }
    case PackModel::Shader:
        return std::make_unique<ShaderPackFolderModel>(folder, nullptr, true);
    }
    // Reached only by a value outside the enumerators.
    return nullptr;
}

const QByteArray packModelMcmeta = PackFixtures::mcmeta(R"("pack_format": 15, "description": "A")");

// The file names of the rows, sorted.
QStringList packRows(const ResourceFolderModel &model)
{
    // Sorting makes the result independent of the model's row order, so the lists in the test rows
    // have to be written in sorted order.
    QStringList names;
    for (const Resource *resource : model.listResources())
        names << resource->fileinfo().fileName();
    names.sort();
    return names;
}

// A folder model over a folder of packs, loaded and every pack read.
struct LoadedPacks {
    // Members are destroyed in reverse order: first the tester, then the model it watches, and
    // last the directory the model reads from.
    QTemporaryDir dir;
    std::unique_ptr<ResourceFolderModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;

    // A folder of its own inside dir, so that a test can put other files, such as an icon theme,
    // beside it without the model listing them.
    QString folder() const { return dir.filePath(QStringLiteral("packs")); }
    bool make(const QString &name, Form form, const PackFixtures::Entries &entries)
    {
        return PackFixtures::make(folder() + QLatin1Char('/') + name, form, entries);
    }
    bool load(PackModel kind, bool imagesShown = true) { return load(makePackModel(kind, folder(), imagesShown)); }
    // Takes over the model, updates it and waits for the parses. Returns false if the update does
    // not start, does not finish in time, or too few files get parsed.
    bool load(std::unique_ptr<ResourceFolderModel> made)
    {
        model = std::move(made);
        // Attached before the first update, so that the rows inserted while loading are checked
        // too.
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Both spies have to exist before update, or signals sent early would be lost and the
        // waits below would run out.
        QSignalSpy finished(model.get(), &ResourceFolderModel::updateFinished);
        QSignalSpy parsed(model.get(), &ResourceFolderModel::parseFinished);
        if (!model->update() || !finished.wait())
            return false;
        // Counted on disk and not by rows, because packs the readers refuse leave the list while
        // parsing goes on. With the row count as the goal, the wait could end before the last
        // refusal.
        const int files = int(QDir(folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
        return QTest::qWaitFor([&parsed, files] { return parsed.size() >= files; });
    }
    int row(const QString &name) const
    {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->resourceAtRow(row).fileinfo().fileName() == name)
                return row;
        return -1;
    }
};

// The pages whose filter searches the rows' texts.
enum class SearchedPage { Mods, DataPacks, ResourcePacks, TexturePacks, ShaderPacks };

// Three files, alpha, beta and gamma, whose searched texts (a mod's description and authors, a
// data pack's description, the file name of other packs) are in letters whose case is folded
// in more than one way: "ß" is no "ss", final and other sigma are one letter, and so are the
// Kelvin sign and "k".
bool writeSearchedFiles(SearchedPage page, LoadedPacks &packs)
{
    // By position, alpha gets the sharp s and a word with both sigmas, beta the capitals and the
    // Kelvin sign, and gamma the double s. "strasse" must therefore find gamma but not alpha.
    const QStringList texts{QString::fromUtf8("Straße und Σίσυφος"),
                            QString::fromUtf8("ΣΊΣΥΦΟΣ, Kelvin ") + QChar(0x212A),
                            QStringLiteral("STRASSE")};
    const QStringList names{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")};
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        const QString &text = texts.at(i);
        bool written = false;
        switch (page) {
        case SearchedPage::Mods: {
            QJsonObject descriptor{{"schemaVersion", 1}, {"id", name}, {"version", "1.0"}, {"name", name}};
            // The second mod carries its text in the authors and has only "plain" as its
            // description, so both fields are needed to find all three.
            descriptor.insert(QStringLiteral("description"), i == 1 ? QStringLiteral("plain") : text);
            if (i == 1)
                descriptor.insert(QStringLiteral("authors"), QJsonArray{QStringLiteral("Nobody"), text});
            // ModJars::make is used directly here, so the folder is created first. The other pages
            // go through packs.make, which does that itself.
            written = QDir().mkpath(packs.folder())
                      && ModJars::make(packs.folder() + QLatin1Char('/') + name + QStringLiteral(".jar"),
                                    {{"fabric.mod.json", QJsonDocument(descriptor).toJson()}});
            break;
        }
        case SearchedPage::DataPacks:
        case SearchedPage::ResourcePacks: {
            const QJsonObject pack{{"pack", QJsonObject{{"pack_format", 15}, {"description", text}}}};
            written = packs.make(name + QStringLiteral(".zip"), Form::Zip,
                                 {{"pack.mcmeta", QJsonDocument(pack).toJson()}});
            break;
        }
        case SearchedPage::TexturePacks:
            // These packs are searched by file name, so the text goes in there. The space after
            // the first word is where fileWord cuts it off again.
            written = packs.make(name + QLatin1Char(' ') + text + QStringLiteral(".zip"), Form::Zip,
                                 {{"pack.txt", "x"}});
            break;
        case SearchedPage::ShaderPacks:
            written = packs.make(name + QLatin1Char(' ') + text + QStringLiteral(".zip"), Form::Zip,
                                 {{"shaders/final.fsh", "x"}});
            break;
        }
        if (!written)
            return false;
    }
    return true;
}

// Each page gets the model it really uses. Mods have a class of their own, and the others share
// makePackModel with images shown.
std::unique_ptr<ResourceFolderModel> makeSearchedModel(SearchedPage page, const QString &folder)
{
    switch (page) {
    case SearchedPage::Mods:
        return std::make_unique<ModFolderModel>(folder, nullptr, true, true);
    case SearchedPage::DataPacks:
        return makePackModel(PackModel::Data, folder);
    case SearchedPage::ResourcePacks:
        return makePackModel(PackModel::Resource, folder);
    case SearchedPage::TexturePacks:
        return makePackModel(PackModel::Texture, folder);
    case SearchedPage::ShaderPacks:
        return makePackModel(PackModel::Shader, folder);
    }
    return nullptr;
}

// "alpha" of "alpha.jar" and of "alpha Straße und Σίσυφος.zip".
QString fileWord(const Resource &resource)
{
    // Two cuts are needed: "alpha.jar" has no space, so the first leaves it whole and the second
    // drops ".jar". In "gamma STRASSE.zip" the first cut already leaves "gamma".
    return resource.fileinfo().fileName().section(QLatin1Char(' '), 0, 0).section(QLatin1Char('.'), 0, 0);
}

// Of the files shown, sorted.
QStringList shownFiles(const QSortFilterProxyModel &proxy, const ResourceFolderModel &model)
{
    QStringList words;
    // A filtered proxy numbers its rows differently from the model, so each row is mapped back to
    // the source before its file is looked up.
    for (int row = 0; row < proxy.rowCount(); ++row)
        words << fileWord(model.resourceAtRow(proxy.mapToSource(proxy.index(row, 0)).row()));
    words.sort();
    return words;
}

} // namespace

// Makes the enums usable as QTest column types. The macro has to stand at global scope, outside
// the unnamed namespace that holds them.
Q_DECLARE_METATYPE(PackModel)
Q_DECLARE_METATYPE(SearchedPage)

class PackFolderModelTest : public QObject {
    Q_OBJECT

private slots:
    // Packs the readers refuse leave the list; their files stay. A folder of texture packs
    // needs its image.
    void listsOnlyWhatReads_data()
    {
        QTest::addColumn<PackModel>("kind");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("data packs") << PackModel::Data << QStringList{"good.zip", "no-image"};
        QTest::newRow("resource packs") << PackModel::Resource << QStringList{"good.zip", "no-image"};
        // Any archive that reads is a texture pack, only one without "pack.txt" not a valid one.
        QTest::newRow("texture packs")
            << PackModel::Texture
            << QStringList{"good.zip", "no-descriptor.zip", "shaders.zip", "texture.zip"};
        // In "shaders.zip" the shaders lie one folder down, inside "Pack", and it is listed all
        // the same.
        QTest::newRow("shader packs") << PackModel::Shader << QStringList{"shaders-folder", "shaders.zip"};
    }

    void listsOnlyWhatReads()
    {
        QFETCH(PackModel, kind);
        // Declared before the packs, so that the services are still there when the model is
        // destroyed.
        TestServices services;
        LoadedPacks packs;
        const QByteArray png = ModJars::png(16, 16);
        // Each kind of model gets the same ten entries, a mixture of good, foreign and broken
        // ones. The rows differ only in what each model accepts.
        QVERIFY(packs.make("good.zip", Form::Zip, {{"pack.mcmeta", packModelMcmeta}, {"pack.png", png}}));
        QVERIFY(packs.make("no-image", Form::Folder, {{"pack.mcmeta", packModelMcmeta}}));
        QVERIFY(packs.make("no-descriptor.zip", Form::Zip, {{"readme.txt", "x"}}));
        QVERIFY(TestFiles::write(packs.folder() + "/corrupt.zip", "PK\x03\x04 broken"));
        QVERIFY(TestFiles::write(packs.folder() + "/stray.txt", "x"));
        QVERIFY(packs.make("texture.zip", Form::Zip, {{"pack.txt", "Old"}}));
        QVERIFY(packs.make("texture-folder", Form::Folder, {{"pack.txt", "Old"}}));
        QVERIFY(packs.make("shaders-folder", Form::Folder, {{"shaders/final.fsh", "x"}}));
        QVERIFY(packs.make("shaders.zip", Form::Zip, {{"Pack/shaders/final.fsh", "x"}}));
        QVERIFY(packs.make("not-shaders", Form::Folder, {{"readme.txt", "x"}}));

        QVERIFY(packs.load(kind));
        QFETCH(QStringList, listed);
        QCOMPARE(packRows(*packs.model), listed);
        QVERIFY(QFileInfo::exists(packs.folder() + "/no-descriptor.zip"));
    }

    void columns_data()
    {
        QTest::addColumn<PackModel>("kind");
        QTest::addColumn<QStringList>("names");
        const QStringList data = {"Enable",        "Name", "Version",   "Pack Format",
                                  "Last Modified", "Size", "File Name", "Update"};
        QStringList resource = data;
        // Position 5 is right behind "Last Modified" and in front of "Size". Resource packs have
        // this one column more than data packs.
        resource.insert(5, QStringLiteral("Provider"));
        QTest::newRow("data packs") << PackModel::Data << data;
        QTest::newRow("resource packs") << PackModel::Resource << resource;
        QTest::newRow("texture packs")
            << PackModel::Texture
            << QStringList{"Enable", "Name", "Last Modified", "Provider", "Size", "File Name", "Update"};
    }

    // Cells answer as the base's columns of the same name, wherever the pack model puts them.
    void columns()
    {
        QFETCH(PackModel, kind);
        QFETCH(QStringList, names);
        TestServices services;
        LoadedPacks packs;
        // Holds both pack.mcmeta and pack.txt, so that the data, resource and texture pack models
        // can each read the same file.
        QVERIFY(packs.make("a.zip", Form::Zip, {{"pack.mcmeta", packModelMcmeta}, {"pack.txt", "Old"}}));
        QVERIFY(packs.load(kind));
        const ResourceFolderModel &model = *packs.model;
        QCOMPARE(model.columnNames(), names);
        QCOMPARE(model.columnCount(), int(names.size()));
        // The list is flat: a cell has no columns below it.
        QCOMPARE(model.columnCount(model.index(0, 0)), 0);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString());
        QVERIFY(!model.headerData(int(names.size()), Qt::Horizontal).isValid());
        QCOMPARE(model.rowCount(), 1);
        // Looked up by name because the position varies: "File Name" is column 6 for data packs, 7
        // for resource packs and 5 for texture packs.
        const int fileName = int(names.indexOf("File Name"));
        QCOMPARE(model.index(0, fileName).data().toString(), QStringLiteral("a.zip"));
        QCOMPARE(model.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        const int update = int(names.indexOf("Update"));
        QCOMPARE(model.index(0, update).data(Qt::UserRole), QVariant(false));
        // Of the three kinds, only data packs give a tooltip in the update column.
        QCOMPARE(model.index(0, update).data(Qt::ToolTipRole).isValid(), kind == PackModel::Data);
        for (int column = 0; column < model.columnCount(); ++column)
            QVERIFY(!model.headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
    }

    void packFormatColumn_data()
    {
        QTest::addColumn<PackModel>("kind");
        QTest::addColumn<QString>("text");
        // The same format number, 17, stands for different ranges of game versions in data packs
        // and resource packs, so each model needs its own table.
        QTest::newRow("data packs") << PackModel::Data << "17 (23w32a - 23w35a)";
        QTest::newRow("resource packs") << PackModel::Resource << "17 (23w32a - 1.20.2-pre1)";
    }

    void packFormatColumn()
    {
        QFETCH(PackModel, kind);
        TestServices services;
        LoadedPacks packs;
        QVERIFY(
            packs.make("a.zip", Form::Zip, {{"pack.mcmeta", PackFixtures::mcmeta(R"("pack_format": 17)")}}));
        QVERIFY(packs.load(kind));
        const int column = int(packs.model->columnNames().indexOf("Pack Format"));
        const QModelIndex cell = packs.model->index(0, column);
        QTEST(cell.data().toString(), "text");
        // The cell has no tooltip of its own and repeats that of the column header.
        QCOMPARE(cell.data(Qt::ToolTipRole),
                 packs.model->headerData(column, Qt::Horizontal, Qt::ToolTipRole));
        QVERIFY(!cell.data(Qt::DecorationRole).isValid());
    }

    void packImageLeadsTheName_data()
    {
        QTest::addColumn<PackModel>("kind");
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<bool>("imagesShown");
        QTest::addColumn<QString>("fallback"); // the theme icon of a pack without image
        QTest::newRow("data pack with image") << PackModel::Data << true << true << "";
        QTest::newRow("data pack without image") << PackModel::Data << false << true << "datapacks";
        QTest::newRow("resource pack without image")
            << PackModel::Resource << false << true << "resourcepacks";
        QTest::newRow("texture pack without image") << PackModel::Texture << false << true << "resourcepacks";
        QTest::newRow("texture pack with image") << PackModel::Texture << true << true << "";
        QTest::newRow("images hidden") << PackModel::Data << true << false << "";
    }

    void packImageLeadsTheName()
    {
        QFETCH(PackModel, kind);
        QFETCH(bool, withImage);
        QFETCH(bool, imagesShown);
        QFETCH(QString, fallback);
        TestServices services;
        LoadedPacks packs;
        // A theme of our own, so that the theme icon a pack without image gets can be told.
        const QString themes = packs.dir.filePath(QStringLiteral("themes"));
        // One fixed directory of 32 pixels is all the theme has, holding an image for each of the
        // two fallback names. The files are written before the theme is selected, and beside the
        // packs folder, so load does not count them.
        QVERIFY(TestFiles::write(themes + "/packtest/index.theme",
                                 "[Icon Theme]\nName=packtest\nDirectories=32\n[32]\nSize=32\nType=Fixed\n"));
        QVERIFY(TestFiles::write(themes + "/packtest/32/datapacks.png", ModJars::png(32, 32)));
        QVERIFY(TestFiles::write(themes + "/packtest/32/resourcepacks.png", ModJars::png(32, 32)));
        QIcon::setThemeSearchPaths({themes});
        QIcon::setThemeName(QStringLiteral("packtest"));

        PackFixtures::Entries entries = {{"pack.mcmeta", packModelMcmeta}, {"pack.txt", "Old"}};
        // Larger than the 32 by 32 wanted below, so a pack's own image has to be reported at the
        // row's icon size and not at its own.
        if (withImage)
            entries.append({"pack.png", ModJars::png(64, 64)});
        QVERIFY(packs.make("a.zip", Form::Zip, entries));
        QVERIFY(packs.load(kind, imagesShown));
        // Column 1 is "Name" in all three kinds used here, so no lookup by name is needed.
        const auto icons =
            packs.model->index(0, 1).data(Qt::DecorationRole).value<QList<ResourceFolderModel::RowIcon>>();
        // The pack in this case does have an image, so the empty list comes from the setting and
        // not from a missing file.
        if (!imagesShown) {
            QVERIFY(icons.isEmpty());
            return;
        }
        QCOMPARE(icons.size(), 1);
        QCOMPARE(icons.first().size, QSize(32, 32));
        // QIcon::name gives the name under which an icon was taken from the theme, which tells a
        // fallback from an image read out of the pack.
        QCOMPARE(icons.first().icon.name(), fallback);
        // A theme icon can carry a name and still have nothing to draw, so a pixmap is asked for
        // as well.
        QVERIFY(!icons.first().icon.pixmap(QSize(32, 32)).isNull());
    }

    // Metadata of the older layout moves up beside the packs before the list loads.
    void migratesShaderPackMetadata_data()
    {
        QTest::addColumn<QStringList>("oldFiles");   // below ".index"
        QTest::addColumn<QStringList>("present");    // beside the packs before
        QTest::addColumn<QStringList>("afterFiles"); // all files afterwards, below the folder
        QTest::newRow("no old folder") << QStringList() << QStringList() << QStringList{"pack/shaders/a"};
        // Only the two records move up. notes.txt is not among the files wanted afterwards, so it
        // does not outlive the old folder.
        QTest::newRow("two records and another file")
            << QStringList{"a.pw.toml", "b.pw.toml", "notes.txt"} << QStringList()
            << QStringList{"a.pw.toml", "b.pw.toml", "pack/shaders/a"};
        QTest::newRow("nothing to move")
            << QStringList{"notes.txt"} << QStringList() << QStringList{"pack/shaders/a"};
        // The record beside the packs is kept; the old one stays where it was, and the list
        // loads all the same.
        QTest::newRow("clash with a record beside the packs")
            << QStringList{"a.pw.toml", "b.pw.toml"} << QStringList{"a.pw.toml"}
            << QStringList{".index/a.pw.toml", "a.pw.toml", "b.pw.toml", "pack/shaders/a"};
    }

    void migratesShaderPackMetadata()
    {
        QFETCH(QStringList, oldFiles);
        QFETCH(QStringList, present);
        TestServices services;
        LoadedPacks packs;
        QVERIFY(packs.make("pack", Form::Folder, {{"shaders/a", "x"}}));
        // Old records say "old" and those beside the packs "new", so the last check can tell
        // whether a record was overwritten.
        for (const QString &file : std::as_const(oldFiles))
            QVERIFY(TestFiles::write(packs.folder() + "/.index/" + file, "old " + file.toUtf8()));
        for (const QString &file : std::as_const(present))
            QVERIFY(TestFiles::write(packs.folder() + QLatin1Char('/') + file, "new"));
        // Has to be announced before load, which causes the warning. QTest also fails the test if
        // the announced message never comes, so this checks that the clash is reported.
        if (!present.isEmpty())
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("Not moving .*a\\.pw\\.toml")));

        QVERIFY(packs.load(PackModel::Shader));
        // The records now lie in the same folder as the pack, yet must not show up as rows.
        QCOMPARE(packRows(*packs.model), QStringList{"pack"});
        QTEST(TestFiles::filesBelow(packs.folder()), "afterFiles");
        for (const QString &file : std::as_const(present))
            QCOMPARE(TestFiles::read(packs.folder() + QLatin1Char('/') + file), QByteArray("new"));
    }

    void filterFindsWhatACaseInsensitiveSearchFinds_data()
    {
        QTest::addColumn<SearchedPage>("page");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found"); // the files the whole text finds
        const QList<QPair<const char *, SearchedPage>> pages{{"mods", SearchedPage::Mods},
                                                              {"data packs", SearchedPage::DataPacks},
                                                              {"resource packs", SearchedPage::ResourcePacks},
                                                              {"texture packs", SearchedPage::TexturePacks},
                                                              {"shader packs", SearchedPage::ShaderPacks}};
        // Each text is tried on each page, 30 rows in all. A lone final sigma finds both alpha and
        // beta because all sigmas count as one letter, and "KELVIN k" finds beta, whose Kelvin
        // sign matches "k".
        const QList<std::tuple<const char *, QString, QStringList>> texts{
            {"sharp s", QString::fromUtf8("STRAßE"), {"alpha"}},
            {"double s", QStringLiteral("strasse"), {"gamma"}},
            {"sigma", QString::fromUtf8("σίσυφος"), {"alpha", "beta"}},
            {"final sigma alone", QString::fromUtf8("ς"), {"alpha", "beta"}},
            {"kelvin sign", QStringLiteral("KELVIN k"), {"beta"}},
            {"nothing", QStringLiteral("delta"), {}}};
        for (const auto &[pageName, page] : pages)
            for (const auto &[textName, typed, found] : texts)
                QTest::addRow("%s, %s", pageName, textName) << page << typed << found;
    }

    // Typed a letter at a time, the filter of each page shows the rows a case-insensitive search
    // of each searched text finds, after the files were read.
    void filterFindsWhatACaseInsensitiveSearchFinds()
    {
        QFETCH(SearchedPage, page);
        QFETCH(QString, typed);
        TestServices services;
        LoadedPacks packs;
        QVERIFY(writeSearchedFiles(page, packs));
        QVERIFY(packs.load(makeSearchedModel(page, packs.folder())));
        // All three files must be listed first. If one were missing, filter and search could still
        // agree with each other about the rest.
        QCOMPARE(packs.model->rowCount(), 3);
        ResourceFolderModel::ProxyModel proxy;
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        // Key column -1 lets a QSortFilterProxyModel look at all columns and not just the first.
        proxy.setFilterKeyColumn(-1);
        proxy.setSourceModel(packs.model.get());
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Types the text one letter at a time without clearing the filter in between, so each step
        // starts from what the last one left. "ST" is filtered right after "S", for instance.
        for (qsizetype length = 1; length <= typed.size(); ++length) {
            const QString text = typed.left(length);
            proxy.setFilterText(text);
            // Escaped so that whatever is typed is searched for literally and not read as a
            // pattern.
            const QRegularExpression search(QRegularExpression::escape(text),
                                            QRegularExpression::CaseInsensitiveOption);
            QStringList searched;
            // The reference result: each resource is asked directly, without the proxy, and the
            // files that match must be exactly those the proxy shows.
            for (const Resource *resource : packs.model->listResources())
                if (resource->applyFilter(search))
                    searched << fileWord(*resource);
            searched.sort();
            QVERIFY2(shownFiles(proxy, *packs.model) == searched, qPrintable(text));
        }
        // The loop only proves that two ways of searching agree. The fixed list makes sure that
        // they agree on the right files.
        QTEST(shownFiles(proxy, *packs.model), "found");
    }

    void shaderMetadataMovesOffTheInterfaceThread()
    {
        TestServices services;
        QTemporaryDir dir;
        // A single old record is enough to give the migration something to do, so no pack is
        // needed.
        QVERIFY(TestFiles::write(dir.filePath(QStringLiteral(".index/a.pw.toml")), "old"));
        MigrationThreadModel model(dir.path(), nullptr, true);
        QSignalSpy updated(&model, &ResourceFolderModel::updateFinished);
        QVERIFY(model.update());
        QVERIFY(updated.wait());
        // Shows that the migration really ran. Without it, the zero below could also mean that the
        // task never started.
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("a.pw.toml"))), QByteArray("old"));
        QCOMPARE(model.onInterfaceThread->load(), 0);
    }
};

// Runs with a GUI application object, which the icons, pixmaps and theme used above require.
QTEST_MAIN(PackFolderModelTest)
#include "PackFolderModelTest.moc"
