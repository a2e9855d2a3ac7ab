/*
 * Checks how a pack's optional mods get chosen, from the rules in the list model up to the dialogs
 * that ask the user. Short spec strings become mods, the model is driven through the item calls a
 * view would make, and the names left checked are compared. The dialog tests rely on prompts that
 * do not block: the call returns, the test finds the open window, answers it, and then looks at
 * the callback or the model. Share codes are fetched from a local fake server.
 */
#include "meta/Version.h"
#include "meta/VersionList.h"
#include "tests/common/TestServices.h"
#include "tests/modplatform/fakes/FakeAtLauncher.h"
#include "ui/dialogs/instance/VersionSelectDialog.h"
#include "ui/pages/modplatform/atlauncher/AtlOptionalModDialog.h"
#include "ui/pages/modplatform/atlauncher/AtlOptionalModListModel.h"
#include "ui/pages/modplatform/atlauncher/AtlUserInteractionSupportImpl.h"

#include <QAbstractItemModelTester>
#include <QInputDialog>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using ATLauncher::VersionMod;

namespace {

// "name:flags:group:deps" with flags from s (selected), r (recommended), h (hidden), w (warned).
QList<VersionMod> mods(const QStringList &specs)
{
    QList<VersionMod> list;
    for (const QString &spec : specs) {
        // Empty fields are kept, so positions stay fixed: "A:s::B" splits into "A", "s", "" and
        // "B", a selected mod with no group that depends on B. value() returns an empty string
        // past the end, which lets a bare "B" stand for a mod with no flags, group or
        // dependencies.
        const QStringList parts = spec.split(QLatin1Char(':'));
        VersionMod mod;
        mod.name = parts.value(0);
        const QString flags = parts.value(1);
        mod.selected = flags.contains(QLatin1Char('s'));
        mod.recommended = flags.contains(QLatin1Char('r'));
        mod.effectivelyHidden = flags.contains(QLatin1Char('h'));
        if (flags.contains(QLatin1Char('w')))
            mod.warning = QStringLiteral("danger");
        mod.group = parts.value(2);
        if (!parts.value(3).isEmpty())
            mod.depends = parts.value(3).split(QLatin1Char(','));
        mod.optional = true;
        list.append(mod);
    }
    return list;
}

// The names come in the order selectedMods() gives them, which the expected results take to be
// pack order and not click order. An empty string means that nothing is checked.
QString checked(const AtlOptionalModListModel &model)
{
    QStringList names;
    for (const VersionMod &mod : model.selectedMods())
        names << mod.name;
    return names.join(QLatin1Char(','));
}

// Stands for one user click on the check box in column 0, finding the row by the name in column 1.
// QFAIL only returns from this helper, so after a wrong name the calling test is marked as failed
// but still runs on.
void click(AtlOptionalModListModel &model, const QString &name)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 1).data().toString() == name) {
            // The value is Qt::Checked for both directions. The tests count on the model to flip
            // the current state, so a second click on the same name unchecks it.
            model.setData(model.index(row, 0), Qt::Checked, Qt::CheckStateRole);
            return;
        }
    }
    QFAIL("no such mod");
}

// Builds a loader version that requires exactly the given game version. An empty game leaves the
// requirement set empty.
Meta::Version::Ptr loader(const QString &id, const QString &game, bool recommended)
{
    auto version = std::make_shared<Meta::Version>(QStringLiteral("net.fabricmc.fabric-loader"), id);
    Meta::RequireSet needs;
    if (!game.isEmpty())
        needs.insert(Meta::Require{QStringLiteral("net.minecraft"), game, {}});
    version->setRequires(needs, {});
    version->setRecommended(recommended);
    return version;
}

} // namespace

