/*
 * Drives LogPage through its named widgets and checks how the page, the log model of the current
 * launch and the view pass options and text to each other. A launch set on the instance before the
 * page is built hands its options to the page; one set afterwards takes the page's options. Lines
 * are fed in through onLogLine and read back from the model, the view or the clipboard. The last
 * tests check the colours and the font of LogFormatProxyModel, whose colour source is shared by
 * all proxies and is therefore cleared after each test.
 */
#include "ui/pages/instance/logs/LogPage.h"

#include "core/logs/LogModel.h"
#include "minecraft/launch/LaunchTask.h"
#include "tests/minecraft/instances/InstanceFixture.h"
#include "tests/minecraft/instances/TestInstance.h"
#include "ui/pages/instance/logs/LogFormatProxyModel.h"
#include "ui/widgets/views/LogView.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>
#include <QTimer>

namespace {

// The using declaration makes setLaunchTask public, so that the tests can swap or drop the launch
// directly.
class LogPageLaunchingInstance : public TestInstance {
public:
    using BaseInstance::setLaunchTask;
    using TestInstance::TestInstance;
};

// The name has to match the widget's object name: findChild returns null otherwise, and the
// callers use the result directly.
QCheckBox *checkBox(LogPage &page, const char *name)
{
    return page.findChild<QCheckBox *>(QString::fromLatin1(name));
}

// Lines with their levels as a log model holds them.
class LevelledLines : public QStringListModel {
public:
    using QStringListModel::QStringListModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Row 0 is Fatal and every other row Info, whatever the text says; other roles fall
        // through to the string list.
        if (role == LogModel::LevelRole)
            return index.row() == 0 ? int(MessageLevel::Fatal) : int(MessageLevel::Info);
        return QStringListModel::data(index, role);
    }
};

} // namespace

class LogPageTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = std::make_unique<InstanceFixture>();
        const QString root = m_fixture->instanceRoot("instances", "pack");
        m_instance = std::make_unique<LogPageLaunchingInstance>(&m_fixture->global(), m_fixture->openSettings(root), root);
    }
    void cleanup()
    {
        // The source is static, so colours set by one test would otherwise still apply in the
        // next.
        LogFormatProxyModel::setColorSource({});
        // The instance was built with a pointer to the fixture's global settings, so it goes
        // before the fixture.
        m_instance.reset();
        m_fixture.reset();
    }

    void pageTakesTheShownLaunchsOptions()
    {
        LaunchTask::Ptr launch = LaunchTask::makeForInstance(m_instance.get());
        auto model = launch->ensureLogModel();
        // The three options are set to the opposite of what a page without a launch starts with,
        // so a page that ignored the model would fail here.
        model->setLineWrap(false);
        model->setColorLines(false);
        model->suspend(true);
        // Has to come before the page is built, since this test is about the options the page
        // picks up at construction.
        m_instance->setLaunchTask(launch);

        LogPage page(m_instance.get());
        QVERIFY(!checkBox(page, "wrapCheckbox")->isChecked());
        QVERIFY(!checkBox(page, "colorCheckbox")->isChecked());
        QVERIFY(!checkBox(page, "trackLogCheckbox")->isChecked());
        QCOMPARE(page.findChild<LogView *>(QStringLiteral("text"))->lineWrapMode(), QPlainTextEdit::NoWrap);
    }

    void newLaunchTakesThePagesOptions()
    {
        LogPage page(m_instance.get());
        // Both boxes start ticked, so one click each turns wrapping and tracking off; the colour
        // box is left alone and must still reach the model as on.
        checkBox(page, "wrapCheckbox")->click();
        checkBox(page, "trackLogCheckbox")->click();

        LaunchTask::Ptr launch = LaunchTask::makeForInstance(m_instance.get());
        m_instance->setLaunchTask(launch);
        auto model = launch->ensureLogModel();
        QVERIFY(!model->wrapLines());
        QVERIFY(model->colorLines());
        QVERIFY(model->isSuspended());

        // A frozen log drops what arrives.
        launch->onLogLine(QStringLiteral("lost line"));
        QCOMPARE(model->rowCount(), 0);
        // Ticking the box again has to resume the same model, not just change the page.
        checkBox(page, "trackLogCheckbox")->click();
        QVERIFY(!model->isSuspended());
    }

    void copyIsCensoredAndStamped()
    {
        LaunchTask::Ptr launch = LaunchTask::makeForInstance(m_instance.get());
        m_instance->setLaunchTask(launch);
        LogPage page(m_instance.get());
        launch->onLogLine(QStringLiteral("Loading /home/alice/.minecraft/mods/x.jar"));

        page.findChild<QPushButton *>(QStringLiteral("btnCopy"))->click();

        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(!copied.contains(QStringLiteral("alice")));
        QVERIFY(copied.contains(QStringLiteral("/home/********/")));
        QVERIFY(copied.contains(QStringLiteral("Clipboard copy at: ")));
        // The copied text ends with a line feed, so text pasted after it starts on a line of its
        // own.
        QVERIFY(copied.endsWith(QLatin1Char('\n')));
    }

    void declinedUploadIsRecorded()
    {
        LaunchTask::Ptr launch = LaunchTask::makeForInstance(m_instance.get());
        m_instance->setLaunchTask(launch);
        LogPage page(m_instance.get());
        // The click on btnPaste does not return until the question is answered, so the answer has
        // to come from a timer that fires in the box's own event loop. It repeats because the box
        // may not be up at the first tick.
        QTimer decline;
        connect(&decline, &QTimer::timeout, this, [] {
            // activeModalWidget is null while no box is open; the cast passes null on and the tick
            // does nothing.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->button(QMessageBox::No)->click();
        });
        decline.start(5);

        page.findChild<QPushButton *>(QStringLiteral("btnPaste"))->click();

        const QString log = launch->ensureLogModel()->plainTextDump();
        QVERIFY(log.contains(QStringLiteral("Log upload triggered at: ")));
        // The refusal must be the last line, so nothing else may be logged after it.
        QVERIFY(log.endsWith(QStringLiteral("Log upload canceled\n")));
    }

    void withoutLaunchButtonsChangeNothing()
    {
        LogPage page(m_instance.get());
        // The clipboard belongs to the whole application; the marker shows that Copy without a
        // launch leaves it alone rather than writing empty text.
        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
        for (const char *name : {"btnCopy", "btnClear", "btnBottom"})
            page.findChild<QPushButton *>(QString::fromLatin1(name))->click();
        checkBox(page, "colorCheckbox")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
        QVERIFY(page.findChild<LogView *>(QStringLiteral("text"))->toPlainText().isEmpty());
    }

    void clearEmptiesTheLog()
    {
        LaunchTask::Ptr launch = LaunchTask::makeForInstance(m_instance.get());
        m_instance->setLaunchTask(launch);
        LogPage page(m_instance.get());
        // The line arrives after the page is built, so both the model and the view have to be
        // emptied by the button.
        launch->onLogLine(QStringLiteral("old line"));
        page.findChild<QPushButton *>(QStringLiteral("btnClear"))->click();
        QCOMPARE(launch->ensureLogModel()->rowCount(), 0);
        QVERIFY(page.findChild<LogView *>(QStringLiteral("text"))->toPlainText().isEmpty());
    }

    void destroyedLaunchIsDropped()
    {
        LogPage page(m_instance.get());
        LaunchTask::Ptr launch = LaunchTask::makeForInstance(m_instance.get());
        m_instance->setLaunchTask(launch);
        launch->onLogLine(QStringLiteral("kept"));
        // Both the instance and the local pointer hold the launch; each has to let go before it
        // can be destroyed.
        m_instance->setLaunchTask({});
        launch.reset();
        // Objects handed to deleteLater are deleted only when such events are delivered. No event
        // loop runs here, so they are sent by hand, for all receivers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(page.findChild<LogView *>(QStringLiteral("text"))->toPlainText().isEmpty());
        // Nothing is compared here: the click passes if the page no longer reaches for the
        // destroyed launch.
        page.findChild<QPushButton *>(QStringLiteral("btnCopy"))->click();
    }

    void proxyColoursLinesByLevel()
    {
        LevelledLines lines({QStringLiteral("fatal"), QStringLiteral("info")});
        LogFormatProxyModel proxy;
        // Attached before the source model is set, so the tester also watches the proxy while its
        // rows change.
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSourceModel(&lines);
        proxy.setFont(QFont(QStringLiteral("Monospace"), 13));
        ThemeLogColors colors;
        colors.background.insert(MessageLevel::Fatal, Qt::black);
        colors.foreground.insert(MessageLevel::Fatal, Qt::white);
        colors.foreground.insert(MessageLevel::Info, QColor()); // invalid: the view's own
        // The lambda holds its own copy of the colours, so the source does not depend on the local
        // variable.
        LogFormatProxyModel::setColorSource([colors] { return colors; });

        QCOMPARE(proxy.index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::black));
        QCOMPARE(proxy.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
        // Info has an invalid foreground and no background entry at all; both must give an empty
        // value, which leaves the view its own colours.
        QVERIFY(!proxy.index(1, 0).data(Qt::ForegroundRole).isValid());
        QVERIFY(!proxy.index(1, 0).data(Qt::BackgroundRole).isValid());
        // The font applies to every line whatever its level, and the text passes through
        // unchanged.
        QCOMPARE(proxy.index(1, 0).data(Qt::FontRole).value<QFont>().pointSize(), 13);
        QCOMPARE(proxy.index(1, 0).data().toString(), QStringLiteral("info"));
    }

    void consoleFontSizeFallsBackTo11()
    {
        m_fixture->global().registerSettingKey(QStringLiteral("ConsoleFont"), QStringLiteral("Monospace"));
        // The text is no number, so the size cannot be read from it and 11 has to be used.
        m_fixture->global().registerSettingKey(QStringLiteral("ConsoleFontSize"), QStringLiteral("big"));
        // Set before the page is built, because the proxy's font is checked without any further
        // step.
        m_fixture->services().settings = &m_fixture->global();
        LogPage page(m_instance.get());
        const auto *proxy = page.findChild<LogFormatProxyModel *>();
        QVERIFY(proxy);
        QCOMPARE(proxy->font().pointSize(), 11);
    }

private:
    // Declared before the instance, so that it also outlives the instance when members are
    // destroyed in reverse order.
    std::unique_ptr<InstanceFixture> m_fixture;
    std::unique_ptr<LogPageLaunchingInstance> m_instance;
};

QTEST_MAIN(LogPageTest)
#include "LogPageTest.moc"
