#include "tests/road/RoadDrawnChecks.h"

#include "tests/common/ImageChecks.h"
#include "tests/road/RoadWidgets.h"
#include "ui/WindowSettings.h"
#include "ui/shell/VeltraneFadeCover.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QRegion>
#include <QScrollArea>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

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
        return {RoadWidgets::plainText(button->text()), needed, contents.size()};
    }
    if (auto *button = qobject_cast<QToolButton *>(widget)) {
        // A button showing only its icon keeps its text for the tool tip.
        if (button->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return {};
        return {RoadWidgets::plainText(button->text()), button->sizeHint(), button->size()};
    }
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        // A button whose text wraps, as a wrapping label, needs the height its lines take at the
        // width it has.
        if (button->hasHeightForWidth())
            return {RoadWidgets::plainText(button->text()),
                    QSize(button->minimumSizeHint().width(), button->heightForWidth(button->width())), button->size()};
        return {RoadWidgets::plainText(button->text()), button->sizeHint(), button->size()};
    }
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        // A wrapping label needs the height its lines take at the width it has.
        if (label->wordWrap())
            return {label->text(), QSize(0, label->heightForWidth(label->width())), label->size()};
        return {label->text(), label->minimumSizeHint(), label->size()};
    }
    return {};
}

// The window as the screen shows it: what a user sees, including parts a repaint has not reached
// (a fresh rendering would hide them). A rendering where the screen cannot be read.
// Where the X server has a window and its screen, in device pixels: what the user sees, after
// Qt turned the window's logical geometry into device pixels.
struct ServerPlace {
    QRect window;
    QRect screen;
    qreal scale = 1;

    // A widget of the window on the server: each edge at the device pixel it is painted up to.
    QRect deviceRect(const QWidget *widget) const
    {
        const QRectF logical(QPointF(widget->mapTo(widget->window(), QPoint(0, 0))), QSizeF(widget->size()));
        const QRectF device(logical.topLeft() * scale, logical.size() * scale);
        return QRect(QPoint(int(std::floor(device.left())), int(std::floor(device.top()))),
                     QPoint(int(std::ceil(device.right())) - 1, int(std::ceil(device.bottom())) - 1))
            .translated(window.topLeft());
    }
    QSize deviceSize(QSize logical) const { return (QSizeF(logical) * scale).toSize(); }
};

QString described(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// The road's X server runs no window manager: the whole root window is the screen's free part,
// and a window's place on the root is where the user sees it.
Expected<ServerPlace> serverPlace(QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window->windowHandle())
        return Unexpected(QStringLiteral("the window is on no X server"));
    xcb_connection_t *connection = x11->connection();
    const auto id = xcb_window_t(window->winId());
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> own(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
    if (!own)
        return Unexpected(QStringLiteral("the X server knows no such window"));
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> root(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, own->root), nullptr), &std::free);
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, own->root, 0, 0),
                                        nullptr),
        &std::free);
    if (!root || !at)
        return Unexpected(QStringLiteral("the X server did not say where the window is"));
    ServerPlace place;
    place.window = QRect(at->dst_x, at->dst_y, own->width, own->height);
    place.screen = QRect(0, 0, root->width, root->height);
    place.scale = window->devicePixelRatioF();
    return place;
}

QImage roadDrawn(QWidget *window)
{
    if (QScreen *screen = window->screen(); screen && window->windowHandle()) {
        const QImage shown = screen->grabWindow(window->winId()).toImage();
        if (!shown.isNull())
            return shown;
    }
    return window->grab().toImage();
}

// The part of a widget its text is drawn in, in the widget's own measure: a check box's or
// radio button's mark and a button's frame are no text and would hide faint words beside them.
QRect roadTextArea(QWidget *widget)
{
    if (auto *box = qobject_cast<QCheckBox *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    }
    if (auto *radio = qobject_cast<QRadioButton *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        return radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    }
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }
    return widget->rect();
}