// Qt Test runs a slot once for each row of its "_data" partner, so each row gets a newly built
// model or dialog and no selection carries over.
class AtlOptionalModsTest : public QObject {
    Q_OBJECT

private slots:
    void selectionRules_data()
    {
        QTest::addColumn<QStringList>("specs");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("result");
        // The starting state is built in list order. A's turn checks B, then B's turn sets B from
        // its own flag, which is off, leaving only A.
        QTest::newRow("initial: selected mod checks a later dependency, its own turn resets it")
            << QStringList{"A:s::B", "B:h"} << QStringList{} << "A";
        // With B first, its own turn is over before A's turn checks it, so both stay. The result
        // is "B,A" because it follows the list.
        QTest::newRow("initial: a dependency listed first stays checked")
            << QStringList{"B:h", "A:s::B"} << QStringList{} << "B,A";
        QTest::newRow("one group: the second unchecks the first")
            << QStringList{"A::g", "B::g"} << QStringList{"A", "B"} << "B";
        // The first click checks A and B, the second removes both. A hidden mod has to leave with
        // the mod that brought it in, as the user has no row to uncheck it on.
        QTest::newRow("hidden dependency follows its mod")
            << QStringList{"A:::B", "B:h"} << QStringList{"A", "A"} << "";
        // After A and C are clicked both need B. The third click removes A, but C still holds B,
        // so "C,B" is left.
        QTest::newRow("hidden dependency stays while another needs it")
            << QStringList{"A:::B", "C:::B", "B:h"} << QStringList{"A", "C", "A"} << "C,B";
        QTest::newRow("hidden dependency goes with the last mod needing it")
            << QStringList{"A:::B", "C:::B", "B:h"} << QStringList{"A", "C", "A", "C"} << "";
        // Clicking A also checks B. Clicking B then unchecks it, and A cannot stay without its
        // dependency.
        QTest::newRow("unchecking a dependency unchecks what needs it")
            << QStringList{"A:::B", "B"} << QStringList{"A", "B"} << "";
        QTest::newRow("a visible dependency stays")
            << QStringList{"A:::B", "B"} << QStringList{"A", "A"} << "B";
        // The unknown name comes first in the dependency list, so the row also shows that B, after
        // it, is still handled.
        QTest::newRow("a dependency the pack does not list is skipped")
            << QStringList{"A:::Missing,B", "B"} << QStringList{"A"} << "A,B";
    }
    void selectionRules()
    {
        QFETCH(QStringList, specs);
        QFETCH(QStringList, clicks);
        QFETCH(QString, result);
        AtlOptionalModListModel model(nullptr, {}, mods(specs));
        // Watches the model during the clicks and fails the test if its signals, indexes or row
        // counts contradict each other.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const QString &name : clicks)
            click(model, name);
        QCOMPARE(checked(model), result);
    }

    void resetsApplyNoRules()
    {
        // A and C are both recommended and share group g, and A depends on B. Clicks would leave
        // only one of the group and would pull in B. selectRecommended() does neither.
        AtlOptionalModListModel model(nullptr, {}, mods({"A:r:g:B", "B", "C:r:g"}));
        model.selectRecommended();
        QCOMPARE(checked(model), QStringLiteral("A,C")); // both of one group
        // These two clicks check B and then uncheck it. In selectionRules the same unchecking
        // takes A along, because there a click on A had checked B for it.
        click(model, "B");
        click(model, "B");
        QCOMPARE(checked(model), QStringLiteral("A,C")); // nothing recorded A as needing B
        model.clearAll();
        QCOMPARE(checked(model), QString());
    }

