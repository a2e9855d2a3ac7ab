#include "tests/road/RoadDriver.h"

#include "tests/road/RoadServices.h"

#include "minecraft/launch/steps/checks/PrintServers.h"
#include "ui/widgets/ActionButton.h"
#include "ui/widgets/projects/ProjectItemDelegate.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

namespace {

// Long enough for a launch on a loaded machine, short enough that a stuck road ends well
// inside the test's own time.
constexpr int roadStepTimeoutMs = 25000;
constexpr int roadTickMs = 20;
// Longer than a search field waits for the typing to stop plus a loopback reply.
constexpr int roadQuietMs = 900;

QString roadPlainText(QString text)
{
    // "&Launch" is shown as "Launch".
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

// What a widget's text needs and the room it has, both in the widget's own measure.
struct RoadFit {
    QString text;
    QSize needed;
    QSize room;
};

RoadFit roadFit(QWidget *widget)
{
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        // A push button's size hint also holds the style's smallest width, which a button
        // showing one glyph rightly ignores: its text and icon must fit inside its frame.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        if (button->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        if (button->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        QSize needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        if (!button->icon().isNull())
            needed = QSize(needed.width() + button->iconSize().width() + 4,
                           std::max(needed.height(), button->iconSize().height()));
        return {roadPlainText(button->text()), needed, contents.size()};
    }
    if (auto *button = qobject_cast<QToolButton *>(widget)) {
        // A button showing only its icon keeps its text for the tool tip.
        if (button->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return {};
        return {roadPlainText(button->text()), button->sizeHint(), button->size()};
    }
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return {roadPlainText(button->text()), button->sizeHint(), button->size()};
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        // A wrapping label needs the height its lines take at the width it has.
        if (label->wordWrap())
            return {label->text(), QSize(0, label->heightForWidth(label->width())), label->size()};
        return {label->text(), label->minimumSizeHint(), label->size()};
    }
    return {};
}

// The row showing the text: by its display text in any column (a table's first may show only a
// check box), or in the platform lists, whose rows a delegate draws, by the title it draws.
QModelIndex roadRowShowing(const QAbstractItemModel *model, const QString &text)
{
    for (const int role : {int(Qt::DisplayRole), int(ProjectItemDelegate::TitleRole)}) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndexList found =
                model->match(model->index(0, column), role, text, 1, Qt::MatchExactly | Qt::MatchRecursive);
            if (!found.isEmpty())
                return found.first();
        }
    }
    return {};
}

// Where a user clicks the widget: its middle, but on the mark and text of a radio button or a
// check box, which take clicks there alone however wide the layout makes them.
QPoint roadClickPoint(QWidget *widget)
{
    const auto *button = qobject_cast<QAbstractButton *>(widget);
    const bool radio = qobject_cast<QRadioButton *>(widget) != nullptr;
    if (!button || (!radio && !qobject_cast<QCheckBox *>(widget)))
        return widget->rect().center();
    QStyleOptionButton option;
    option.initFrom(widget);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    return widget->style()
        ->subElementRect(radio ? QStyle::SE_RadioButtonClickRect : QStyle::SE_CheckBoxClickRect, &option, widget)
        .center();
}

void roadStart()
{
    // The program also makes a short-lived QCoreApplication to read its command line; only the
    // widget application's event loop runs this.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            RoadDriver::startFromEnvironment();
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(roadStart)

RoadDriver::RoadDriver(const QString &scriptPath, const QString &reportPath, const QString &shotsPath,
                       QObject *parent)
    : QObject(parent), m_report(reportPath), m_shots(shotsPath)
{
    m_report.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text | QIODevice::Unbuffered);
    // Several scripts, separated by ":", run one after the other: a road's parts can be run
    // alone or together.
    for (const QString &path : scriptPath.split(QLatin1Char(':'))) {
        QFile script(path);
        if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) {
            fail(QStringLiteral("cannot read the script %1: %2").arg(path, script.errorString()));
            return;
        }
        for (const QString &line : QString::fromUtf8(script.readAll()).split(QLatin1Char('\n'))) {
            const QString step = line.trimmed();
            if (!step.isEmpty() && !step.startsWith(QLatin1Char('#')))
                m_steps << step;
        }
    }
    m_deadline.setRemainingTime(roadStepTimeoutMs);
    connect(&m_timer, &QTimer::timeout, this, &RoadDriver::tick);
    m_timer.start(roadTickMs);
}