// The scrolled view a widget lies inside, where scrolling brings it into sight; none when there is
// none. sideways: only one showing its sideways scroll bar.
const QAbstractScrollArea *roadScrolledIn(const QWidget *widget, bool sideways = false)
{
    for (const QWidget *up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(up->parentWidget());
        if (area && area->viewport() == up && (!sideways || area->horizontalScrollBar()->isVisible()))
            return area;
    }
    return nullptr;
}

// A sideways scroll bar brings the rest of a page into sight, yet it is no excuse where the screen
// has room beside the window to show the page whole: opened narrower than its content, a window
// cuts its content off for no reason.
bool roadScrolledForWantOfRoom(const QWidget *widget)
{
    const QAbstractScrollArea *area = roadScrolledIn(widget, true);
    if (!area)
        return false;
    const auto *scroll = qobject_cast<const QScrollArea *>(area);
    const QWidget *content = scroll ? scroll->widget() : nullptr;
    const QWidget *window = widget->window();
    if (!content || !window->screen())
        return true;
    const int wanted = window->frameGeometry().width() + content->minimumSizeHint().width() - area->viewport()->width();
    return wanted > WindowSettings::room(window->screen()).width();
}

} // namespace

RoadDrawnChecks::RoadDrawnChecks(const QString &shotsPath) : m_shots(shotsPath) {}

Expected<bool> RoadDrawnChecks::coloured(QWidget *widget, const QString &parts)
{
    const auto *edit = qobject_cast<QPlainTextEdit *>(widget);
    if (!edit)
        return false;
    QSet<QRgb> colours;
    const QStringList wanted = parts.split(QLatin1Char('|'));
    for (const QString &part : wanted) {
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
    if (colours.size() != wanted.size())
        return Unexpected(QStringLiteral("%1 colours for %2 kinds of line").arg(colours.size()).arg(wanted.size()));
    return true;
}

Expected<bool> RoadDrawnChecks::fits(QWidget *widget)
{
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
        // A page that narrows with the window but not below its content clips it at the side,
        // unless a scroll bar there brings the rest into sight.
        const QRegion shown = child->visibleRegion();
        if (!shown.isEmpty() && shown.boundingRect().width() < child->width() && !roadScrolledForWantOfRoom(child))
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
        return Unexpected(QStringLiteral("text cut off: ") + cut.join(QStringLiteral("; ")));
    return true;
}

Expected<bool> RoadDrawnChecks::legible(QWidget *widget)
{
    if (!widget)
        return false;
    QWidget *window = widget->window();
    // A page fading in is looked at once it has: its texts are meant to be faint until then.
    if (!window->findChildren<VeltraneFadeCover *>().isEmpty())
        return false;
    const QImage image = roadDrawn(window);
    const qreal scale = image.devicePixelRatio();
    QStringList faint;
    for (QWidget *child : window->findChildren<QWidget *>()) {
        if (!child->isVisible() || !child->isEnabled() || child->visibleRegion().isEmpty())
            continue;
        QString text;
        if (const auto *label = qobject_cast<QLabel *>(child))
            text = label->text();
        else if (const auto *button = qobject_cast<QAbstractButton *>(child))
            text = button->text();
        if (text.trimmed().isEmpty())
            continue;
        const QRect textArea = roadTextArea(child);
        const QRect inked = textArea.intersected(child->visibleRegion().boundingRect());
        // A text a scrolled page shows only in part, at its edge, is judged once scrolled into
        // sight: the strip of it in sight may hold too little of its strokes to judge.
        if (inked != textArea && roadScrolledIn(child))
            continue;
        const QRect placed(child->mapTo(window, inked.topLeft()), inked.size());
        const QRect area(QPoint(int(placed.left() * scale), int(placed.top() * scale)),
                         QSize(int(placed.width() * scale), int(placed.height() * scale)));
        // Large text's threshold: the check looks at whole widgets, whose strokes' edges blend.
        if (const double ratio = ImageChecks::inkContrast(image, area); ratio < 3.0)
            faint << QStringLiteral("%1 %2 \"%3\" at %4:1")
                         .arg(QString::fromLatin1(child->metaObject()->className()), child->objectName(), text)
                         .arg(ratio, 0, 'f', 2);
    }
    if (!faint.isEmpty())
        return Unexpected(QStringLiteral("text hard to read: ") + faint.join(QStringLiteral("; ")));
    return true;
}

Expected<bool> RoadDrawnChecks::onScreen(QWidget *widget)
{
    if (!widget)
        return false;
    const Expected<ServerPlace> server = serverPlace(widget->window());
    if (!server)
        return Unexpected(server.error());
    const QRect placed = server->deviceRect(widget);
    const QSize least = server->deviceSize(widget->window()->minimumSize());
    if (!server->screen.contains(placed))
        return Unexpected(QStringLiteral("%1 reaches past the screen's %2").arg(described(placed), described(server->screen)));
    if (least.width() > server->screen.width() || least.height() > server->screen.height())
        return Unexpected(QStringLiteral("its window needs at least %1x%2 on a screen of %3")
                              .arg(least.width())
                              .arg(least.height())
                              .arg(described(server->screen)));
    return true;
}

Expected<bool> RoadDrawnChecks::reachable(QWidget *widget)
{
    if (!widget)
        return false;
    QWidget *window = widget->window();
    const Expected<ServerPlace> server = serverPlace(window);
    if (!server)
        return Unexpected(server.error());
    QStringList out;
    if (!server->screen.contains(server->window))
        out << QStringLiteral("the window %1").arg(described(server->window));
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || roadScrolledIn(button))
            continue;
        const QRect placed = server->deviceRect(button);
        if (!server->screen.contains(placed) || !server->window.contains(placed))
            out << QStringLiteral("%1 %2 \"%3\" at %4")
                       .arg(QString::fromLatin1(button->metaObject()->className()), button->objectName(),
                            RoadWidgets::plainText(button->text()), described(placed));
    }
    if (!out.isEmpty())
        return Unexpected(QStringLiteral("out of reach on a screen of %1: %2")
                              .arg(described(server->screen), out.join(QStringLiteral("; "))));
    return true;
}