    void warnedModAsksFirst()
    {
        ATLauncher::PackVersion version;
        // The key has to equal the text that mods() stores for the "w" flag, since the mod carries
        // only the key and the pack holds the message.
        version.warnings.insert(QStringLiteral("danger"), QStringLiteral("<b>Breaks worlds</b>"));
        version.colours.insert(QStringLiteral("red"), QStringLiteral("ff0000"));
        QList<VersionMod> list = mods({"A:w", "B"});
        list[1].colour = QStringLiteral("red");
        // This colour name is missing from the pack's table, so the row must report no foreground
        // at all and leave the view its default.
        list[0].colour = QStringLiteral("unknown");
        QWidget parent;
        AtlOptionalModListModel model(&parent, version, list);
        QCOMPARE(model.index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
        QVERIFY(!model.index(0, 1).data(Qt::ForegroundRole).isValid());

        // No comes first on purpose. The second round starts by clicking A again and finds nothing
        // checked while the box is open, which proves that the refusal left A unchecked.
        for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            click(model, "A");
            QMessageBox *box = model.pendingWarning();
            QVERIFY(box);
            // The message is escaped, so the pack's markup is displayed as characters and not
            // rendered.
            QVERIFY(box->text().contains(QStringLiteral("&lt;b&gt;Breaks worlds")));
            QCOMPARE(checked(model), QString());
            box->button(answer)->click();
        }
        QTRY_COMPARE(checked(model), QStringLiteral("A"));
        click(model, "A"); // unchecking asks nothing
        QVERIFY(!model.pendingWarning());
        QCOMPARE(checked(model), QString());
    }