void RoadDriver::startFromEnvironment()
{
    const QString script = qEnvironmentVariable("VELTRANE_ROAD_SCRIPT");
    if (script.isEmpty())
        return;
    // The road runs on the machine alone: the launch's look-up of the service hosts is answered
    // here, with no addresses, instead of by outside name servers.
    PrintServers::setDefaultLookup([](const QString &host, QObject *context,
                                      std::function<void(const QHostInfo &)> done) {
        QHostInfo info;
        info.setHostName(host);
        QMetaObject::invokeMethod(context, [done = std::move(done), info] { done(info); }, Qt::QueuedConnection);
    });
    RoadServices::installFromEnvironment();
    new RoadDriver(script, qEnvironmentVariable("VELTRANE_ROAD_REPORT"), qEnvironmentVariable("VELTRANE_ROAD_SHOTS"),
                   QCoreApplication::instance());
}

void RoadDriver::tick()
{
    if (m_finished)
        return;
    if (m_steps.isEmpty()) {
        fail(QStringLiteral("the script has no steps"));
        return;
    }
    const QString step = m_steps.at(m_next);
    const QString command = step.section(QLatin1Char(' '), 0, 0);
    // A step that takes a name alone reads the rest of its line as the name: a button is then
    // told by a text of several words ("click =Review and confirm").
    static const QStringList nameOnly{QStringLiteral("wait"), QStringLiteral("gone"), QStringLiteral("disabled"),
                                      QStringLiteral("click")};
    const bool wholeName = nameOnly.contains(command);
    const QString name = step.section(QLatin1Char(' '), 1, wholeName ? -1 : 1);
    const QString argument = wholeName ? QString() : step.section(QLatin1Char(' '), 2);
    const bool done = runStep(command, name, argument);
    if (!m_failure.isEmpty())
        return;
    if (done) {
        ++m_next;
        report(QStringLiteral("ok ") + step);
        m_deadline.setRemainingTime(roadStepTimeoutMs);
        // Said at once: the last step may well end the program.
        if (m_next >= m_steps.size()) {
            m_finished = true;
            m_timer.stop();
            report(QStringLiteral("done"));
        }
        return;
    }
    if (m_deadline.hasExpired())
        fail(QStringLiteral("timed out; the text there: ") + textFor(name).left(2000));
}

