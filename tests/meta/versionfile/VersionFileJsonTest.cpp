#include "meta/versionfile/VersionFileJson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

class VersionFileJsonTest : public QObject {
    Q_OBJECT

private slots:
    void refusesEmptyDocuments_data();
    void refusesEmptyDocuments();
    void readsNameAndRequirements();
    void formatVersionIsOptional_data();
    void formatVersionIsOptional();
    void badRequirementListFails();
    void missingOrderIsLoggedOnlyWhenRequired();
};

void VersionFileJsonTest::refusesEmptyDocuments_data()
{
    QTest::addColumn<QJsonDocument>("document");
    QTest::addColumn<QString>("error");
    QTest::newRow("null document") << QJsonDocument() << "x/1.json is empty or null";
    QTest::newRow("array") << QJsonDocument(QJsonArray{1}) << "x/1.json is not an object";
}

void VersionFileJsonTest::refusesEmptyDocuments()
{
    QFETCH(QJsonDocument, document);
    QFETCH(QString, error);
    const auto file = VersionFileJson::read(document, QStringLiteral("x/1.json"), false);
    QVERIFY(!file);
    QCOMPARE(file.error(), error);
}

void VersionFileJsonTest::readsNameAndRequirements()
{
    const QJsonObject object{
        {"name", "Fabric Loader"},
        {"requires", QJsonArray{QJsonObject{{"uid", "net.minecraft"}, {"equals", "1.20.1"}},
                                QJsonObject{{"uid", "a.lib"}, {"suggests", "2"}}}},
        {"conflicts", QJsonArray{QJsonObject{{"uid", "b.lib"}}}},
    };
    const auto file = VersionFileJson::read(QJsonDocument(object), QStringLiteral("x/1.json"), false);
    QVERIFY2(file, qPrintable(file.error()));
    QCOMPARE((*file)->name, QStringLiteral("Fabric Loader"));
    QCOMPARE((*file)->requirements.size(), std::size_t(2));
    QCOMPARE((*file)->requirements.begin()->uid, QStringLiteral("a.lib"));
    QCOMPARE((*file)->requirements.begin()->suggests, QStringLiteral("2"));
    QCOMPARE((*file)->requirements.rbegin()->equals, QStringLiteral("1.20.1"));
    QCOMPARE((*file)->conflicts.size(), std::size_t(1));
}

void VersionFileJsonTest::formatVersionIsOptional_data()
{
    QTest::addColumn<QJsonValue>("formatVersion"); // undefined: no key
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QString();
    QTest::newRow("1") << QJsonValue(1) << QString();
    QTest::newRow("2") << QJsonValue(2) << "x/1.json: format version is not supported";
    QTest::newRow("text") << QJsonValue("1") << "x/1.json: format version is not a number";
}

void VersionFileJsonTest::formatVersionIsOptional()
{
    QFETCH(QJsonValue, formatVersion);
    QFETCH(QString, error);
    QJsonObject object{{"name", "n"}};
    if (!formatVersion.isUndefined())
        object.insert("formatVersion", formatVersion);
    const auto file = VersionFileJson::read(QJsonDocument(object), QStringLiteral("x/1.json"), false);
    QCOMPARE(file.has_value(), error.isEmpty());
    if (!file)
        QCOMPARE(file.error(), error);
}

void VersionFileJsonTest::badRequirementListFails()
{
    const QJsonObject object{{"name", "n"}, {"conflicts", QJsonArray{QJsonObject{{"equals", "1"}}}}};
    const auto file = VersionFileJson::read(QJsonDocument(object), QStringLiteral("x/1.json"), false);
    QVERIFY(!file);
    QCOMPARE(file.error(), QStringLiteral("x/1.json: 'uid' is missing from its parent object"));
}

namespace {

QStringList criticalLines;

void recordCritical(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg)
        criticalLines.append(message);
}

} // namespace

void VersionFileJsonTest::missingOrderIsLoggedOnlyWhenRequired()
{
    const QJsonDocument withoutOrder(QJsonObject{{"name", "n"}});
    const QJsonDocument withOrder(QJsonObject{{"name", "n"}, {"order", 5}});
    criticalLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordCritical);
    const bool readAll = VersionFileJson::read(withoutOrder, QStringLiteral("x/1.json"), false).has_value()
                         && VersionFileJson::read(withOrder, QStringLiteral("x/1.json"), true).has_value()
                         && VersionFileJson::read(withoutOrder, QStringLiteral("x/1.json"), true).has_value();
    qInstallMessageHandler(previous);
    QVERIFY(readAll);
    QCOMPARE(criticalLines, QStringList{QStringLiteral("x/1.jsondoesn't contain an order field")});
}

QTEST_GUILESS_MAIN(VersionFileJsonTest)
#include "VersionFileJsonTest.moc"
