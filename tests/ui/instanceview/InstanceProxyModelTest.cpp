/*
 * Checks the order and the icons that the proxy model gives a list of instances. A test describes
 * its instances as rows, which makeList writes to disk as instance folders and loads into a real
 * InstanceList; the proxy is then laid over that list and read back through the ordinary model
 * interface. Sorting tests compare the ids in row order, the icon test compares the colour of a
 * painted pixel. Fixture and list are made anew for each data row, and the list has to go before
 * the fixture whose settings it points to.
 */
#include "ui/instanceview/InstanceProxyModel.h"

#include "core/settings/SettingsObject.h"
#include "minecraft/instances/InstanceList.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"
#include "ui/icons/IconList.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QLocale>
#include <QTest>

namespace {

// One instance folder: its id, what its "instance.cfg" says and the group it is put in.
struct InstanceRow {
    QString id;
    QString name;
    QString group;
    qint64 lastLaunch = 0;
    qint64 playTime = 0;
};
using InstanceRows = QList<InstanceRow>;

InstanceRow named(const QString &id, const QString &name, const QString &group = {})
{
    return {id, name, group};
}

InstanceRow launched(const QString &id, qint64 lastLaunch, const QString &name)
{
    return {id, name, {}, lastLaunch, 0};
}

InstanceRow played(const QString &id, qint64 playTime, const QString &name)
{
    return {id, name, {}, 0, playTime};
}

QColor centreColour(const QIcon &icon)
{
    // The icon files are filled with one colour, so scaling 32 pixels down to 16 does not change
    // the centre. A null icon has no pixel there and yields an invalid colour, which matches no
    // expected one.
    return icon.pixmap(16, 16).toImage().pixelColor(8, 8);
}

} // namespace

// Lets the rows serve as a test data column. The macro specialises a Qt template, so it has to
// stand outside the anonymous namespace.
Q_DECLARE_METATYPE(InstanceRows)

class InstanceProxyModelTest : public QObject {
    Q_OBJECT

    TestGameType m_gameType;
    // Declared before the list, so it is destroyed after it even if cleanup() has not run.
    std::unique_ptr<InstanceFixture> m_fixture;
    std::unique_ptr<InstanceList> m_list;

    // The returned reference is good until the next call or cleanup(), since both replace or drop
    // m_list.
    InstanceList &makeList(const InstanceRows &rows)
    {
        for (const InstanceRow &row : rows) {
            const QByteArray lines = "name=" + row.name.toUtf8() + "\nlastLaunchTime=" +
                                     QByteArray::number(row.lastLaunch) + "\ntotalTimePlayed=" +
                                     QByteArray::number(row.playTime) + "\n";
            m_fixture->writeInstance(QStringLiteral("instances"), row.id, lines);
        }
        m_list = std::make_unique<InstanceList>(&m_fixture->global(), QStringList{QStringLiteral("instances")});
        m_list->reloadInstances();
        // The group is not among the lines written above; it is assigned by id once the instances
        // are loaded.
        for (const InstanceRow &row : rows) {
            if (!row.group.isEmpty())
                m_list->assignGroup(row.id, row.group);
        }
        return *m_list;
    }

    static QStringList idsInOrder(const QAbstractItemModel &model)
    {
        QStringList ids;
        for (int row = 0; row < model.rowCount(); ++row)
            ids << model.index(row, 0).data(InstanceList::InstanceKeyRole).toString();
        return ids;
    }

private slots:
    void initTestCase()
    {
        // Names and groups are compared the same way on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void init()
    {
        m_fixture = std::make_unique<InstanceFixture>();
        QVERIFY(m_fixture->isValid());
        // Registered before a test sets or reads the mode. A test that sets none, such as
        // ordersAlikeGroupsAsOne, sorts by the default, "Name".
        m_fixture->global().registerSettingKey(QStringLiteral("InstSortMode"), QStringLiteral("Name"));
    }

    void cleanup()
    {
        m_list.reset();
        m_fixture.reset();
    }

    void sortsByMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<InstanceRows>("instances");
        QTest::addColumn<QStringList>("order");

        // Plain text order would put "Pack 10" before "Pack 2" and give a, c, b; comparing the
        // digits as numbers gives 2, 9, 10, which is c, b, a.
        const InstanceRows numbered{named("a", "Pack 10"), named("b", "Pack 9"), named("c", "Pack 2")};
        const InstanceRows cased{named("a", "Gamma"), named("b", "alpha"), named("c", "Beta")};
        // The names run against the times on purpose: by time the order is 300, 200, 100 (b, c,
        // a), by name it is a, c, b, so a wrong mode shows.
        const InstanceRows launches{launched("a", 100, "a"), launched("b", 300, "c"), launched("c", 200, "b")};
        // Two pairs tie, at 50 and at 0, and are settled by name: "a" before "b" puts b ahead of
        // a. By name alone c, called "z", drops from first to last.
        const InstanceRows playtimes{played("a", 50, "b"), played("b", 50, "a"), played("c", 100, "z"),
                                     played("d", 0, "x"), played("e", 0, "y")};

        QTest::newRow("name: digits by value") << "Name" << numbered << QStringList{"c", "b", "a"};
        QTest::newRow("name: case ignored") << "Name" << cased << QStringList{"b", "c", "a"};
        QTest::newRow("last launch: latest first") << "LastLaunch" << launches << QStringList{"b", "c", "a"};
        QTest::newRow("last launch in lower case: by name") << "lastlaunch" << launches
                                                             << QStringList{"a", "c", "b"};
        QTest::newRow("play time: most first, ties by name") << "Playtime" << playtimes
                                                              << QStringList{"c", "b", "a", "d", "e"};
        QTest::newRow("unknown mode: by name") << "Size" << playtimes << QStringList{"b", "a", "d", "e", "c"};

        // Ungrouped first, then the groups in locale order (alpha before Beta, unlike code
        // points), each ordered within by the mode.
        const InstanceRows grouped{
            {"a", "One", "Beta", 10, 0},  {"b", "Two", "Beta", 20, 0}, {"c", "Three", "alpha", 10, 0},
            {"d", "Four", "alpha", 30, 0}, {"e", "Five", {}, 10, 0},   {"f", "Six", {}, 20, 0}};
        QTest::newRow("groups: by name within") << "Name" << grouped << QStringList{"e", "f", "d", "c", "a", "b"};
        QTest::newRow("groups: by last launch within") << "LastLaunch" << grouped
                                                        << QStringList{"f", "e", "d", "c", "b", "a"};
    }