bool RoadDriver::runStep(const QString &command, const QString &name, const QString &argument)
{
    if (command == QLatin1String("wait"))
        return findWidget(name) != nullptr;
    if (command == QLatin1String("gone"))
        return findWidget(name) == nullptr;
    if (command == QLatin1String("disabled")) {
        const QWidget *widget = findWidget(name);
        return widget && !widget->isEnabled();
    }
    if (command == QLatin1String("text"))
        return textFor(name).contains(argument);
    if (command == QLatin1String("loses"))
        return !textFor(name).contains(argument);
    if (command == QLatin1String("lacks")) {
        if (textFor(name).contains(argument))
            fail(QStringLiteral("the text is there"));
        return true;
    }
    if (command == QLatin1String("rows")) {
        const auto *view = qobject_cast<QAbstractItemView *>(findWidget(name));
        return view && view->model() && view->model()->rowCount() == argument.toInt();
    }
    if (command == QLatin1String("painted")) {
        QWidget *widget = findWidget(name);
        return widget && painted(widget);
    }
    if (command == QLatin1String("colours"))
        return coloured(name, argument);
    if (command == QLatin1String("click"))
        return click(name);
    if (command == QLatin1String("choose"))
        return choose(name, argument);
    if (command == QLatin1String("type")) {
        // A text field, or a number field (a port, say), which takes typed digits the same way.
        QWidget *field = findWidget(name);
        if ((!qobject_cast<QLineEdit *>(field) && !qobject_cast<QAbstractSpinBox *>(field)) || !field->isEnabled())
            return false;
        later(field, [argument](QWidget *target) {
            target->setFocus();
            if (auto *box = qobject_cast<QAbstractSpinBox *>(target))
                box->selectAll();
            else
                static_cast<QLineEdit *>(target)->selectAll();
            QTest::keyClick(target, Qt::Key_Delete);
            QTest::keyClicks(target, argument);
        });
        return true;
    }
    if (command == QLatin1String("mark"))
        return true;
    if (command == QLatin1String("pick"))
        return pick(name, argument);
    if (command == QLatin1String("open"))
        return pick(name, argument, true);
    if (command == QLatin1String("select"))
        return select(name, argument);
    if (command == QLatin1String("scroll"))
        return scrollTo(name, argument);
    if (command == QLatin1String("settle"))
        return settled(name);
    if (command == QLatin1String("fits"))
        return fits(name);
    if (command == QLatin1String("onscreen"))
        return onScreen(name);
    if (command == QLatin1String("shot"))
        return shoot(name, argument);
    if (command == QLatin1String("close")) {
        QWidget *widget = findWidget(name);
        if (!widget)
            return false;
        later(widget->window(), [](QWidget *window) { window->close(); });
        return true;
    }
    if (bool done = false; runSettingsStep(command, name, argument, done))
        return done;
    fail(QStringLiteral("unknown step"));
    return false;
}

void RoadDriver::later(QWidget *widget, const std::function<void(QWidget *)> &action)
{
    QTimer::singleShot(0, this, [target = QPointer<QWidget>(widget), action] {
        if (target)
            action(target);
    });
}

void RoadDriver::report(const QString &line)
{
    if (m_report.isOpen())
        m_report.write(line.toUtf8() + '\n');
    qInfo().noquote() << "road:" << line;
}

void RoadDriver::fail(const QString &why)
{
    m_failure = why;
    m_finished = true;
    m_timer.stop();
    const QString step = m_next < m_steps.size() ? m_steps.at(m_next) : QString();
    QStringList windows;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            windows << window->objectName() + QStringLiteral(" \"") + window->windowTitle() + QLatin1Char('"');
    report(QStringLiteral("FAIL %1: %2 (windows: %3)").arg(step, why, windows.join(QStringLiteral(", "))));
    // Every event loop ends, a modal dialog's too. A step may fail before the program's main
    // loop has started, which would then run as if nothing had been said: it is told again
    // once it runs.
    QCoreApplication::exit(97);
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(97); });
}

QList<QWidget *> RoadDriver::visibleWidgets() const
{
    QList<QWidget *> widgets;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        widgets << window;
        for (QWidget *child : window->findChildren<QWidget *>())
            if (child->isVisible())
                widgets << child;
    }
    return widgets;
}

QWidget *RoadDriver::findWidget(const QString &name) const
{
    // "name=Text" tells apart widgets sharing a name by what they show.
    const QString objectName = name.section(QLatin1Char('='), 0, 0);
    const QString shown = name.section(QLatin1Char('='), 1);
    // While a dialog is modal the user can reach only its widgets: they come first, so its "OK"
    // is meant rather than that of a notice left open behind it.
    QList<QWidget *> widgets = visibleWidgets();
    if (const QWidget *modal = QApplication::activeModalWidget())
        std::stable_partition(widgets.begin(), widgets.end(),
                              [modal](const QWidget *widget) { return widget->window() == modal; });
    for (QWidget *widget : widgets) {
        if (widget->objectName() != objectName)
            continue;
        if (shown.isEmpty() || textOf(widget) == shown)
            return widget;
    }
    QAction *action = findAction(name);
    if (!action)
        return nullptr;
    for (QObject *object : action->associatedObjects()) {
        auto *widget = qobject_cast<QWidget *>(object);
        if (widget && widget->isVisible() && !qobject_cast<QMenu *>(widget))
            return widget;
    }
    // A list page's bar shows its actions on buttons of its own, which the action does not know.
    for (QWidget *widget : widgets) {
        const auto *button = qobject_cast<const ActionButton *>(widget);
        if (button && button->action() == action)
            return widget;
    }
    return nullptr;
}

