/*
 * Exercises the launcher's main shell as a user or its owner would: setters feed it state, clicks
 * go to child widgets found by object name and text, and the requests it emits are recorded by
 * ShellSignals. The shell asks for work through signals and changes pages itself, so many tests
 * check both the signals and the current page. Embedded pages come from a fake provider whose
 * journal shows when they are applied and closed. The module switches persist through QSettings,
 * which init points at a fresh directory before each test. Later tests put the shell on screen at
 * set sizes to check that texts and controls fit.
 */
#include "ui/shell/VeltraneShellWidget.h"

#include "tests/common/ToolTipText.h"
#include "ui/pages/PageContainer.h"
#include "tests/ui/pages/FakePage.h"
#include "ui/shell/VeltraneFadeCover.h"
#include "ui/shell/VeltraneToggle.h"
#include "ui/themes/VeltraneTheme.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>
#include <memory>

namespace {

// Records every signal of the shell, so a test sees what else was emitted besides the one wanted.
class ShellSignals {
public:
    // Walks the meta object instead of a fixed list, so a newly declared signal is recorded
    // without a change here. Spies see only what is emitted after this point, so tests create the
    // recorder once their setup is done, unless the setup itself is what must stay silent.
    explicit ShellSignals(VeltraneShellWidget *shell)
    {
        const QMetaObject *meta = shell->metaObject();
        // Starting at methodOffset leaves out what QWidget and QObject declare, such as destroyed,
        // so only the shell's own signals count. Signals that share a name share one map entry:
        // emplace keeps the first.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                m_spies.emplace(QString::fromLatin1(method.name()), std::make_unique<QSignalSpy>(shell, method));
        }
    }

    // Lists a name once per emission, so a request sent twice shows up twice. The order is the
    // map's alphabetical one, not the order in which the signals were sent, and expected lists
    // have to be written that way.
    QStringList emitted() const
    {
        QStringList names;
        for (const auto &[name, spy] : m_spies) {
            for (qsizetype i = 0; i < spy->size(); ++i)
                names << name;
        }
        return names;
    }
    // Expects the name of a signal that the shell declares; at() throws for any other instead of
    // adding an empty entry.
    QSignalSpy &spy(const QString &name) { return *m_spies.at(name); }
    int signalCount() const { return int(m_spies.size()); }

private:
    std::map<QString, std::unique_ptr<QSignalSpy>> m_spies;
};

