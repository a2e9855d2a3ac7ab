#pragma once

#include "tests/road/RoadActions.h"
#include "tests/road/RoadDrawnChecks.h"

#include "core/Expected.h"

#include <QAbstractItemModel>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

// Steers the running program the way a user does, for the road test. Linked only into the
// test-only build of the program, and active only when VELTRANE_ROAD_SCRIPT names a step script
// (or several, separated by ":", run one after the other).
//
// One step a line; "#" starts a comment; "${NAME}" stands for that environment variable's value. A name is a widget's object name (an action's name
// clicks the tool button showing it), "name=Text" the one of several so named that shows Text,
// "*" any visible widget; the steps taking only a name (wait, gone, disabled, click) read the
// rest of the line as the name, so "=Text" may hold spaces. Steps that look wait for what they
// look for until the step's time runs out:
//   wait <name>                 a visible widget of that name
//   gone <name>                 no visible widget of that name
//   disabled <name>             a visible widget of that name that cannot be used
//   text <name> <words>         the widget's text holds the words
//   lacks <name> <words>        the widget's text does not hold the words (checked at once)
//   loses <name> <words>        the widget's text no longer holds the words
//   rows <view> <count>         the view's model has that many rows
//   painted <name>              the middle of the widget shows more than one colour
//   colours <name> <a> | <b>..  the log lines holding each part are shown in different colours
//   click <name>                a left click in the middle of the widget (of a radio button or
//                               check box, on its mark and text)
//   choose <button> <entry>     the entry of the button's menu, by its text without "&"
//   type <name> <text>          the field's text (a line or number field, usable) replaced by typing
//   pick <view> <text>          a click on the row showing that text, in a view so named
//   open <view> <text>          a double click on that row
//   scroll <view> <text>        the view scrolled until the row showing that text is in sight
//   settle <view>               the view shows rows and its model has not changed for a while
//                               (a search typed into a field answered, no other on its way)
//   select <box> <text>         the combo box's entry showing the text, chosen with the arrow keys
//   jump <box> <text>           the same, picked in the box's open list: one choice, however far
//   fits <name>                 no button or label in the widget's window is smaller than its text
//                               asks, and no tool bar there is too short for its buttons
//   onscreen <name>             the widget lies within its screen, and its window's smallest size
//                               fits the screen
//   reachable <name>            the widget's window lies within its screen, and so do its buttons
//                               (but for those in a view that scrolls)
//   columns <name>              no column of a list in the widget's window narrower than its title
//   legible <name>              every text of the widget's window stands out from what it is
//                               drawn on, as the screen shows it (waited for: a window repaints
//                               a moment after a change of theme)
//   shot <name> <file>          the widget's window as the screen shows it, saved as <file>.png
//                               in VELTRANE_ROAD_SHOTS
//   close <name>                the widget's window closed
//   mark <word>                 only reported, for the test to act on (make a file, say)
// Each step is reported to VELTRANE_ROAD_REPORT as "ok <step>"; the first that fails as
// "FAIL <step>: <why>", after which the program is asked to quit. "done" ends a passed script.
// The driver reads the steps, paces and reports them and answers those that wait on what widgets
// show; RoadWidgets finds what a step names, RoadActions acts on it and RoadDrawnChecks looks at
// what is drawn.
class RoadDriver : public QObject {
    Q_OBJECT

public:
    RoadDriver(const QString &scriptPath, const QString &reportPath, const QString &shotsPath, QObject *parent);

    // Starts the driver the environment asks for, once the event loop runs.
    static void startFromEnvironment();

private:
    // Tries the current step; a step that is not there yet is tried on the next tick.
    void tick();
    // True when the step is done; false while it waits; a failure is set in m_failure.
    bool runStep(const QString &command, const QString &name, const QString &argument);
    // The same for a step of the drawn checks, which say why what is drawn is wrong.
    bool checked(const Expected<bool> &result);
    void report(const QString &line);
    void fail(const QString &why);

    bool settled(const QString &name);

    // Steps of the settings pages, answered here when the command is one of them:
    //   page <text>                 the page of that name in a page list
    //   tab <name> <text>           the tab showing the text in the tab widget so named
    //   typeenv <name> <variable>   as type, with the value of that environment variable
    bool runSettingsStep(const QString &command, const QString &name, const QString &argument, bool &done);

    QStringList m_steps;
    int m_next = 0;
    QDeadlineTimer m_deadline;
    QTimer m_timer;
    QFile m_report;
    QString m_failure;
    // Why what is drawn is still wrong, for a step that waits for it to come right.
    QString m_stillWrong;
    RoadActions m_actions;
    RoadDrawnChecks m_checks;
    QPointer<QAbstractItemModel> m_watchedModel;
    QElapsedTimer m_lastChange;
    bool m_finished = false;
};