QAction *RoadDriver::findAction(const QString &name) const
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *action = window->findChild<QAction *>(name))
            return action;
    return nullptr;
}

QStringList RoadDriver::modelTexts(const QAbstractItemView *view)
{
    QStringList texts;
    const QAbstractItemModel *model = view->model();
    if (!model)
        return texts;
    // Every column: a table shows more than its rows' names (a server's players, a mod's version).
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        for (int column = 0; column < model->columnCount(); ++column)
            texts << model->index(row, column).data().toString();
        texts << index.data(ProjectItemDelegate::TitleRole).toString();
        for (int child = 0; child < model->rowCount(index); ++child)
            texts << model->index(child, 0, index).data().toString();
    }
    return texts;
}

QString RoadDriver::textOf(const QWidget *widget)
{
    QStringList parts;
    if (widget->isWindow())
        parts << widget->windowTitle();
    if (const auto *box = qobject_cast<const QMessageBox *>(widget))
        parts << box->text() << box->informativeText();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        parts << label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        parts << roadPlainText(button->text());
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        parts << edit->text();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(widget))
        parts << text->toPlainText();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        parts << text->toPlainText();
    if (const auto *view = qobject_cast<const QAbstractItemView *>(widget))
        parts << modelTexts(view);
    return parts.join(QLatin1Char('\n'));
}

QString RoadDriver::textFor(const QString &name) const
{
    if (name != QLatin1String("*")) {
        const QWidget *widget = findWidget(name);
        return widget ? textOf(widget) : QString();
    }
    QStringList texts;
    for (const QWidget *widget : visibleWidgets())
        texts << textOf(widget);
    texts.removeAll(QString());
    return texts.join(QLatin1Char('\n'));
}

bool RoadDriver::click(const QString &name)
{
    QWidget *widget = findWidget(name);
    if (!widget) {
        // An action shown by no visible widget is reached through its menu; a user does the
        // same through the menu bar. A hidden one is out of the user's reach.
        QAction *action = findAction(name);
        if (!action || !action->isEnabled() || !action->isVisible())
            return false;
        QTimer::singleShot(0, action, &QAction::trigger);
        return true;
    }
    if (!widget->isEnabled())
        return false;
    later(widget, [](QWidget *target) { QTest::mouseClick(target, Qt::LeftButton, {}, roadClickPoint(target)); });
    return true;
}

bool RoadDriver::choose(const QString &name, const QString &entry)
{
    QWidget *widget = findWidget(name);
    QMenu *menu = nullptr;
    if (auto *button = qobject_cast<QToolButton *>(widget))
        menu = button->menu();
    else if (auto *button = qobject_cast<QPushButton *>(widget))
        menu = button->menu();
    if (!menu || !widget->isEnabled())
        return false;
    // The menu may be filled as it is about to show.
    emit menu->aboutToShow();
    for (QAction *action : menu->actions()) {
        if (roadPlainText(action->text()) == entry && action->isEnabled()) {
            QTimer::singleShot(0, action, &QAction::trigger);
            return true;
        }
    }
    return false;
}

bool RoadDriver::pick(const QString &name, const QString &text, bool twice)
{
    return pickIn([&name](const QAbstractItemView *view) { return view->objectName() == name; }, text, twice);
}

bool RoadDriver::pickIn(const std::function<bool(const QAbstractItemView *)> &accepts, const QString &text,
                        bool twice)
{
    // Pages may hold several lists of one name (a dialog's version lists, say): the one showing
    // the row is meant.
    QAbstractItemView *view = nullptr;
    QModelIndexList found;
    for (QWidget *widget : visibleWidgets()) {
        auto *candidate = qobject_cast<QAbstractItemView *>(widget);
        if (!candidate || !candidate->model() || !accepts(candidate))
            continue;
        const QModelIndex row = roadRowShowing(candidate->model(), text);
        if (row.isValid()) {
            found = {row};
            view = candidate;
            break;
        }
    }
    if (!view)
        return false;
    const QRect rect = view->visualRect(found.first());
    if (!rect.isValid())
        return false;
    later(view->viewport(), [point = rect.center(), twice](QWidget *viewport) {
        // A real double click arrives as press, release, double click, release.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
        if (twice) {
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
        }
    });
    return true;
}