// Many buttons share an object name because the style sheet addresses them by it, so the text is
// needed to pick one. The match is exact, including the double spaces and arrows in some labels,
// and no match gives null.
QPushButton *buttonOf(const QWidget &shell, const QString &objectName, const QString &text)
{
    for (QPushButton *button : shell.findChildren<QPushButton *>(objectName)) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Looks only at square buttons that own a menu, which passes over the settings one. The action can
// then be triggered without opening the menu, which would need a shown window.
QAction *moreMenuAction(const QWidget &shell, const QString &text)
{
    for (QPushButton *button : shell.findChildren<QPushButton *>(QStringLiteral("veltraneSquareButton"))) {
        if (!button->menu())
            continue;
        for (QAction *action : button->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

QLabel *labelWithText(const QWidget &shell, const QString &text)
{
    for (QLabel *label : shell.findChildren<QLabel *>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

QPushButton *playButton(const QWidget &shell)
{
    return shell.findChild<QPushButton *>(QStringLiteral("veltranePlayButton"));
}

QPushButton *settingsSquare(const QWidget &shell)
{
    return buttonOf(shell, QStringLiteral("veltraneSquareButton"), QString());
}

QPushButton *moreSquare(const QWidget &shell)
{
    return buttonOf(shell, QStringLiteral("veltraneSquareButton"), QStringLiteral("\u2022\u2022\u2022"));
}

// Looks through the whole shell, so a checked navigation button is reported wherever it sits.
// Sorting keeps the result independent of the order in which the buttons were created.
QStringList checkedNavButtons(const QWidget &shell)
{
    QStringList checked;
    for (QPushButton *button : shell.findChildren<QPushButton *>(QStringLiteral("veltraneNavButton"))) {
        if (button->isChecked())
            checked << button->text();
    }
    checked.sort();
    return checked;
}

// The fade covers lying over the widget; a cover that is done deletes itself.
QList<VeltraneFadeCover *> covers(const QWidget *widget)
{
    // Only direct children count, so a cover over a widget nested deeper, such as a module toggle
    // on the page, is not mistaken for one over the page itself.
    return widget->findChildren<VeltraneFadeCover *>(QString(), Qt::FindDirectChildrenOnly);
}

void flushDeletes()
{
    // Objects handed to deleteLater normally wait until control returns to the event loop, which
    // does not happen inside a test function, and processEvents leaves them alone too. Naming the
    // event type delivers the deletions now, so a QPointer can be checked on the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Counts how often the Play button is polished, which is how the theme's running rule is picked up.
class PolishCounter : public QProxyStyle {
public:
    using QProxyStyle::polish;
    // Overriding one polish would hide the overloads for palettes and applications, hence the
    // using line above it. The call still goes on to the base class, so the button looks as it
    // would without the counter.
    void polish(QWidget *widget) override
    {
        if (widget->objectName() == QLatin1String("veltranePlayButton"))
            ++polished;
        QProxyStyle::polish(widget);
    }
    int polished = 0;
};

} // namespace

// Each test makes its own shell, so the only thing shared between them is the settings location
// and the application itself. Where a shell is never shown, its widgets are still built and can be
// clicked, but they have no final layout, which is why tests about sizes and positions show it
// first.
class VeltraneShellWidgetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_userConfig;

    // Opens the same per-user INI store the shell uses for its switches, at the path that init
    // set. QSettings cannot be copied; returning one works because the object is built directly in
    // the caller's place, so it must be returned as a temporary and not through a named variable.
    static QSettings moduleStore()
    {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Veltrane"),
                         QStringLiteral("VeltraneClient"));
    }

private slots:
    void init()
    {
        // The module switches share a per-user store; each test gets an empty one of its own.
        m_userConfig = std::make_unique<QTemporaryDir>();
        QVERIFY2(m_userConfig->isValid(), qPrintable(m_userConfig->errorString()));
        // The path applies only to QSettings objects created afterwards, so it has to be set
        // before a test builds its shell. Qt Test calls init before every data row as well, and
        // replacing m_userConfig removes the directory of the row before.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_userConfig->path());
    }

    // The hero's painted sky is dark under every theme; a bright palette must not make its
    // texts dark on it.
    void heroTextsStayLightUnderABrightPalette()
    {
        // The palette belongs to the application and not to the shell, so the old one is kept to
        // be put back for the tests that follow.
        const QPalette before = qApp->palette();
        QPalette bright = before;
        bright.setColor(QPalette::WindowText, QColor(17, 17, 17));
        bright.setColor(QPalette::Window, Qt::white);
        qApp->setPalette(bright);
        VeltraneShellWidget shell;
        for (const char *name : {"veltraneHeroTagline", "veltraneHeroClock", "veltraneHeroDate"}) {
            auto *label = shell.findChild<QLabel *>(QLatin1String(name));
            QVERIFY2(label, name);
            // The shell is never shown, so the label's style has not been applied yet; without
            // this the palette would be read before the style sheet had its say. The bright
            // palette's own text colour has a lightness of 17, far below the 200 asked for.
            label->ensurePolished();
            QVERIFY2(label->palette().color(QPalette::WindowText).lightness() > 200, name);
        }
        qApp->setPalette(before);
    }

    // Counts distinct names of signals declared by the shell itself. A signal that is added or
    // removed changes the number, which is a prompt to look at the table of controls below as
    // well.
    void declaresTheRequests()
    {
        VeltraneShellWidget shell;
        QCOMPARE(ShellSignals(&shell).signalCount(), 21);
    }

    void controlsEmitTheirRequest_data()
    {
        QTest::addColumn<QString>("objectName"); // "menu": an entry of the more menu
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("emitted");
        QTest::addColumn<int>("page"); // after the click; the test starts on the Logs page
        // Starting from Logs separates a control that navigates from one that only asks: after a
        // mere request the page is still Logs. "nav logs" is the one navigation row where the page
        // cannot show a difference.
        const int logs = VeltraneShellWidget::Logs;
        const QString nav = QStringLiteral("veltraneNavButton");
        QTest::newRow("nav home") << nav << "Home" << QStringList{} << int(VeltraneShellWidget::Home);
        // The sidebar's Play does two things: it goes to Home and asks for a launch. The big Play
        // button further down only asks and leaves the page as it is.
        QTest::newRow("nav play") << nav << "Play" << QStringList{"playRequested"} << int(VeltraneShellWidget::Home);
        QTest::newRow("nav instances") << nav << "Instances" << QStringList{} << int(VeltraneShellWidget::Instances);
        QTest::newRow("nav modules") << nav << "Modules" << QStringList{} << int(VeltraneShellWidget::Modules);
        QTest::newRow("nav mods only asks") << nav << "Mods" << QStringList{"openModsRequested"} << logs;
        QTest::newRow("nav resource packs") << nav << "Resource Packs" << QStringList{"openResourcePacksRequested"}
                                            << logs;
        QTest::newRow("nav servers") << nav << "Servers" << QStringList{"openServersRequested"} << logs;
        QTest::newRow("nav profiles") << nav << "Profiles" << QStringList{"openProfilesRequested"} << logs;
        QTest::newRow("nav settings") << nav << "Settings" << QStringList{"openSettingsPageRequested"} << logs;
        QTest::newRow("nav logs") << nav << "Logs" << QStringList{} << logs;
        QTest::newRow("play") << "veltranePlayButton" << "\u25b6   Play" << QStringList{"playRequested"} << logs;
        QTest::newRow("settings square") << "veltraneSquareButton" << "" << QStringList{"editInstanceRequested"}
                                         << logs;
        QTest::newRow("menu manage") << "menu" << "Manage Instance" << QStringList{"editInstanceRequested"} << logs;
        QTest::newRow("menu mods") << "menu" << "Mods" << QStringList{"openModsRequested"} << logs;
        QTest::newRow("menu resource packs") << "menu" << "Resource Packs" << QStringList{"openResourcePacksRequested"}
                                             << logs;
        QTest::newRow("menu servers") << "menu" << "Servers" << QStringList{"openServersRequested"} << logs;
        QTest::newRow("menu folder") << "menu" << "Open Instance Folder" << QStringList{"openInstanceFolderRequested"}
                                     << logs;
        QTest::newRow("menu repair") << "menu" << "Repair Veltrane Client" << QStringList{"refreshClientRequested"}
                                     << logs;
        QTest::newRow("view all") << "veltraneTextButton" << "View All  \u2192" << QStringList{}
                                  << int(VeltraneShellWidget::Instances);
        QTest::newRow("manage modules") << "veltraneTextButton" << "Manage  \u2192" << QStringList{}
                                        << int(VeltraneShellWidget::Modules);
        QTest::newRow("system settings") << "veltraneTextButton" << "Settings" << QStringList{"settingsRequested"}
                                         << logs;
        QTest::newRow("new instance") << "veltraneAccentButton" << "+  New Instance"
                                      << QStringList{"addInstanceRequested"} << logs;
        QTest::newRow("logs refresh") << "veltraneSecondaryButton" << "Refresh" << QStringList{"refreshLogsRequested"}
                                      << logs;
        QTest::newRow("game console") << "veltraneAccentButton" << "Game Console"
                                      << QStringList{"openGameConsoleRequested"} << logs;
        QTest::newRow("launcher log") << "veltraneSecondaryButton" << "Launcher Log"
                                      << QStringList{"launcherLogsRequested"} << logs;
        QTest::newRow("check client") << "veltraneAccentButton" << "Check / Repair Client"
                                      << QStringList{"refreshClientRequested"} << logs;
        QTest::newRow("repair client") << "veltraneAccentButton" << "Repair Veltrane Client"
                                       << QStringList{"refreshClientRequested"} << logs;
        QTest::newRow("open mods") << "veltraneSecondaryButton" << "Open Mods" << QStringList{"openModsRequested"}
                                   << logs;
        QTest::newRow("open folder") << "veltraneSecondaryButton" << "Open Instance Folder"
                                     << QStringList{"openInstanceFolderRequested"} << logs;
    }

    void controlsEmitTheirRequest()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, text);
        QFETCH(QStringList, emitted);
        QFETCH(int, page);
        VeltraneShellWidget shell;
        // An instance has to be selected, because without one the settings and more buttons are
        // disabled and a click on them would do nothing.
        shell.setSelectedInstance(QStringLiteral("Survival"), {}, {}, {}, true, false);
        shell.setPage(VeltraneShellWidget::Logs);
        // Created after setPage, so that only what the click causes is recorded.
        ShellSignals recorded(&shell);
        if (objectName == QLatin1String("menu")) {
            QAction *action = moreMenuAction(shell, text);
            QVERIFY(action);
            action->trigger();
        } else {
            QPushButton *button = buttonOf(shell, objectName, text);
            QVERIFY(button);
            button->click();
        }
        // The whole list is compared, so a control that emits its request twice, or some other
        // request along with it, fails here even though the wanted signal was sent.
        QCOMPARE(recorded.emitted(), emitted);
        QCOMPARE(shell.currentPage(), page);
    }

    void setPageShowsAndChecks_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("stackIndex"); // Home, Modules, Instances, embedded, Logs
        QTest::addColumn<QStringList>("checked"); // the test starts on Mods
        QTest::newRow("home") << 0 << 0 << QStringList{"Home"};
        QTest::newRow("modules") << 1 << 1 << QStringList{"Modules"};
        QTest::newRow("instances") << 2 << 2 << QStringList{"Instances"};
        QTest::newRow("mods") << 3 << 3 << QStringList{"Mods"};
        // Pages without a sidebar button light none of the sidebar's.
        QTest::newRow("resource packs") << 4 << 3 << QStringList{"Resource Packs"};
        QTest::newRow("servers") << 5 << 3 << QStringList{"Servers"};
        QTest::newRow("profiles") << 6 << 3 << QStringList{"Profiles"};
        QTest::newRow("settings") << 7 << 3 << QStringList{"Settings"};
        QTest::newRow("logs") << 8 << 4 << QStringList{};
        // The settings of one instance light the Instances button, because the page is reached
        // from there, although its content sits in the embedded body.
        QTest::newRow("instance settings") << 9 << 3 << QStringList{"Instances"};
        // A number outside the known pages is ignored, so everything stays as the Mods page left
        // it: index 3 with "Mods" checked.
        QTest::newRow("past the end") << 10 << 3 << QStringList{"Mods"};
        QTest::newRow("negative") << -1 << 3 << QStringList{"Mods"};
    }

    void setPageShowsAndChecks()
    {
        QFETCH(int, page);
        QFETCH(int, stackIndex);
        QFETCH(QStringList, checked);
        VeltraneShellWidget shell;
        auto *stack = shell.findChild<QStackedWidget *>(QStringLiteral("veltranePages"));
        QVERIFY(stack);
        QCOMPARE(stack->currentIndex(), 0);
        QCOMPARE(checkedNavButtons(shell), QStringList{"Home"});
        shell.setPage(VeltraneShellWidget::Mods);
        // Going through Mods first gives every row a state other than the initial one. Without it,
        // the home row would pass even if setPage did nothing.
        shell.setPage(page);
        QCOMPARE(stack->currentIndex(), stackIndex);
        QCOMPARE(checkedNavButtons(shell), checked);
        QCOMPARE(shell.isLogsPage(), page == VeltraneShellWidget::Logs);
    }

    void pageChangeFadesTheNewPageOnce()
    {
        VeltraneShellWidget shell;
        auto *stack = shell.findChild<QStackedWidget *>(QStringLiteral("veltranePages"));
        shell.setPage(VeltraneShellWidget::Modules);
        QWidget *modules = stack->currentWidget();
        QCOMPARE(covers(modules).size(), 1);
        // The fade is a cover laid on top and not a graphics effect on the page, so the page
        // itself is painted normally throughout.
        QVERIFY(!modules->graphicsEffect());
        QTRY_VERIFY(covers(modules).isEmpty());
        // Choosing the page that is already shown must not start another fade, or clicking the
        // current button again would make the page flash.
        shell.setPage(VeltraneShellWidget::Modules);
        QVERIFY(covers(modules).isEmpty());
    }

    // While a page fades in, what the screen shows under its scroll views is the new page
    // (or its backdrop), never the page that was there before, at any scale.
    void fadeNeverShowsTheOldPage()
    {
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::black);
        palette.setColor(QPalette::Base, Qt::black);
        window.setPalette(palette);
        auto *layout = new QVBoxLayout(&window);
        auto *shell = new VeltraneShellWidget(&window);
        layout->addWidget(shell);
        // Every page but the Home page's red: what is red on screen mid-fade is old pixels.
        auto *stack = shell->findChild<QStackedWidget *>(QStringLiteral("veltranePages"));
        stack->widget(0)->setStyleSheet(QStringLiteral("background: #ff0000;"));
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Home needs time to be painted in its red and to finish its own entrance. If it had never
        // reached the screen, there would be no old pixels for the check to find.
        QTest::qWait(900);
        shell->setPage(VeltraneShellWidget::Logs);
        const auto *log = shell->findChild<QPlainTextEdit *>();
        QVERIFY(log);
        // Long enough for the new page to be painted, yet still within the fade; grabbing after
        // its end would prove nothing about what shows in between.
        QTest::qWait(60);
        // Reads the real screen. QWidget::grab would render the widgets afresh and so could not
        // show pixels left over from the previous page.
        const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
        // The grabbed image is in device pixels and the widget's geometry in logical ones: at a
        // ratio of 1.5, a log view starting at x = 200 is sampled from pixel 300 on.
        const QRect area(log->mapTo(&window, QPoint(0, 0)) * screen.devicePixelRatio(),
                         log->size() * screen.devicePixelRatio());
        int red = 0;
        for (int y = area.top(); y <= area.bottom(); y += 4) {
            for (int x = area.left(); x <= area.right(); x += 4) {
                const QColor pixel = screen.pixelColor(x, y);
                // Adds 1 for a pixel whose red exceeds both other channels by more than 40: (255,
                // 0, 0) counts, a grey of (60, 60, 60) does not. A step of 4 in both directions
                // looks at one pixel in sixteen.
                red += pixel.red() > pixel.green() + 40 && pixel.red() > pixel.blue() + 40;
            }
        }
        QCOMPARE(red, 0);
    }

    void indicatorFollowsSidebarPagesOnly()
    {
        VeltraneShellWidget shell;
        shell.resize(1300, 860);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        auto *indicator = shell.findChild<QFrame *>(QStringLiteral("veltraneNavIndicator"));
        QPushButton *instances = buttonOf(shell, QStringLiteral("veltraneNavButton"), QStringLiteral("Instances"));
        QVERIFY(indicator && instances);
        // Centres a mark 28 high on the button: a button at y = 100 that is 44 high gives 100 +
        // (44 - 28) / 2 = 108. Both positions are relative to the parent, so the comparison counts
        // on button and indicator having the same one.
        const QPoint atInstances(6, instances->y() + (instances->height() - 28) / 2);
        shell.setPage(VeltraneShellWidget::Instances);
        // The indicator slides to its new place, so its position is waited for instead of compared
        // at once.
        QTRY_COMPARE(indicator->pos(), atInstances);
        // Beside no button where the page has none in the sidebar.
        for (int page : {int(VeltraneShellWidget::Servers), int(VeltraneShellWidget::Profiles),
                         int(VeltraneShellWidget::Logs), 12}) {
            // 12 is no page and is ignored, so the indicator must stay hidden as Logs left it. A
            // bad number must not bring it back.
            shell.setPage(page);
            QCoreApplication::processEvents();
            QVERIFY2(!indicator->isVisible(), qPrintable(QString::number(page)));
        }
        QPushButton *settings = buttonOf(shell, QStringLiteral("veltraneNavButton"), QStringLiteral("Settings"));
        shell.setPage(VeltraneShellWidget::Settings);
        QTRY_COMPARE(indicator->pos(), QPoint(6, settings->y() + (settings->height() - 28) / 2));
        QVERIFY(indicator->isVisible());
        shell.setPage(VeltraneShellWidget::InstanceSettings);
        // This page lights the Instances button, and the indicator follows the lit button rather
        // than the page number.
        QTRY_COMPARE(indicator->pos(), atInstances);
    }

    void playStates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("canLaunch");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("playEnabled");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clickEmits");
        // With no name there is no instance at all, and Play stays enabled although canLaunch is
        // false, because pressing it then leads to creating one. The same canLaunch with a name,
        // two rows down, disables it.
        QTest::newRow("nothing selected: Play creates") << "" << false << false << true << "\u25b6   Play"
                                                        << "playRequested";
        QTest::newRow("ready") << "Survival" << true << false << true << "\u25b6   Play" << "playRequested";
        QTest::newRow("cannot launch") << "Survival" << false << false << false << "\u25b6   Play" << "";
        // While the game runs the button turns into Stop. It has to stay enabled even though
        // canLaunch is false, or a running game could not be stopped from here.
        QTest::newRow("running") << "Survival" << false << true << true << "\u25a0   Stop" << "stopRequested";
    }

    void playStates()
    {
        QFETCH(QString, name);
        QFETCH(bool, canLaunch);
        QFETCH(bool, running);
        QFETCH(bool, playEnabled);
        QFETCH(QString, text);
        QFETCH(QString, clickEmits);
        VeltraneShellWidget shell;
        shell.setSelectedInstance(name, QStringLiteral("1.21.1"), {}, {}, canLaunch, running);
        QPushButton *play = playButton(shell);
        QCOMPARE(play->isEnabled(), playEnabled);
        QCOMPARE(play->text(), text);
        // The style sheet can select on this dynamic property, so it has to follow the state as
        // well as the text does.
        QCOMPARE(play->property("running").toBool(), running);
        QCOMPARE(settingsSquare(shell)->isEnabled(), !name.isEmpty());
        QCOMPARE(moreSquare(shell)->isEnabled(), !name.isEmpty());
        QCOMPARE(labelWithText(shell, name.isEmpty() ? QStringLiteral("No profile selected") : name) != nullptr, true);

        ShellSignals recorded(&shell);
        // Sent as a mouse event, which a disabled button swallows. The "cannot launch" row
        // therefore expects no signal at all.
        QTest::mouseClick(play, Qt::LeftButton);
        QCOMPARE(recorded.emitted(), clickEmits.isEmpty() ? QStringList{} : QStringList{clickEmits});
        if (!playEnabled) {
            // Not busy any more: Play is offered again.
            shell.setBusy(false);
            QVERIFY(play->isEnabled());
        }
    }

    void runningChangeRepolishesOnce()
    {
        VeltraneShellWidget shell;
        QPushButton *play = playButton(shell);
        PolishCounter style;
        play->setStyle(&style);
        // Setting a style can itself polish the button, so counting starts only after that.
        style.polished = 0;
        shell.setSelectedInstance(QStringLiteral("Survival"), {}, {}, {}, true, true);
        QCOMPARE(style.polished, 1);
        shell.setSelectedInstance(QStringLiteral("Survival"), {}, {}, {}, true, true);
        // The same state again must not polish the button a second time. Style rules that depend
        // on a property are looked up again only on a repolish, so it is needed when the running
        // state changes and wasted work otherwise.
        QCOMPARE(style.polished, 1);
        shell.setSelectedInstance(QStringLiteral("Survival"), {}, {}, {}, true, false);
        QCOMPARE(style.polished, 2);
        // setStyle does not take ownership, and the style, declared after the shell, is destroyed
        // before it. Without this line the button would be left pointing at a dead style while the
        // shell is taken down.
        play->setStyle(nullptr);
    }

    void selectorDetail_data()
    {
        QTest::addColumn<QString>("loader");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("shown");
        // The bullet with its two spaces on either side appears only when both parts are there.
        // With one part missing the other stands alone, and with both missing a hint takes their
        // place.
        QTest::newRow("both") << "0.16.9" << "Stable channel" << "Fabric Loader 0.16.9  \u2022  Stable channel";
        QTest::newRow("detail only") << "" << "Stable channel" << "Stable channel";
        QTest::newRow("loader only") << "0.16.9" << "" << "Fabric Loader 0.16.9";
        QTest::newRow("neither") << "" << "" << "Select or create a Veltrane profile";
        QTest::newRow("markup stays text") << "" << "<b>x</b>" << "<b>x</b>";
    }

    void selectorDetail()
    {
        QFETCH(QString, loader);
        QFETCH(QString, detail);
        QFETCH(QString, shown);
        VeltraneShellWidget shell;
        shell.setSelectedInstance(QStringLiteral("Survival"), QStringLiteral("1.21.1"), loader, detail, true, false);
        QLabel *label = labelWithText(shell, shown);
        QVERIFY(label);
        // text() returns the source whether or not it is drawn as markup, so finding the label is
        // not enough. Only PlainText guarantees that "<b>x</b>" is shown letter by letter; the
        // default format would guess and draw a bold x.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void busyStates_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("settingsEnabled");
        QTest::addColumn<bool>("textShown");
        QTest::newRow("busy") << "Survival" << true << "Preparing Veltrane Client\u2026" << false << true;
        QTest::newRow("busy without text") << "Survival" << true << "" << false << true;
        // The text outlives the busy state: a failure message stays visible while the controls are
        // already usable again. The label is hidden only when the shell is idle and the text is
        // empty.
        QTest::newRow("done, error kept") << "Survival" << false << "Download failed" << true << true;
        QTest::newRow("idle") << "Survival" << false << "" << true << false;
        // Being idle is not enough for the settings button; it needs a selected instance too.
        // Play, in contrast, is enabled here, as it can create one.
        QTest::newRow("idle, nothing selected") << "" << false << "" << false << false;
    }

    void busyStates()
    {
        QFETCH(QString, selected);
        QFETCH(bool, busy);
        QFETCH(QString, text);
        QFETCH(bool, settingsEnabled);
        QFETCH(bool, textShown);
        VeltraneShellWidget shell;
        shell.setSelectedInstance(selected, {}, {}, {}, true, false);
        shell.setBusy(busy, text);
        QCOMPARE(playButton(shell)->isEnabled(), !busy);
        QCOMPARE(shell.profileCombo->isEnabled(), !busy);
        QCOMPARE(shell.channelCombo->isEnabled(), !busy);
        QCOMPARE(settingsSquare(shell)->isEnabled(), settingsEnabled);
        auto *label = shell.findChild<QLabel *>(QStringLiteral("veltraneBusyText"));
        // Answers whether the label would be visible in a shown shell, so the test can do without
        // a window.
        QCOMPARE(label->isVisibleTo(&shell), textShown);
        QCOMPARE(shell.busyText(), text);
    }

    void accountButton_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withAvatar");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("no account") << "" << false << "Add account  \u25be" << "Add Microsoft Account";
        QTest::newRow("account") << "Steve" << true << "Steve  \u25be" << "Switch Minecraft account (current: Steve)";
    }

    void accountButton()
    {
        QFETCH(QString, name);
        QFETCH(bool, withAvatar);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        VeltraneShellWidget shell;
        QPixmap avatar;
        if (withAvatar) {
            avatar = QPixmap(8, 8);
            avatar.fill(Qt::green);
        }
        shell.setAccount(name, avatar);
        QCOMPARE(shell.accountButton->text(), text);
        QCOMPARE(shell.accountButton->toolTip(), toolTip);
        // One pixel from the middle shows that the icon really is the given avatar and not some
        // default picture. The avatar is filled with one colour, so scaling cannot change the
        // result.
        if (withAvatar)
            QCOMPARE(shell.accountButton->icon().pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::green));
    }

    void selectorsFillWithoutEmitting_data()
    {
        QTest::addColumn<QString>("currentVersion");
        QTest::addColumn<QString>("currentChannel");
        QTest::addColumn<QString>("shownVersion");
        QTest::addColumn<QString>("shownChannel");
        QTest::newRow("both found") << "1.20.4" << "beta" << "1.20.4" << "beta";
        QTest::newRow("unknown version keeps the first") << "1.8.9" << "beta" << "1.21.1" << "beta";
        // The stored value is "beta" and the lookup minds the case, so "Beta" finds nothing and
        // the first entry stays selected. It is only the label that is written with a capital.
        QTest::newRow("case differs") << "1.21.1" << "Beta" << "1.21.1" << "stable";
    }

    void selectorsFillWithoutEmitting()
    {
        QFETCH(QString, currentVersion);
        QFETCH(QString, currentChannel);
        QFETCH(QString, shownVersion);
        QFETCH(QString, shownChannel);
        VeltraneShellWidget shell;
        // Created before the selectors are filled, because that step is itself under test: filling
        // a combo box changes its current index, which must not be taken for a choice of the user.
        ShellSignals recorded(&shell);
        shell.setSelectors({QStringLiteral("1.21.1"), QStringLiteral("1.20.4")},
                           {{QStringLiteral("stable"), QStringLiteral("Stable")},
                            {QStringLiteral("beta"), QStringLiteral("Beta")}},
                           currentVersion, currentChannel);
        QCOMPARE(recorded.emitted(), QStringList{});
        // The request carries the value kept under UserRole and not the visible text: the entry
        // "Fabric 1.21.1" stands for "1.21.1".
        QCOMPARE(shell.profileCombo->currentData(Qt::UserRole).toString(), shownVersion);
        QCOMPARE(shell.profileCombo->currentText(), "Fabric " + shownVersion);
        QCOMPARE(shell.channelCombo->currentData(Qt::UserRole).toString(), shownChannel);

        // The user's choice is a request; a cleared selector is none.
        shell.profileCombo->setCurrentIndex(1 - shell.profileCombo->currentIndex());
        shell.channelCombo->setCurrentIndex(1 - shell.channelCombo->currentIndex());
        // Clearing moves the current index to -1, which the combo box reports as a change like any
        // other. The shell has to leave it out, or it would ask for an empty version.
        shell.profileCombo->clear();
        QCOMPARE(recorded.emitted(), (QStringList{"minecraftVersionChanged", "veltraneChannelChanged"}));
        QVERIFY(recorded.spy("minecraftVersionChanged").first().first().toString() != shownVersion);
        QVERIFY(recorded.spy("veltraneChannelChanged").first().first().toString() != shownChannel);
    }

    void recentRows()
    {
        VeltraneShellWidget shell;
        ShellSignals recorded(&shell);
        const QString emptyText = QStringLiteral("No instances yet. Create your first Veltrane profile to get started.");
        // A QPointer turns null when its object is deleted, so the test can tell a label that was
        // removed from one that is merely hidden.
        QPointer<QLabel> firstEmpty = labelWithText(shell, emptyText);
        QVERIFY(firstEmpty);

        QPixmap icon(16, 16);
        icon.fill(Qt::red);
        QList<RecentInstanceEntry> entries{
            {QStringLiteral("survival"), QStringLiteral("Survival"), QStringLiteral("1.21.1 Fabric"),
             QStringLiteral("Today"), icon},
            {QStringLiteral("hostile"), QStringLiteral("<img src=x>Hostile"), QStringLiteral("<b>bold</b>"),
             QStringLiteral("Never"), QPixmap()},
        };
        shell.setRecentInstances(entries);
        // The replaced label is deleted later and not on the spot, so the deletion is run by hand
        // before the check.
        flushDeletes();
        QVERIFY(!firstEmpty);
        const QList<QFrame *> rows = shell.findChildren<QFrame *>(QStringLiteral("veltraneRecentRow"));
        QCOMPARE(rows.size(), 2);
        for (const QString &outside : {QStringLiteral("<img src=x>Hostile"), QStringLiteral("<b>bold</b>")}) {
            QLabel *label = labelWithText(shell, outside);
            QVERIFY2(label, qPrintable(outside));
            // Names and versions of instances come from outside the launcher, so their labels must
            // not interpret markup: the image tag has to appear as text.
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        QPushButton *hostilePlay = nullptr;
        for (QPushButton *play : shell.findChildren<QPushButton *>(QStringLiteral("veltraneRecentPlay"))) {
            // Tool tips have no text format to set, unlike labels, so the test goes by the text
            // the user would read. The next check makes sure that no image is in it.
            if (ToolTipText::shown(play->toolTip()) == QLatin1String("Play <img src=x>Hostile"))
                hostilePlay = play;
        }
        QVERIFY(hostilePlay);
        QVERIFY(!ToolTipText::hasImage(hostilePlay->toolTip()));
        hostilePlay->click();
        QCOMPARE(recorded.emitted(), QStringList{"recentInstancePlayRequested"});
        // The request names the instance by its id, "hostile", and not by its title, which need
        // not be unique.
        QCOMPARE(recorded.spy("recentInstancePlayRequested").first().first().toString(), QStringLiteral("hostile"));

        // The same entries, even with another icon, rebuild nothing.
        QPointer<QFrame> kept = rows.first();
        entries.first().icon = QPixmap();
        // The list is compared before rows are rebuilt, and the icon takes no part in that
        // comparison. A rebuild would replace the row, which the QPointer would show.
        shell.setRecentInstances(entries);
        flushDeletes();
        QVERIFY(kept);

        // Emptying the list removes the rows and brings the hint back. It is a new label, since
        // the first one was deleted above.
        shell.setRecentInstances({});
        flushDeletes();
        QVERIFY(!kept);
        QVERIFY(shell.findChildren<QFrame *>(QStringLiteral("veltraneRecentRow")).isEmpty());
        QVERIFY(labelWithText(shell, emptyText));
    }

    void logViewFollowsTheEndOnly_data()
    {
        QTest::addColumn<int>("stepsUp");
        QTest::addColumn<bool>("follows");
        QTest::newRow("at the end") << 0 << true;
        // Being a few lines short of the end still counts as reading the end, so a slight nudge of
        // the wheel does not stop the view from following. Thirty lines up does.
        QTest::newRow("four up") << 4 << true;
        QTest::newRow("scrolled up") << 30 << false;
    }

    void logViewFollowsTheEndOnly()
    {
        QFETCH(int, stepsUp);
        QFETCH(bool, follows);
        VeltraneShellWidget shell;
        shell.resize(1300, 860);
        shell.setPage(VeltraneShellWidget::Logs);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        auto *view = shell.findChild<QPlainTextEdit *>(QStringLiteral("veltraneLogView"));
        const auto lines = [](int count) {
            QStringList text;
            for (int i = 0; i < count; ++i)
                text << QStringLiteral("[Render thread/INFO]: line %1").arg(i);
            return text.join('\n');
        };
        shell.setLogText(lines(200));
        QScrollBar *bar = view->verticalScrollBar();
        // The range is known only after layout. It has to exceed 40 so that the position 30 steps
        // up is a real one and not cut off at the top. A plain text edit scrolls in lines, so 200
        // lines give a maximum somewhat below 200.
        QTRY_VERIFY(bar->maximum() > 40);
        bar->setValue(bar->maximum() - stepsUp);
        const int before = bar->value();
        shell.setLogText(lines(400));
        // With the first 200 lines the maximum stays below 200, so passing that value proves that
        // the longer text is in place before the position is judged.
        QTRY_VERIFY(bar->maximum() > 200);
        // A reader at the end is taken along to the new end. One who scrolled up stays on the same
        // line, although setting the text anew would by itself send the view back to the top.
        QCOMPARE(bar->value(), follows ? bar->maximum() : before);
    }

    void moduleTogglesStartFromTheStore_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QList<bool>>("checked"); // FPS Boost, Fullbright, Keystrokes, Discord RPC
        // Without stored values FPS Boost and Discord RPC start on and the other two off. In the
        // next row the two stored keys reverse their switches, while Fullbright and Discord RPC
        // keep these defaults.
        QTest::newRow("empty store") << QVariantMap{} << QList<bool>{true, false, false, true};
        QTest::newRow("stored") << QVariantMap{{"modules/optimizers", false}, {"modules/keystrokes", true}}
                                << QList<bool>{false, false, true, true};
    }

    void moduleTogglesStartFromTheStore()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QList<bool>, checked);
        {
            // The inner block ends this object's life, which writes the values out before the
            // shell is built and reads them.
            QSettings store = moduleStore();
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                store.setValue(it.key(), it.value());
        }
        VeltraneShellWidget shell;
        const QList<VeltraneToggle *> toggles = shell.findChildren<VeltraneToggle *>(QStringLiteral("veltraneModuleToggle"));
        QCOMPARE(toggles.size(), 4);
        QList<bool> shown;
        for (VeltraneToggle *toggle : toggles)
            shown << toggle->isChecked();
        // The order in which the toggles are found has to be that of the column's comment, so
        // moving a module on the page means changing the expected lists too.
        QCOMPARE(shown, checked);
        // Building the shell only reads. If it saved the defaults it shows, an empty store would
        // come out with keys the user never set, and a later change of a default would no longer
        // reach that user.
        QCOMPARE(moduleStore().allKeys().size(), stored.size());
    }

    void moduleToggleClickStoresAndReports()
    {
        VeltraneShellWidget shell;
        VeltraneToggle *fullbright = nullptr;
        VeltraneToggle *keystrokes = nullptr;
        for (VeltraneToggle *toggle : shell.findChildren<VeltraneToggle *>(QStringLiteral("veltraneModuleToggle"))) {
            if (toggle->property("moduleId") == QLatin1String("fullbright"))
                fullbright = toggle;
            if (toggle->property("moduleId") == QLatin1String("keystrokes"))
                keystrokes = toggle;
        }
        QVERIFY(fullbright && keystrokes);
        ShellSignals recorded(&shell);
        // The shell is not shown, so no layout has given the toggle its size. At 300 x 58 the
        // point (270, 29) lies on the switch itself, close to where the knob comes to rest when it
        // is on.
        fullbright->resize(300, 58);
        QTest::mouseClick(fullbright, Qt::LeftButton, {}, QPoint(270, 29));
        QCOMPARE(moduleStore().value(QStringLiteral("modules/fullbright")), QVariant(true));
        QCOMPARE(recorded.emitted(), QStringList{"modulePreferenceChanged"});
        QCOMPARE(recorded.spy("modulePreferenceChanged").first(), (QVariantList{"fullbright", true}));

        // Showing states from elsewhere stores and reports nothing, but the knob still moves.
        shell.setModuleStates(true, false, true, true);
        QCOMPARE(recorded.emitted(), QStringList{"modulePreferenceChanged"});
        // The store still holds true while the switch now shows off: states that are only
        // displayed do not overwrite what the user chose.
        QCOMPARE(moduleStore().value(QStringLiteral("modules/fullbright")), QVariant(true));
        QVERIFY(!moduleStore().contains(QStringLiteral("modules/keystrokes")));
        QTRY_COMPARE(keystrokes->knobProgress(), 1.0);
        QTRY_COMPARE(fullbright->knobProgress(), 0.0);
    }

    void clientStatus_data()
    {
        QTest::addColumn<QStringList>("given"); // installed, channel, detail; empty: not called
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("before any status")
            << QStringList{} << QStringList{"Not checked", "Stable", "Client files are verified before launch."};
        // Empty texts for the installed version and the channel fall back to the initial ones,
        // whereas an empty detail is taken as it is and clears the line.
        QTest::newRow("empty texts") << QStringList{"", "", ""} << QStringList{"Not checked", "Stable", ""};
        QTest::newRow("installed") << QStringList{"Veltrane 1.4.2", "Beta", "<i>12 files</i>"}
                                   << QStringList{"Veltrane 1.4.2", "Beta", "<i>12 files</i>"};
    }

    void clientStatus()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, shown);
        VeltraneShellWidget shell;
        if (!given.isEmpty())
            shell.setClientStatus(given[0], given[1], given[2]);
        // The installed and channel labels are the two labels of the Modules page drawn 21 px
        // high at the standard screen density.
        QStringList texts;
        for (QLabel *label : shell.findChildren<QLabel *>()) {
            // Converts pixels to points at 96 dots per inch: 21 * 72 / 96 = 15.75. The comparison
            // is a fuzzy one because the font's size is a floating-point number.
            if (qFuzzyCompare(label->font().pointSizeF(), 21 * 0.75))
                texts << label->text();
        }
        QCOMPARE(texts, shown.mid(0, 2));
        // An empty detail is not searched for, since any other label without text would match as
        // well.
        if (!shown[2].isEmpty()) {
            QLabel *detail = labelWithText(shell, shown[2]);
            QVERIFY(detail);
            QCOMPARE(detail->textFormat(), Qt::PlainText);
        }
    }

    void clearEmbeddedPage_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("empty body") << "" << true;
        QTest::newRow("notice") << "notice" << true;
        QTest::newRow("pages applied") << "accepting" << true;
        QTest::newRow("pages refused") << "refusing" << false;
    }

    void clearEmbeddedPage()
    {
        QFETCH(QString, content);
        QFETCH(bool, cleared);
        // The journal outlives the shell: a container still in it closes its page on the way out.
        QStringList journal;
        // The container keeps using the provider, so the provider is declared before the shell and
        // thereby destroyed after the container that the shell owns.
        FakePageProvider provider({QStringLiteral("a"), QStringLiteral("b")}, &journal);
        VeltraneShellWidget shell;
        QPointer<QWidget> widget;
        if (content == QLatin1String("notice")) {
            widget = new QLabel(QStringLiteral("Select an instance"), &shell);
        } else if (!content.isEmpty()) {
            auto *container = new PageContainer(&provider, QStringLiteral("b"));
            // The fake pages can be looked up only once the container has been built from the
            // provider, so the refusal is set after that and before anything tries to apply.
            provider.made[QStringLiteral("a")]->refuses = content == QLatin1String("refusing");
            container->useCompactLayout();
            widget = container;
        }
        if (widget)
            shell.embeddedBodyLayout->addWidget(widget, 1);
        shell.setPage(VeltraneShellWidget::Servers);
        // Leaving the embedded page applies its pages. With a refusing page this step is turned
        // down, and the shell stays on Servers, which is the page expected at the end of that row.
        shell.setPage(VeltraneShellWidget::Home);
        // Drops the entries that opening and leaving the page have just made, so the journal holds
        // only the work of clearEmbeddedPage.
        journal.clear();

        QCOMPARE(shell.clearEmbeddedPage(), cleared);
        flushDeletes();
        if (cleared) {
            QVERIFY(!widget);
            QCOMPARE(shell.embeddedBodyLayout->count(), 0);
            QCOMPARE(shell.currentPage(), int(VeltraneShellWidget::Home));
            // Each page applied once and the shown one closed once, also through the deletion.
            if (content == QLatin1String("accepting"))
                QCOMPARE(journal, QStringList({"apply:a", "apply:b", "close:b"}));
        } else {
            // The refused edits stay, in view, with their page still open.
            QVERIFY(widget);
            // Page a refuses first, so b is not even asked, and nothing is closed or deleted. In
            // the accepting row, both are applied and then b, the page shown, is closed.
            QCOMPARE(journal, QStringList{"apply:a"});
            QCOMPARE(shell.embeddedBodyLayout->count(), 1);
            QCOMPARE(shell.currentPage(), int(VeltraneShellWidget::Servers));
        }
    }

    // Pages cleared from the shown embedded page leave the view at once, before they are deleted:
    // their page list, the page they showed marked, does not stand beside the pages shown next.
    void clearedPagesLeaveTheViewAtOnce()
    {
        QStringList journal;
        FakePageProvider provider({QStringLiteral("a"), QStringLiteral("b")}, &journal);
        VeltraneShellWidget shell;
        QPointer<PageContainer> container = new PageContainer(&provider, QStringLiteral("b"));
        shell.embeddedBodyLayout->addWidget(container, 1);
        shell.setPage(VeltraneShellWidget::Settings);
        shell.resize(1200, 800);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        QVERIFY(container->isVisible());
        QVERIFY(shell.clearEmbeddedPage());
        // The container still exists here and is only out of sight, as its deletion is deferred.
        // The check before flushDeletes matters, because after it a container that had stayed
        // visible until its end would pass too.
        QVERIFY(container);
        QVERIFY(!container->isVisible());
        flushDeletes();
        QVERIFY(!container);
    }

    // The embedded settings have no OK button: leaving them for another page stores their
    // edits, and edits the pages refuse keep the user there.
    void leavingEmbeddedPageApplies_data()
    {
        QTest::addColumn<bool>("refuses");
        QTest::newRow("pages apply") << false;
        QTest::newRow("a page refuses") << true;
    }

    void leavingEmbeddedPageApplies()
    {
        QFETCH(bool, refuses);
        QStringList journal;
        FakePageProvider provider({QStringLiteral("a")}, &journal);
        VeltraneShellWidget shell;
        auto *container = new PageContainer(&provider, QStringLiteral("a"));
        provider.made[QStringLiteral("a")]->refuses = refuses;
        shell.embeddedBodyLayout->addWidget(container, 1);
        shell.setPage(VeltraneShellWidget::Settings);
        // Settings and Profiles both show the embedded body, so this is no departure and must not
        // apply anything yet.
        shell.setPage(VeltraneShellWidget::Profiles);
        // Opening a page is written to the journal as well but is of no interest here; what
        // remains must be empty.
        journal.removeAll(QStringLiteral("open:a"));
        QCOMPARE(journal, QStringList());

        shell.setPage(VeltraneShellWidget::Instances);
        QCOMPARE(journal, QStringList{"apply:a"});
        // The refusal leaves the user on Profiles, the page last chosen, and not on Settings,
        // where the container was first shown.
        QCOMPARE(shell.currentPage(), refuses ? int(VeltraneShellWidget::Profiles) : int(VeltraneShellWidget::Instances));
    }

    // The product's style sheet sets the sidebar's fonts in pixels, and fonts differ from
    // system to system: the sidebar takes the room its brand and buttons need.
    void sidebarTextIsWhole()
    {
        const QString styleSheet = VeltraneTheme().styleSheet();
        // With an empty style sheet the test would measure the default fonts and pass without
        // checking anything about the product's own.
        QVERIFY(!styleSheet.isEmpty());
        VeltraneShellWidget shell;
        shell.setStyleSheet(styleSheet);
        shell.resize(1200, 800);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        auto *sidebar = shell.findChild<QFrame *>(QStringLiteral("veltraneSidebar"));
        QVERIFY(sidebar);
        QStringList cut;
        for (QWidget *widget : sidebar->findChildren<QWidget *>()) {
            const bool hasText = qobject_cast<QLabel *>(widget) || qobject_cast<QPushButton *>(widget);
            // A label or button narrower than its minimum size hint cuts its text. Hidden widgets
            // are passed over, as the layout gives them no proper width.
            if (hasText && widget->isVisible() && widget->width() < widget->minimumSizeHint().width())
                cut << widget->objectName();
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
    }

    // The home page narrows with the window rather than scrolling sideways: the line under the
    // instance choice, which with a big font is wider than its room, goes on below instead of
    // being cut off.
    void selectorDetailIsWholeWhenNarrow()
    {
        VeltraneShellWidget shell;
        shell.setStyleSheet(VeltraneTheme().styleSheet());
        const QString detail = QStringLiteral("Select an instance or press PLAY to create Veltrane Client.");
        shell.setSelectedInstance({}, {}, {}, detail, false, false);
        QLabel *label = labelWithText(shell, detail);
        QVERIFY(label);
        // Doubling the size stands in for a system with a big font, so that at a window width of
        // 1000 the line no longer fits beside its neighbours.
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 2);
        label->setFont(font);
        shell.resize(1000, 800);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        // There are two ways for the text to be whole. A wrapping label needs enough height for
        // the lines its width makes of the text; one that does not wrap needs its full width.
        const bool whole = label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                             : label->width() >= label->minimumSizeHint().width();
        QVERIFY2(whole, qPrintable(QStringLiteral("%1x%2").arg(label->width()).arg(label->height())));
    }

    // A 1366x768 laptop at 150 % leaves about 910x512 logical pixels: every page of the shell
    // fits there (scrolling where it must), so the window holding it can fit the screen too.
    void everyPageFitsASmallScaledScreen_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("home") << int(VeltraneShellWidget::Home);
        QTest::newRow("modules") << int(VeltraneShellWidget::Modules);
        QTest::newRow("instances") << int(VeltraneShellWidget::Instances);
        QTest::newRow("logs") << int(VeltraneShellWidget::Logs);
    }

    void everyPageFitsASmallScaledScreen()
    {
        QFETCH(int, page);
        VeltraneShellWidget shell;
        shell.setStyleSheet(VeltraneTheme().styleSheet());
        shell.setPage(page);
        // Taken before the window is resized, so a page that asks for too much fails with its
        // numbers in the message. The limits of 900 x 500 lie just under the 910 x 512 that the
        // small screen offers.
        const QSize least = shell.minimumSizeHint();
        QVERIFY2(least.width() <= 900 && least.height() <= 500,
                 qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
        shell.resize(900, 500);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        // A window cannot be made smaller than its layout allows; it would come out larger than
        // asked for. An unchanged size shows that the page really accepted it.
        QCOMPARE(shell.size(), QSize(900, 500));
    }

    // Only the page shown sizes the pages' frame: a page wider than the screen, as the Instances
    // page's texts are with a big font, no longer makes the Home page scroll sideways, neither
    // at first nor after the wide page was shown and left.
    void widerHiddenPageLeavesTheShownOneBe()
    {
        VeltraneShellWidget shell;
        shell.setStyleSheet(VeltraneTheme().styleSheet());
        auto *wide = new QWidget;
        wide->setMinimumWidth(2000);
        // Adding it to the layout of a page makes the shell its owner, so it is not deleted here.
        // At 2000 it is wider than the 900 of the window, while its page is still hidden.
        shell.instancesPageLayout->addWidget(wide);
        shell.resize(900, 500);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        auto *frame = shell.findChild<QScrollArea *>(QStringLiteral("veltranePageScroll"));
        QVERIFY(frame);
        // A maximum of 0 means there is nothing to scroll to, which says more than whether the bar
        // happens to be visible.
        const auto sideways = [frame] { return frame->horizontalScrollBar()->maximum(); };
        QTRY_COMPARE(sideways(), 0);
        shell.setPage(VeltraneShellWidget::Instances);
        // Proves that the wide page does make the frame scroll while it is shown; otherwise the
        // zeros before and after would mean nothing.
        QTRY_VERIFY(sideways() > 0);
        shell.setPage(VeltraneShellWidget::Home);
        QTRY_COMPARE(sideways(), 0);
    }

    // The Home page takes the width it is given: on the small scaled screen its cards stack and
    // nothing lies past the right edge to scroll to; on a big screen Play sits beside the selector.
    // Either way Play and its buttons are in sight without scrolling down.
    void homePageReflowsToItsWidth_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("sideBySide");
        // Added to the product's style sheet: the hero's title as a big font draws it.
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("recentName");
        const QSize small(900, 500);
        QTest::newRow("1366x768 at 150 %") << small << false << QString() << QString();
        QTest::newRow("big screen") << QSize(1400, 900) << true << QString() << QString();
        QTest::newRow("big font's hero title")
            << small << false << "#veltraneHeroBrand { font-size: 40pt; }" << QString();
        QTest::newRow("long name of a recent instance")
            << small << false << QString() << "The Road Pack of Many Mods for Long Evenings with Friends";
    }

    void homePageReflowsToItsWidth()
    {
        QFETCH(QSize, size);
        QFETCH(bool, sideBySide);
        QFETCH(QString, sheet);
        QFETCH(QString, recentName);
        VeltraneShellWidget shell;
        // The extra rule comes last, so it wins over a rule of equal weight in the product's own
        // sheet.
        shell.setStyleSheet(VeltraneTheme().styleSheet() + sheet);
        if (!recentName.isEmpty())
            shell.setRecentInstances({{QStringLiteral("long"), recentName, QStringLiteral("Minecraft 1.20.1  •  Fabric"),
                                       QStringLiteral("Never"), QPixmap()}});
        shell.resize(size);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        // Takes the scroll area inside the Home page and not the outer one around all pages. The
        // page constant can serve as a stack index here because both are 0 for Home; for the
        // embedded pages and Logs the two numbers differ.
        auto *scroll = shell.findChild<QStackedWidget *>(QStringLiteral("veltranePages"))
                           ->widget(VeltraneShellWidget::Home)
                           ->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QTRY_VERIFY2(scroll->widget()->width() <= scroll->viewport()->width(),
                     qPrintable(QStringLiteral("the page is %1 wide in %2")
                                    .arg(scroll->widget()->width())
                                    .arg(scroll->viewport()->width())));
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        const QRect viewport = scroll->viewport()->rect();
        for (QWidget *widget : QList<QWidget *>{moreSquare(shell), settingsSquare(shell), playButton(shell),
                                                 shell.findChild<QFrame *>(QStringLiteral("veltraneHeroCard"))}) {
            QVERIFY(widget);
            // QRect::right() is the last column inside, not the one after it: a button at x = 100
            // that is 50 wide ends at 149 and just fits a viewport 150 wide.
            const QRect placed(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
            QVERIFY2(placed.right() <= viewport.right(), qPrintable(widget->objectName()));
        }
        // The hero card is left out of this second round: it may reach below the visible part,
        // whereas the buttons must be usable without scrolling.
        for (QWidget *widget : QList<QWidget *>{moreSquare(shell), settingsSquare(shell), playButton(shell)}) {
            const QRect placed(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
            QVERIFY2(placed.bottom() <= viewport.bottom(),
                     qPrintable(QStringLiteral("%1 reaches %2 below a view of %3")
                                    .arg(widget->objectName())
                                    .arg(placed.bottom())
                                    .arg(viewport.height())));
        }
        auto *selector = shell.findChild<QFrame *>(QStringLiteral("veltraneProfileSelector"));
        // Equal tops mean that Play stands beside the selector; stacked, the two differ in y. Both
        // are mapped to the shell because they need not share a parent.
        QCOMPARE(playButton(shell)->mapTo(&shell, QPoint(0, 0)).y() == selector->mapTo(&shell, QPoint(0, 0)).y(),
                 sideBySide);
    }

    // With a big font the account button grows with its text instead of cutting it off.
    void accountButtonTextIsWhole()
    {
        VeltraneShellWidget shell;
        // Both taller and wider than the button is at the usual size.
        QFont font = shell.accountButton->font();
        // Applied before setAccount and before the shell is shown, so the button has to work out
        // its size from the larger font.
        font.setPointSizeF(font.pointSizeF() * 2.5);
        shell.accountButton->setFont(font);
        shell.setAccount({}, {});
        shell.resize(1200, 800);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        // The size hint is what the button itself asks for with its current font and text, so no
        // pixel number has to be kept up to date here.
        const QSize needed = shell.accountButton->sizeHint();
        const QSize has = shell.accountButton->size();
        QVERIFY2(has.width() >= needed.width() && has.height() >= needed.height(),
                 qPrintable(QStringLiteral("%1x%2 < %3x%4")
                                .arg(has.width())
                                .arg(has.height())
                                .arg(needed.width())
                                .arg(needed.height())));
    }

    void entranceFades()
    {
        VeltraneShellWidget shell;
        // Guarded pointers, because one of these widgets, the hint for an empty list at index 2,
        // is deleted while the test is running.
        QList<QPointer<QWidget>> faded{
            shell.findChild<QFrame *>(QStringLiteral("veltraneHeroCard")),
            shell.findChild<QFrame *>(QStringLiteral("veltraneProfileSelector")),
            labelWithText(shell, QStringLiteral("No instances yet. Create your first Veltrane profile to get started.")),
            shell.findChild<VeltraneToggle *>(QStringLiteral("veltraneModuleToggle")),
            labelWithText(shell, QStringLiteral("RAM and Java limits are controlled by your launcher settings.")),
        };
        for (const QPointer<QWidget> &widget : faded) {
            QVERIFY(widget);
            const QList<VeltraneFadeCover *> cover = covers(widget);
            QCOMPARE(cover.size(), 1);
            // The covers start fully opaque even before the shell is shown, so the content cannot
            // flash up for a moment before it fades in.
            QCOMPARE(cover.first()->coverOpacity(), 1.0);
        }
        // Rows arriving before the empty label's fade: the label goes and its fade with it.
        shell.setRecentInstances({{QStringLiteral("a"), QStringLiteral("A"), {}, {}, {}}});
        flushDeletes();
        QVERIFY(!faded[2]);
        // A widget that is gone counts as finished. The null check has to come first, as covers()
        // would otherwise be called on a null pointer.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(faded.cbegin(), faded.cend(),
                                             [](const QPointer<QWidget> &w) { return !w || covers(w).isEmpty(); }),
                                 5000);
    }
};

// Supplies main with a QApplication, and the include after it brings in the generated code for the
// test class, which is declared in this source file.
QTEST_MAIN(VeltraneShellWidgetTest)
#include "VeltraneShellWidgetTest.moc"
