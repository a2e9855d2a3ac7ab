/*
 * Drives the loader dialog against a profile opened through a ProfileFixture, whose meta server
 * hands out the version lists. A test adds components to m_profile, opens the dialog, and then
 * checks the shown page, the questions asked or the components left over. Conflict questions go to
 * a callback that records them in m_questions and takes its replies from the front of m_answers,
 * so the replies must be in place before the conflicts are resolved. The fixture, instance and
 * profile are rebuilt for each data row, so rows share no components.
 */
#include "ui/dialogs/instance/InstallLoaderDialog.h"

#include "minecraft/profile/Component.h"
#include "minecraft/profile/PackProfile.h"
#include "tests/meta/MetaDocuments.h"
#include "tests/minecraft/profile/ProfileFixture.h"
#include "ui/dialogs/instance/InstallLoaderPage.h"
#include "ui/pages/PageContainer.h"
#include "ui/widgets/versions/VersionListView.h"
#include "ui/widgets/versions/VersionProxyModel.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

const QString fabric = QStringLiteral("net.fabricmc.fabric-loader");
const QString forge = QStringLiteral("net.minecraftforge");
const QString quilt = QStringLiteral("org.quiltmc.quilt-loader");

// Flags of a component in the tables: i important, d dependency-only, x disabled, c customised.
struct ComponentFlags {
    QString uid;
    QString flags;
};

// The enumerator's number picks the name, so the array has to follow the order of
// LoaderConflictAnswer's values, and a new value needs an entry here. Used for failure messages
// only.
QString answerNames(const QList<LoaderConflictAnswer> &answers)
{
    static const char *const names[] = {"cancel", "keep", "disable", "uninstall"};
    QStringList list;
    for (const LoaderConflictAnswer answer : answers)
        list << QLatin1String(names[int(answer)]);
    return list.join(',');
}

} // namespace

// Lets QTest keep answer lists in a data column and QFETCH read them back. The macro belongs at
// global scope, hence its place after the anonymous namespace.
Q_DECLARE_METATYPE(QList<LoaderConflictAnswer>)

class InstallLoaderDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProfileFixture> m_env;
    std::unique_ptr<MinecraftInstance> m_instance;
    // Borrowed from m_instance and fetched anew in init(); not to be used once cleanup() has reset
    // the instance.
    PackProfile *m_profile = nullptr;
    QList<LoaderConflictQuestion> m_questions;
    // Replies still to be given. When they run out the callback replies Cancel, so a question the
    // test did not plan for ends the resolving.
    QList<LoaderConflictAnswer> m_answers;

    // The questions as "<offered answers>", keep and cancel always being offered.
    QStringList askedOffers() const
    {
        // One entry per question, in the order asked: with both offers it reads
        // "keep,disable,uninstall", with neither just "keep". An empty list means that nothing was
        // asked.
        QStringList asked;
        for (const LoaderConflictQuestion &question : m_questions)
            asked << QStringLiteral("keep%1%2")
                         .arg(question.offerDisable ? ",disable" : "", question.offerUninstall ? ",uninstall" : "");
        return asked;
    }

    // The cached fields are filled by hand, without any metadata being loaded. cachedVersion is
    // read back by answersAreCarriedOutInTurn, and the Forge name is the one expected in the
    // question text.
    void addComponent(const QString &uid, const QString &version, const QString &flags = {})
    {
        auto component = makeShared<Component>(m_profile, uid);
        component->version = version;
        component->cachedVersion = version;
        component->cachedName = uid == forge ? QStringLiteral("Forge") : QString();
        component->important = flags.contains('i');
        component->dependencyOnly = flags.contains('d');
        component->disabled = flags.contains('x');
        // An empty version file is enough to make the component count as customised.
        if (flags.contains('c'))
            component->setCustomFile(std::make_shared<VersionFile>());
        // A failure here returns from this helper only: the test is marked failed, but the calling
        // function runs on.
        QVERIFY(m_profile->pushComponent(component));
    }

    // Builds the dialog without showing it. Callers keep it in a local variable, so it is gone
    // before cleanup() takes the profile away.
    std::unique_ptr<InstallLoaderDialog> openDialog(const QString &preselect = {})
    {
        return std::make_unique<InstallLoaderDialog>(
            m_profile, preselect, nullptr, [this](QWidget *, const LoaderConflictQuestion &question) {
                m_questions << question;
                return m_answers.isEmpty() ? LoaderConflictAnswer::Cancel : m_answers.takeFirst();
            });
    }

    // Null when no page is selected or the selected one is of another type.
    static InstallLoaderPage *shownPage(const InstallLoaderDialog &dialog)
    {
        return dynamic_cast<InstallLoaderPage *>(dialog.container()->selectedPage());
    }

    // 0.15.0 is both the later and the recommended version. A selection that lands on 0.14.0
    // therefore comes from the installed component and not from a default.
    void serveFabric()
    {
        MetaDocuments::TreeVersion older;
        older.version = QStringLiteral("0.14.0");
        older.seconds = 1000;
        MetaDocuments::TreeVersion newer;
        newer.version = QStringLiteral("0.15.0");
        newer.seconds = 2000;
        newer.recommended = true;
        m_env->meta().serve(MetaDocuments::tree({{fabric, QStringLiteral("Fabric Loader"), {older, newer}}}));
    }