    void sortsByMode()
    {
        QFETCH(QString, mode);
        QFETCH(InstanceRows, instances);
        QFETCH(QStringList, order);
        m_fixture->global().setValue(QStringLiteral("InstSortMode"), mode);
        InstanceList &list = makeList(instances);
        // Tells an instance that failed to load apart from one that is sorted wrongly.
        QCOMPARE(list.rowCount(), instances.size());

        InstanceProxyModel proxy(nullptr);
        // Attached before the source model is set, so it also watches the reset and the sort; a
        // breach of the model rules fails the test.
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSourceModel(&list);
        proxy.sort(0, Qt::AscendingOrder);
        QCOMPARE(idsInOrder(proxy), order);
    }

    // Groups the locale cannot tell apart are one run of instances, ordered as one group.
    void ordersAlikeGroupsAsOne()
    {
        const QString plain = QStringLiteral("Mods");
        const QString marked = plain + QChar(0x200B);
        // The premise of the test: the two names differ as strings yet compare equal, which
        // depends on the locale support of the platform.
        QVERIFY2(plain != marked && QString::localeAwareCompare(plain, marked) == 0,
                 "the locale should ignore a zero-width space");
        InstanceList &list = makeList({named("a", "Delta", marked), named("b", "Alpha", plain),
                                       named("c", "Charlie", marked), named("d", "Bravo", plain)});

        InstanceProxyModel proxy(nullptr);
        proxy.setSourceModel(&list);
        proxy.sort(0, Qt::AscendingOrder);
        // Ordered by name across both spellings: Alpha (b), Bravo (d), Charlie (c), Delta (a).
        QCOMPARE(idsInOrder(proxy), (QStringList{"b", "d", "c", "a"}));
    }

    void decorationIsTheIcon_data()
    {
        QTest::addColumn<QString>("iconKey");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("known key") << "steve" << QColor(Qt::red);
        QTest::newRow("unknown key: the fallback") << "nonexistent" << QColor(Qt::green);
        QTest::newRow("no key: the fallback") << "" << QColor(Qt::green);
    }

    void decorationIsTheIcon()
    {
        QFETCH(QString, iconKey);
        QFETCH(QColor, colour);
        const QString iconsFolder = m_fixture->path(QStringLiteral("icons"));
        // QImage::save does not create missing folders.
        QVERIFY(QDir().mkpath(iconsFolder));
        const auto writeIcon = [&iconsFolder](const QString &key, Qt::GlobalColor fill) {
            QImage image(32, 32, QImage::Format_ARGB32);
            image.fill(fill);
            return image.save(iconsFolder + QLatin1Char('/') + key + QStringLiteral(".png"));
        };
        // Green is the fill of "grass", so the rows that expect green pin that icon as the
        // fallback.
        QVERIFY(writeIcon(QStringLiteral("grass"), Qt::green));
        QVERIFY(writeIcon(QStringLiteral("steve"), Qt::red));
        IconList icons({}, iconsFolder);
        InstanceList &list = makeList({named("a", "Pack")});
        list.instanceAt(0)->assignIcon(iconKey);

        InstanceProxyModel proxy(&icons);
        proxy.setSourceModel(&list);
        const QVariant decoration = proxy.index(0, 0).data(Qt::DecorationRole);
        // Checked before the conversion below, which would turn an unrelated type into a null icon
        // and hide the cause.
        QCOMPARE(decoration.metaType(), QMetaType::fromType<QIcon>());
        QCOMPARE(centreColour(decoration.value<QIcon>()), colour);
        // The other roles pass through.
        QCOMPARE(proxy.index(0, 0).data(Qt::DisplayRole).toString(), QStringLiteral("Pack"));
        QCOMPARE(proxy.index(0, 0).data(InstanceList::InstanceKeyRole).toString(), QStringLiteral("a"));
    }
};

QTEST_MAIN(InstanceProxyModelTest)
#include "InstanceProxyModelTest.moc"