    void shareCodes_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("result");
        QTest::newRow("applied as given")
            << "abc"
            << QByteArray(
                   R"({"error":false,"code":200,"data":{"pack":"P","version":"1","mods":{"optional":[{"selected":true,"name":"B"}]}}})")
            << "B";
        // The reply selects only Z, which is not in the list. The code still replaces the
        // selection, so A is unchecked and nothing takes its place.
        QTest::newRow("another pack's mods clear everything")
            << "abc"
            << QByteArray(
                   R"({"error":false,"code":200,"data":{"pack":"Q","version":"1","mods":{"optional":[{"selected":true,"name":"Z"}]}}})")
            << "";
        QTest::newRow("unknown code leaves the selection")
            << "abc" << QByteArray(R"({"error":true,"code":404,"message":"gone"})") << "A";
        QTest::newRow("empty code asks nothing") << "" << QByteArray() << "A";
    }
    void shareCodes()
    {
        QFETCH(QString, entered);
        QFETCH(QByteArray, reply);
        QFETCH(QString, result);
        FakeAtLauncher server;
        QVERIFY(server.isListening());
        TestServices services;
        QNetworkAccessManager network;
        services.networkManager = &network;
        server.install(services.platforms);
        server.serve("GET", "/v1/share-codes/abc", reply);

        // A starts out checked, which tells the outcomes apart: "A" means the selection was left
        // alone, "B" that it was replaced, and an empty result that it was cleared.
        AtlOptionalModDialog dialog(nullptr, {}, mods({"A:s", "B"}));
        dialog.shareCodeButton()->click();
        QInputDialog *prompt = dialog.shareCodePrompt();
        QVERIFY(prompt);
        QCOMPARE(prompt->windowTitle(), QStringLiteral("Select a share code"));
        prompt->setTextValue(entered);
        prompt->accept();
        if (entered.isEmpty()) {
            QTRY_VERIFY(dialog.findChild<QMessageBox *>(QStringLiteral("noShareCodeBox")));
            QVERIFY(server.requests().isEmpty());
        } else {
            QTRY_COMPARE(server.requests(QStringLiteral("/v1/share-codes/abc")).size(), 1);
        }
        // Where "A" is expected, the comparison below would pass before the reply had been
        // handled. The wait gives a wrong change time to appear.
        QTest::qWait(200);
        QTRY_COMPARE(checked(*dialog.model()), result);
    }

    // "[]" and "none" must stay distinct: the first is a real answer with no mods in it, the
    // second an empty optional that cancels.
    void optionalModsAnswer_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("answer");
        QTest::newRow("install with nothing checked is an answer") << "install"
                                                                   << "[]";
        QTest::newRow("closed is a cancel") << "close"
                                            << "none";
        QTest::newRow("its parent gone is a cancel") << "parent gone"
                                                     << "none";
    }
    void optionalModsAnswer()
    {
        QFETCH(QString, how);
        QFETCH(QString, answer);
        // Held by pointer so that one row can destroy the parent while the dialog is open. The
        // reference below must not be used after that.
        auto parentOwner = std::make_unique<QWidget>();
        QWidget &parent = *parentOwner;
        auto *support = new AtlUserInteractionSupportImpl(&parent);
        std::unique_ptr<ATLauncher::UserInteractionSupport> owner(support);
        QString got = QStringLiteral("unanswered");
        support->selectOptionalMods({}, mods({"A", "B"}), [&got](std::optional<QStringList> chosen) {
            got = chosen ? QLatin1Char('[') + chosen->join(QLatin1Char(',')) + QLatin1Char(']')
                         : QStringLiteral("none");
        });
        auto *dialog = parent.findChild<AtlOptionalModDialog *>();
        QVERIFY(dialog);
        QCOMPARE(got, QStringLiteral("unanswered")); // nothing waited in a loop of its own
        if (how == QLatin1String("install"))
            dialog->installButton()->click();
        else if (how == QLatin1String("close"))
            dialog->close();
        else
            parentOwner.reset();
        // Compared without polling, so the answer has to arrive during the click, the close or the
        // destruction itself.
        QCOMPARE(got, answer);
        // Answered once: the window's later end changes nothing.
        got.clear();
        // Runs the deletions queued by deleteLater(). A second call of the callback would write
        // "none" or a bracketed list into the cleared string.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(got, QString());
    }

    void chooserPrefersFirstRecommendedForTheGame()
    {
        Meta::VersionList list(QStringLiteral("net.fabricmc.fabric-loader"));
        list.replaceVersions({loader("0.1", "1.19", true), loader("0.2", "1.20.1", false),
                              loader("0.3", "1.20.1", true), loader("0.4", "1.20.1", true)});
        // 0.1 is for another game version and 0.2 is not recommended, so 0.3 wins as the first
        // match, ahead of 0.4.
        QCOMPARE(AtlUserInteractionSupportImpl::preferredVersion(list, QStringLiteral("1.20.1")),
                 QStringLiteral("0.3"));
        // With no game version given nothing is filtered out by game, and the first recommended
        // entry is 0.1. For 1.18 no entry fits and the result is empty.
        QCOMPARE(AtlUserInteractionSupportImpl::preferredVersion(list, QString()), QStringLiteral("0.1"));
        QCOMPARE(AtlUserInteractionSupportImpl::preferredVersion(list, QStringLiteral("1.18")), QString());
    }

    void chooserClosedAnyWayAborts_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("escape") << true;
        QTest::newRow("close button") << false;
    }
    void chooserClosedAnyWayAborts()
    {
        QFETCH(bool, escape);
        QWidget parent;
        auto list = std::make_shared<Meta::VersionList>(QStringLiteral("net.fabricmc.fabric-loader"));
        list->replaceVersions({loader("0.3", "1.20.1", true)});
        AtlUserInteractionSupportImpl support(&parent);
        // The optional separates a callback that has not run from one that ran with an empty
        // version, which is how an abort is reported.
        std::optional<QString> got;
        support.chooseLoaderVersion(list, QStringLiteral("1.20.1"),
                                    [&got](const QString &version) { got = version; });
        auto *dialog = parent.findChild<VersionSelectDialog *>();
        QVERIFY(dialog);
        QVERIFY(!got);
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
        QTRY_VERIFY(got.has_value());
        QCOMPARE(*got, QString());
    }

    void messageWaitsForTheUser()
    {
        QWidget parent;
        AtlUserInteractionSupportImpl support(&parent);
        bool closed = false;
        support.showMessage(QStringLiteral("<i>Read me</i>"), [&closed] { closed = true; });
        auto *box = parent.findChild<QMessageBox *>();
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Installing"));
        // Plain text keeps Qt from detecting the tags in the message and rendering them.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QVERIFY(!closed);
        box->button(QMessageBox::Ok)->click();
        QVERIFY(closed);
    }
};

QTEST_MAIN(AtlOptionalModsTest)
#include "AtlOptionalModsTest.moc"