bool RoadDriver::select(const QString &name, const QString &text)
{
    auto *box = qobject_cast<QComboBox *>(findWidget(name));
    if (!box || !box->isEnabled())
        return false;
    const int wanted = box->findText(text);
    if (wanted < 0)
        return false;
    // Arrow keys, as a user steps through a closed list: each step is a choice the box reports.
    later(box, [wanted](QWidget *target) {
        auto *combo = static_cast<QComboBox *>(target);
        combo->setFocus();
        const int steps = wanted - combo->currentIndex();
        for (int step = 0; step < std::abs(steps); ++step)
            QTest::keyClick(combo, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    });
    return true;
}

bool RoadDriver::settled(const QString &name)
{
    const auto *view = qobject_cast<QAbstractItemView *>(findWidget(name));
    QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model || model->rowCount() == 0)
        return false;
    if (m_watchedModel != model) {
        // Watched from now on: any later change starts the quiet time again.
        m_watchedModel = model;
        m_lastChange.start();
        const auto changed = [this, model] {
            if (m_watchedModel == model)
                m_lastChange.start();
        };
        connect(model, &QAbstractItemModel::modelReset, this, changed);
        connect(model, &QAbstractItemModel::layoutChanged, this, changed);
        connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        return false;
    }
    return m_lastChange.hasExpired(roadQuietMs);
}

bool RoadDriver::scrollTo(const QString &name, const QString &text)
{
    for (QWidget *widget : visibleWidgets()) {
        auto *view = qobject_cast<QAbstractItemView *>(widget);
        if (!view || view->objectName() != name || !view->model())
            continue;
        const QModelIndex found = roadRowShowing(view->model(), text);
        if (!found.isValid())
            continue;
        later(view, [index = QPersistentModelIndex(found)](QWidget *target) {
            if (index.isValid())
                static_cast<QAbstractItemView *>(target)->scrollTo(index);
        });
        return true;
    }
    return false;
}

bool RoadDriver::coloured(const QString &name, const QString &argument)
{
    const auto *edit = qobject_cast<QPlainTextEdit *>(findWidget(name));
    if (!edit)
        return false;
    QSet<QRgb> colours;
    const QStringList parts = argument.split(QLatin1Char('|'));
    for (const QString &part : parts) {
        const QString words = part.trimmed();
        QTextBlock block = edit->document()->firstBlock();
        while (block.isValid() && !block.text().contains(words))
            block = block.next();
        if (!block.isValid())
            return false;
        const QTextBlock::iterator fragment = block.begin();
        const QTextCharFormat format = fragment.atEnd() ? block.charFormat() : fragment.fragment().charFormat();
        colours.insert(format.foreground().color().rgba());
    }
    if (colours.size() != parts.size())
        fail(QStringLiteral("%1 colours for %2 kinds of line").arg(colours.size()).arg(parts.size()));
    return true;
}

