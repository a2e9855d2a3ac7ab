#include "modplatform/ReplyEntries.h"
#include "modplatform/atlauncher/ShareCodeLookup.h"
#include "modplatform/flame/FlameAPI.h"
#include "modplatform/modrinth/ModrinthAPI.h"
#include "tests/common/PeakMemory.h"

#include <QTest>

namespace {

const QByteArray byteOrderMark("\xEF\xBB\xBF");

// `count` small records, each with a list of small objects nothing reads: read whole, such text
// takes some forty times its size.
QByteArray records(int count, int modules = 8)
{
    QByteArray text;
    for (int record = 0; record < count; ++record) {
        if (record > 0)
            text += ',';
        text += "{\"id\":" + QByteArray::number(record) + ",\"modules\":[";
        for (int module = 0; module < modules; ++module)
            text += module > 0 ? ",{\"f\":1}" : "{\"f\":1}";
        text += "]}";
    }
    return text;
}

// As many records as make about `bytes` of text.
QByteArray recordsOf(qint64 bytes)
{
    const qint64 one = records(1).size() + 1;
    return records(int(bytes / one) + 1);
}

struct ListRead {
    int entries = -1; // -1: refused
    QString error;
};

ListRead readDataList(const QByteArray &bytes)
{
    const std::atomic_bool stop(false);
    const auto wholeList = [](const QJsonDocument &document) -> Expected<QJsonArray> {
        return Json::arrayMemberOrError(document.object(), QStringLiteral("data"));
    };
    const auto read = ReplyEntries::readList<int>(
        bytes, {"data"}, QStringLiteral("Files reply"), wholeList, [](const QJsonObject &, int &count) { ++count; },
        stop, {"id"});
    return read ? ListRead{*read, {}} : ListRead{-1, read.error()};
}

ListRead readKeyedMembers(const QByteArray &bytes)
{
    const std::atomic_bool stop(false);
    const auto read = ReplyEntries::readMembers<int>(
        bytes, QStringLiteral("Versions reply"), [](const QString &, const QJsonObject &, int &count) { ++count; },
        stop);
    return read ? ListRead{*read, {}} : ListRead{-1, read.error()};
}

const QString overCap = QStringLiteral("bytes, more than the");

enum class Site { FilesList, FlameCategories, ModrinthCategories, FlameProject, ModrinthProject, FlameDescription, ShareCode };

// What a reader that reads a platform's reply whole makes of it: "read", or why not.
QString readAt(Site site, const QByteArray &bytes)
{
    const auto outcome = [](const auto &read) { return read ? QStringLiteral("read") : read.error(); };
    switch (site) {
    case Site::FilesList: {
        const ListRead read = readDataList(bytes);
        return read.entries >= 0 ? QStringLiteral("read") : read.error;
    }
    case Site::FlameCategories:
        return outcome(FlameAPI::readCategories(bytes));
    case Site::ModrinthCategories:
        // Nothing is kept of a list that does not read, and the reason goes to the log only.
        return ModrinthAPI::readCategories(bytes, QStringLiteral("mod")).isEmpty() ? QStringLiteral("nothing")
                                                                                   : QStringLiteral("read");
    case Site::FlameProject:
        return outcome(FlameAPI().getProject(QStringLiteral("7")).parser(bytes));
    case Site::ModrinthProject:
        return outcome(ModrinthAPI().getProject(QStringLiteral("AANobbMI")).parser(bytes));
    case Site::FlameDescription: {
        auto pack = std::make_shared<ModPlatform::IndexedPack>();
        pack->projectId = 7;
        return outcome(FlameAPI().getProjectExtra(pack)->parser(bytes));
    }
    case Site::ShareCode:
        return ATLauncher::ShareCodeLookup::readReply(bytes).found ? QStringLiteral("read") : QStringLiteral("nothing");
    }
    return {};
}

QtMessageHandler previousHandler = nullptr;

// The readers log a reply that does not read; of the replies of megabytes here, the start is enough.
void shortenedMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    previousHandler(type, context, message.size() > 300 ? message.left(300) + QStringLiteral("…") : message);
}

} // namespace

Q_DECLARE_METATYPE(Site)