private slots:
    void init()
    {
        m_env = std::make_unique<ProfileFixture>();
        QVERIFY2(m_env->error().isEmpty(), qPrintable(m_env->error()));
        QVERIFY(m_env->writePack({}));
        m_instance = m_env->openInstance();
        m_profile = m_instance->packProfile();
        QVERIFY(m_profile->reloadComponents(Meta::NetworkMode::Offline));
        // Waiting here keeps a resolution started by the reload from running into the components a
        // test adds.
        QVERIFY(ProfileFixture::waitForResolution(*m_profile));
        // One test object runs all rows, so questions and unused replies of the previous row would
        // otherwise carry over.
        m_questions.clear();
        m_answers.clear();
    }

    void cleanup()
    {
        // The instance was opened through the fixture and so has to go first.
        m_instance.reset();
        m_env.reset();
    }

    // Fabric and Quilt came with 1.14: older games list none of their versions.
    void pageListsWhatFitsTheGame_data()
    {
        QTest::addColumn<QString>("gameVersion");
        QTest::addColumn<int>("rows");
        QTest::newRow("1.12.2") << "1.12.2" << 0;
        QTest::newRow("1.14") << "1.14" << 2;
        QTest::newRow("1.16.5") << "1.16.5" << 2;
    }

    void pageListsWhatFitsTheGame()
    {
        QFETCH(QString, gameVersion);
        QFETCH(int, rows);
        serveFabric();
        addComponent(QStringLiteral("net.minecraft"), gameVersion, "i");
        const auto dialog = openDialog(fabric);
        InstallLoaderPage *page = shownPage(*dialog);
        QVERIFY(page);
        QCOMPARE(page->id(), fabric);
        // The list arrives asynchronously. Counting rows before the request was made and the
        // progress bar hidden would find none, and the 1.12.2 row would pass without testing the
        // filter.
        QTRY_COMPARE(m_env->meta().hits(fabric + "/index.json"), 1);
        QTRY_VERIFY(page->progressBar()->isHidden());
        QCOMPARE(page->proxyModel()->rowCount(), rows);
        QCOMPARE(dialog->okButton()->isEnabled(), rows > 0);
        if (rows == 0) {
            QCOMPARE(page->listView()->emptyMode(), VersionListView::EmptyMode::EmptyText);
            // Calling accept() directly gets past the disabled button: even then, no component may
            // be added without a chosen version.
            dialog->accept();
            QVERIFY(!m_profile->findComponent(fabric));
        }
    }

    // Which conflicting loaders are asked about, and with which answers besides keep and cancel.
    void questionsFollowTheConflictingComponent_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("enabled") << "" << QStringList{"keep,disable,uninstall"};
        QTest::newRow("disabled") << "x" << QStringList();
        QTest::newRow("customised") << "c" << QStringList();
        QTest::newRow("important") << "i" << QStringList{"keep"};
        // Important outweighs disabled: the component still counts as enabled and is asked about,
        // with neither disabling nor uninstalling on offer.
        QTest::newRow("important though marked disabled") << "ix" << QStringList{"keep"};
        QTest::newRow("dependency-only") << "d" << QStringList{"keep,uninstall"};
    }

    void questionsFollowTheConflictingComponent()
    {
        QFETCH(QString, flags);
        QFETCH(QStringList, asked);
        addComponent(forge, QStringLiteral("14.23.5"), flags);
        // One reply is enough, as Forge is the only other loader. Rows without a question leave it
        // unused, and resolving succeeds either way.
        m_answers = {LoaderConflictAnswer::Keep};
        const auto dialog = openDialog();
        // Called directly, so no version list has to be served. The second argument is the name
        // that opens the question text.
        QVERIFY(dialog->resolveLoaderConflicts(fabric, QStringLiteral("Fabric 0.15.0")));
        QCOMPARE(askedOffers(), asked);
        if (!asked.isEmpty())
            QCOMPARE(m_questions.first().text,
                     QStringLiteral("Fabric 0.15.0 is known to conflict with Forge 14.23.5, which is enabled on this "
                                    "instance. Having both enabled at the same time will likely break the "
                                    "instance.\n\nWhat would you like to do with Forge 14.23.5?"));
    }

    // Forge, then Quilt, are asked about when Fabric is installed; a cancel stops at once and
    // keeps what the earlier answers did.
    void answersAreCarriedOutInTurn_data()
    {
        QTest::addColumn<QList<LoaderConflictAnswer>>("answers");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QStringList>("components");
        using A = LoaderConflictAnswer;
        QTest::newRow("keep both") << QList<A>{A::Keep, A::Keep} << true
                                   << QStringList{forge + "@1", quilt + "@2"};
        QTest::newRow("disable, uninstall") << QList<A>{A::Disable, A::Uninstall} << true
                                            << QStringList{forge + "@1 off"};
        QTest::newRow("disable, then cancel") << QList<A>{A::Disable, A::Cancel} << false
                                              << QStringList{forge + "@1 off", quilt + "@2"};
        QTest::newRow("cancel at once") << QList<A>{A::Cancel} << false << QStringList{forge + "@1", quilt + "@2"};
    }

    void answersAreCarriedOutInTurn()
    {
        QFETCH(QList<LoaderConflictAnswer>, answers);
        QFETCH(bool, goesOn);
        QFETCH(QStringList, components);
        // Added in the reverse of the order asked. The row with Disable and Uninstall then shows
        // which reply went where: Forge stays but is off, Quilt is gone.
        addComponent(quilt, QStringLiteral("2"));
        addComponent(forge, QStringLiteral("1"));
        m_answers = answers;
        const auto dialog = openDialog();
        QCOMPARE(dialog->resolveLoaderConflicts(fabric, QStringLiteral("Fabric 0.15.0")), goesOn);
        // Shows that a cancel ends the asking: with the single reply Cancel there is one question,
        // and Quilt is never reached.
        QCOMPARE(m_questions.size(), answers.size());
        QStringList left;
        // Read in a fixed order, whatever the order in the profile. A disabled Forge gives its uid
        // followed by "@1 off"; an uninstalled loader adds nothing.
        for (const QString &uid : {forge, quilt}) {
            if (const Component::Ptr component = m_profile->findComponent(uid))
                left << uid + '@' + component->cachedVersion + (component->disabled ? " off" : "");
        }
        QVERIFY2(left == components, qPrintable(answerNames(answers) + ": " + left.join(' ')));
    }

    // Accepting a version of a loader that is there but disabled enables it at that version.
    void acceptingSetsTheChosenVersion_data()
    {
        QTest::addColumn<bool>("byDoubleClick");
        QTest::newRow("OK") << false;
        QTest::newRow("double click") << true;
    }

    void acceptingSetsTheChosenVersion()
    {
        QFETCH(bool, byDoubleClick);
        serveFabric();
        addComponent(QStringLiteral("net.minecraft"), QStringLiteral("1.16.5"), "i");
        addComponent(fabric, QStringLiteral("0.14.0"), "x");
        const auto dialog = openDialog(fabric);
        InstallLoaderPage *page = shownPage(*dialog);
        // The installed version is chosen once the list is there.
        QTRY_VERIFY(page->currentVersion());
        QCOMPARE(page->currentVersion()->versionId(), QStringLiteral("0.14.0"));
        const VersionProxyModel *model = page->proxyModel();
        QModelIndex newer;
        // The row is found by its version id, so the test does not depend on how the proxy sorts.
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data(BaseVersionList::VersionIdRole).toString() == "0.15.0")
                newer = model->index(row, 0);
        }
        page->listView()->setCurrentIndex(newer);
        QCOMPARE(page->currentVersion()->versionId(), QStringLiteral("0.15.0"));
        QVERIFY(dialog->okButton()->isEnabled());
        // The signal is emitted by hand because the dialog is never shown and has no row on screen
        // to click.
        if (byDoubleClick)
            emit page->listView()->doubleClicked(newer);
        else
            dialog->okButton()->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        const Component::Ptr installed = m_profile->findComponent(fabric);
        QVERIFY(installed);
        QCOMPARE(installed->version, QStringLiteral("0.15.0"));
        QVERIFY(!installed->disabled);
        // A loader already in the profile does not conflict with itself, so changing its version
        // asks nothing.
        QVERIFY(m_questions.isEmpty());
    }
};

QTEST_MAIN(InstallLoaderDialogTest)
#include "InstallLoaderDialogTest.moc"