Expected<bool> RoadDrawnChecks::columns(QWidget *widget)
{
    if (!widget)
        return false;
    QStringList narrow;
    for (QHeaderView *header : widget->window()->findChildren<QHeaderView *>()) {
        if (!header->isVisible() || header->orientation() != Qt::Horizontal || !header->model())
            continue;
        // A view still empty has laid nothing out yet.
        const auto *view = qobject_cast<QAbstractItemView *>(header->parentWidget());
        if (view && view->model() && view->model()->rowCount() == 0)
            continue;
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString title = header->model()->headerData(section, Qt::Horizontal).toString();
            if (title.trimmed().isEmpty())
                continue;
            const int needed = header->fontMetrics().horizontalAdvance(title);
            if (header->sectionSize(section) < needed)
                narrow << QStringLiteral("\"%1\" %2 < %3").arg(title).arg(header->sectionSize(section)).arg(needed);
        }
    }
    if (!narrow.isEmpty())
        return Unexpected(QStringLiteral("columns narrower than their titles: ") + narrow.join(QStringLiteral("; ")));
    return true;
}

Expected<bool> RoadDrawnChecks::shoot(QWidget *widget, const QString &file) const
{
    if (!widget)
        return false;
    const QString path = QDir(m_shots).filePath(file + QStringLiteral(".png"));
    if (!QDir().mkpath(m_shots) || !roadDrawn(widget->window()).save(path))
        return Unexpected(QStringLiteral("cannot save %1").arg(path));
    return true;
}

bool RoadDrawnChecks::painted(QWidget *widget)
{
    if (!widget)
        return false;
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