// A platform's reply is read entry by entry whatever its size; one the entry reader does not
// take is read whole only while that is cheap, and refused past a cap by what it holds.
class ReplyEntriesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { previousHandler = qInstallMessageHandler(shortenedMessage); }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void readsWhatTheEntryReaderTakesAndRefusesTheRestPastItsCap_data()
    {
        QTest::addColumn<bool>("keyed");    // a reply keyed by hash, read member by member; else a list
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("entries");  // -1: refused
        QTest::addColumn<QString>("error"); // a part of the message when refused

        const QByteArray small = "{\"data\":[" + records(3) + "]}";
        const QByteArray large = "{\"data\":[" + recordsOf(ReplyEntries::untakenCap + 1024 * 1024) + "]}";
        const int largeCount = int(QJsonDocument::fromJson(large).object().value(QStringLiteral("data")).toArray().size());
        const QByteArray filler = recordsOf(ReplyEntries::untakenCap);

        QTest::newRow("list") << false << small << 3 << QString();
        QTest::newRow("list past the cap") << false << large << largeCount << QString();
        // QJsonDocument steps over a byte order mark, and so does the entry reader.
        QTest::newRow("byte order mark") << false << byteOrderMark + small << 3 << QString();
        QTest::newRow("byte order mark, list past the cap") << false << byteOrderMark + large << largeCount << QString();

        // Small replies the entry reader does not take get the whole reader's reason.
        QTest::newRow("not json") << false << QByteArray("<html>busy</html>") << -1 << QStringLiteral("Error parsing JSON");
        QTest::newRow("other shape") << false << QByteArray(R"({"result":[{"id":1}]})") << -1
                                     << QStringLiteral("'data' is missing");
        QTest::newRow("two byte order marks") << false << byteOrderMark + byteOrderMark + small << -1
                                              << QStringLiteral("Error parsing JSON");
        // Larger ones are refused unread, naming what and how large.
        const QString size = QStringLiteral("Files reply: the reply is %1 ") + overCap;
        const QByteArray notJson = "<html>" + filler + "</html>";
        QTest::newRow("not json past the cap") << false << notJson << -1 << size.arg(notJson.size());
        const QByteArray otherShape = "{\"result\":[" + filler + "]}";
        QTest::newRow("other shape past the cap") << false << otherShape << -1 << size.arg(otherShape.size());
        const QByteArray twice = "{\"data\":[" + filler + "],\"data\":[]}";
        QTest::newRow("list named twice past the cap") << false << twice << -1 << size.arg(twice.size());
        const QByteArray cut = "{\"data\":[" + filler;
        QTest::newRow("cut off past the cap") << false << cut << -1 << size.arg(cut.size());
        const QByteArray marks = byteOrderMark + byteOrderMark + large;
        QTest::newRow("two byte order marks past the cap") << false << marks << -1 << size.arg(marks.size());

        // A reply keyed by hash.
        const QByteArray keyed(R"({"a":{"id":1},"b":{"id":2}})");
        QTest::newRow("members") << true << keyed << 2 << QString();
        QTest::newRow("members after a byte order mark") << true << byteOrderMark + keyed << 2 << QString();
        QTest::newRow("small list for members") << true << QByteArray("[{\"id\":1}]") << -1
                                                << QStringLiteral("is not an object");
        const QByteArray list = "[" + filler + "]";
        QTest::newRow("list for members past the cap")
            << true << list << -1 << QStringLiteral("Versions reply: the reply is %1 ").arg(list.size()) + overCap;
    }

    void readsWhatTheEntryReaderTakesAndRefusesTheRestPastItsCap()
    {
        QFETCH(bool, keyed);
        QFETCH(QByteArray, text);
        QFETCH(int, entries);
        QFETCH(QString, error);
        const ListRead read = keyed ? readKeyedMembers(text) : readDataList(text);
        QVERIFY2(read.error.contains(error), qPrintable(read.error));
        QCOMPARE(read.entries, entries);
    }

    // Refused without a tree of the reply: memory near its size, not the forty times the whole
    // reader takes.
    void refusesWithMemoryNearTheReplysSize_data()
    {
        QTest::addColumn<Site>("site");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("not json after the records")
            << Site::FilesList << QByteArray("{\"data\":[") << QByteArray(",<html>]}") << overCap;
        QTest::newRow("other shape") << Site::FilesList << QByteArray("{\"result\":[") << QByteArray("]}") << overCap;
        QTest::newRow("list named twice")
            << Site::FilesList << QByteArray("{\"data\":[],\"data\":[") << QByteArray("]}") << overCap;
        QTest::newRow("text after the list") << Site::FilesList << QByteArray("{\"data\":[") << QByteArray("]} x")
                                             << overCap;
        // A category that does not read sends the list to the whole reader.
        QTest::newRow("CurseForge categories, one unreadable")
            << Site::FlameCategories << QByteArray("{\"data\":[{\"id\":1},") << QByteArray("]}") << overCap;
        QTest::newRow("Modrinth categories, one unreadable")
            << Site::ModrinthCategories << QByteArray("[{\"project_type\":\"mod\"},") << QByteArray("]")
            << QStringLiteral("nothing");
    }

    void refusesWithMemoryNearTheReplysSize()
    {
        QFETCH(Site, site);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, tail);
        QFETCH(QString, refusal);
        const QByteArray reply = head + recordsOf(2 * ReplyEntries::untakenCap) + tail;
        if (!PeakMemory::start())
            QSKIP("the peak of the memory held cannot be measured here");
        const qint64 before = PeakMemory::resident();
        const QString outcome = readAt(site, reply);
        const qint64 grown = PeakMemory::growthSince(before);
        QVERIFY2(outcome.contains(refusal), qPrintable(outcome.left(300)));
        // The entry reader's index of the text and its padded copy stay within this.
        QVERIFY2(grown < 8 * reply.size(),
                 qPrintable(QStringLiteral("%1 bytes for a reply of %2").arg(grown).arg(reply.size())));
    }

    // Every reply read whole has a cap by what it holds: a sound reply reads, and one past the
    // cap is refused before the whole reader sees it.
    void wholeRepliesHaveACapByPurpose_data()
    {
        QTest::addColumn<Site>("site");
        QTest::addColumn<QByteArray>("sound");
        QTest::addColumn<QByteArray>("tooLarge");
        QTest::addColumn<QString>("refusal"); // a part of what the reader makes of the large one

        // Each past its cap by a little, with a member of no use to the reader.
        const auto padded = [](const QByteArray &head, qint64 cap, const QByteArray &tail) {
            return head + "\"pad\":\"" + QByteArray(cap, 'x') + "\"," + tail;
        };
        // A category that does not read sends the list to the whole reader.
        QTest::newRow("CurseForge categories")
            << Site::FlameCategories << QByteArray(R"({"data":[{"id":1,"name":"Magic"}]})")
            << "{\"data\":[{\"id\":1}," + records(1) + "]," + padded("", ReplyEntries::categoriesCap, "\"x\":1}")
            << overCap;
        QTest::newRow("CurseForge project")
            << Site::FlameProject << QByteArray(R"({"data":{"id":7,"name":"Pack","slug":"pack"}})")
            << padded("{", ReplyEntries::recordCap, R"("data":{"id":7,"name":"Pack","slug":"pack"}})") << overCap;
        QTest::newRow("Modrinth project")
            << Site::ModrinthProject
            << QByteArray(R"({"id":"AANobbMI","title":"Sodium","slug":"sodium","project_type":"mod"})")
            << padded("{", ReplyEntries::recordCap, R"("id":"AANobbMI","title":"Sodium","slug":"sodium"})")
            << overCap;
        QTest::newRow("CurseForge description")
            << Site::FlameDescription << QByteArray(R"({"data":"<p>Pack</p>"})")
            << padded("{", ReplyEntries::authoredTextCap, R"("data":"<p>Pack</p>"})") << overCap;
        QTest::newRow("share code")
            << Site::ShareCode
            << QByteArray(R"({"error":false,"code":200,"message":null,"data":{"pack":"Pack","version":"1","mods":{"optional":[]}}})")
            << padded("{", ReplyEntries::recordCap,
                      R"("error":false,"code":200,"message":null,"data":{"pack":"Pack","version":"1","mods":{"optional":[]}}})")
            << QStringLiteral("nothing");
    }

    void wholeRepliesHaveACapByPurpose()
    {
        QFETCH(Site, site);
        QFETCH(QByteArray, sound);
        QFETCH(QByteArray, tooLarge);
        QFETCH(QString, refusal);
        QCOMPARE(readAt(site, sound), QStringLiteral("read"));
        const QString outcome = readAt(site, tooLarge);
        QVERIFY2(outcome.contains(refusal), qPrintable(outcome.left(300)));
        if (refusal == overCap)
            QVERIFY2(outcome.contains(QString::number(tooLarge.size())), qPrintable(outcome));
    }
};

QTEST_GUILESS_MAIN(ReplyEntriesTest)
#include "ReplyEntriesTest.moc"