bool RoadDriver::fits(const QString &name)
{
    QWidget *widget = findWidget(name);
    if (!widget)
        return false;
    QStringList cut;
    for (QWidget *child : widget->window()->findChildren<QWidget *>()) {
        if (!child->isVisible())
            continue;
        // A tool bar too short for its buttons moves the last ones into its extension menu.
        if (const auto *bar = qobject_cast<QToolBar *>(child)) {
            const auto *more = bar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"));
            if (more && more->isVisible())
                cut << QStringLiteral("QToolBar %1 hides buttons in its extension menu").arg(bar->objectName());
            continue;
        }
        const RoadFit fit = roadFit(child);
        if (fit.text.trimmed().isEmpty() || !fit.needed.isValid())
            continue;
        // A page that narrows with the window but not below its content clips it at the side.
        const QRegion shown = child->visibleRegion();
        if (!shown.isEmpty() && shown.boundingRect().width() < child->width())
            cut << QStringLiteral("%1 %2 \"%3\" shows %4 of its %5 pixels' width")
                       .arg(QString::fromLatin1(child->metaObject()->className()), child->objectName(), fit.text)
                       .arg(shown.boundingRect().width())
                       .arg(child->width());
        else if (fit.room.width() < fit.needed.width() || fit.room.height() < fit.needed.height())
            cut << QStringLiteral("%1 %2 \"%3\" %4x%5 < %6x%7")
                       .arg(QString::fromLatin1(child->metaObject()->className()), child->objectName(), fit.text)
                       .arg(fit.room.width())
                       .arg(fit.room.height())
                       .arg(fit.needed.width())
                       .arg(fit.needed.height());
    }
    if (!cut.isEmpty())
        fail(QStringLiteral("text cut off: ") + cut.join(QStringLiteral("; ")));
    return true;
}

bool RoadDriver::onScreen(const QString &name)
{
    QWidget *widget = findWidget(name);
    if (!widget)
        return false;
    const QScreen *screen = widget->screen();
    if (!screen) {
        fail(QStringLiteral("the widget is on no screen"));
        return true;
    }
    const QRect available = screen->availableGeometry();
    const QRect placed(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    const QSize least = widget->window()->minimumSize();
    if (!available.contains(placed))
        fail(QStringLiteral("%1,%2 %3x%4 reaches past the screen's %5x%6")
                 .arg(placed.x())
                 .arg(placed.y())
                 .arg(placed.width())
                 .arg(placed.height())
                 .arg(available.width())
                 .arg(available.height()));
    else if (least.width() > available.width() || least.height() > available.height())
        fail(QStringLiteral("its window needs at least %1x%2 on a screen of %3x%4")
                 .arg(least.width())
                 .arg(least.height())
                 .arg(available.width())
                 .arg(available.height()));
    return true;
}

bool RoadDriver::shoot(const QString &name, const QString &file)
{
    QWidget *widget = findWidget(name);
    if (!widget)
        return false;
    const QString path = QDir(m_shots).filePath(file + QStringLiteral(".png"));
    if (!QDir().mkpath(m_shots) || !widget->window()->grab().save(path))
        fail(QStringLiteral("cannot save %1").arg(path));
    return true;
}

bool RoadDriver::painted(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    const QRect middle(image.width() / 3, image.height() / 3, image.width() / 3, image.height() / 3);
    if (middle.isEmpty())
        return false;
    const QRgb first = image.pixel(middle.topLeft());
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// The settings pages.

bool RoadDriver::runSettingsStep(const QString &command, const QString &name, const QString &argument, bool &done)
{
    if (command == QLatin1String("page")) {
        done = choosePage(name);
        return true;
    }
    if (command == QLatin1String("tab")) {
        done = chooseTab(name, argument);
        return true;
    }
    if (command == QLatin1String("typeenv")) {
        if (!qEnvironmentVariableIsSet(qPrintable(argument))) {
            fail(QStringLiteral("the environment has no %1").arg(argument));
            return true;
        }
        done = runStep(QStringLiteral("type"), name, qEnvironmentVariable(qPrintable(argument)));
        return true;
    }
    return false;
}

bool RoadDriver::choosePage(const QString &text)
{
    return pickIn([](const QAbstractItemView *view) { return view->inherits("PageView"); }, text);
}

bool RoadDriver::chooseTab(const QString &name, const QString &text)
{
    auto *tabs = qobject_cast<QTabWidget *>(findWidget(name));
    if (!tabs)
        return false;
    QTabBar *bar = tabs->tabBar();
    for (int index = 0; index < bar->count(); ++index) {
        if (roadPlainText(bar->tabText(index)) != text || !bar->isTabEnabled(index))
            continue;
        later(bar, [point = bar->tabRect(index).center()](QWidget *target) {
            QTest::mouseClick(target, Qt::LeftButton, {}, point);
        });
        return true;
    }
    return false;
}
