#include "ui/WindowSettings.h"

#include "core/AppServices.h"
#include "core/settings/SettingsObject.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>

#include <cmath>

namespace {

SettingsObject *windowSettingsStore()
{
    AppServices *services = AppServices::instance();
    return services ? services->globalSettings() : nullptr;
}

// Keeps each window the application opens on its screen.
class WindowScreenFit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        const Qt::WindowType type = widget->windowType();
        if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog) && !widget->isMaximized() &&
            !widget->isFullScreen())
            WindowSettings::keepOnScreen(widget);
        return false;
    }
};

// Slack for a product of a length and a scale meant to be whole, which floating point misses.
constexpr double rounding = 1e-6;

// The most logical pixels whose device pixels are no more than the length.
int logicalWithin(int device, qreal scale)
{
    return int(std::floor(device / scale + rounding));
}

// The device pixels of the screen's available part, relative to the screen's origin. The screen
// tells them in logical pixels, each device length divided by the scale and rounded: the area is
// where every device area that reads so overlaps, so a window within it is on the screen whichever
// it is.
QRect deviceArea(const QRect &available, qreal scale)
{
    const auto least = [scale](int logical) {
        return logical <= 0 ? 0 : int(std::ceil((logical - 0.5) * scale - rounding));
    };
    const auto most = [scale](int logical) {
        return logical <= 0 ? 0 : int(std::ceil((logical + 0.5) * scale - rounding)) - 1;
    };
    return QRect(QPoint(most(available.left()), most(available.top())),
                 QPoint(least(available.left()) + least(available.width()) - 1,
                        least(available.top()) + least(available.height()) - 1));
}

} // namespace

namespace WindowSettings {

void keepWindowsOnScreen(QObject *application)
{
    application->installEventFilter(new WindowScreenFit(application));
}


QByteArray readBytes(const QString &key)
{
    const SettingsObject *settings = windowSettingsStore();
    return settings ? QByteArray::fromBase64(settings->value(key).toString().toUtf8()) : QByteArray();
}

bool restore(QWidget *window, const QString &key)
{
    return restoreBytes(window, readBytes(key));
}

bool restoreBytes(QWidget *window, const QByteArray &bytes)
{
    if (bytes.isEmpty() || !window->restoreGeometry(bytes))
        return false;
    keepOnScreen(window);
    return true;
}

void keepOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    // The frame the window manager adds is known once the window has been shown; until then room
    // is kept for a title bar, but for a window that has none.
    const QRect frame = window->frameGeometry();
    QSize decoration = frame.size() - window->size();
    if (decoration.isNull() && !window->windowFlags().testFlag(Qt::FramelessWindowHint))
        decoration = QSize(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QPoint origin = screen->geometry().topLeft();
    const QRect outer(frame.topLeft() - origin, window->size() + decoration);
    const QRect fit = fitted(outer, decoration, screen->availableGeometry().translated(-origin),
                             screen->devicePixelRatio());
    const QSize size = fit.size() - decoration;
    if (size != window->size())
        window->resize(size);
    if (fit.topLeft() != outer.topLeft())
        window->move(fit.topLeft() + origin);
}

QSize room(const QScreen *screen)
{
    const QRect available = screen->availableGeometry().translated(-screen->geometry().topLeft());
    return fitted(QRect(0, 0, 1 << 20, 1 << 20), QSize(), available, screen->devicePixelRatio()).size();
}

QRect fitted(const QRect &outer, const QSize &decoration, const QRect &available, qreal scale)
{
    const QRect area = deviceArea(available, scale);
    // The first place whose device pixel is on the area; the window must fit from there on.
    const QPoint first(int(std::ceil(area.left() / scale - rounding)), int(std::ceil(area.top() / scale - rounding)));
    const QSize most(logicalWithin(area.right() + 1 - qRound(first.x() * scale), scale),
                     logicalWithin(area.bottom() + 1 - qRound(first.y() * scale), scale));
    const QSize whole = (outer.size() - decoration).boundedTo(most - decoration).expandedTo(QSize(1, 1)) + decoration;
    // The last place from which the window ends on the area.
    const auto place = [scale](int at, int least, int end, int length) {
        return qBound(least, at, qMax(least, logicalWithin(end - qRound(length * scale), scale)));
    };
    return QRect(QPoint(place(outer.left(), first.x(), area.right() + 1, whole.width()),
                        place(outer.top(), first.y(), area.bottom() + 1, whole.height())),
                 whole);
}

QSize showingWhole(const QWidget *window, const QScrollArea *area)
{
    // Sizes as the style sheet draws them, which polishing a widget as it is first shown applies.
    window->ensurePolished();
    const QWidget *content = area->widget();
    if (!content)
        return window->sizeHint();
    const int frame = 2 * area->frameWidth();
    const QSize wanted = content->sizeHint() + QSize(frame + area->style()->pixelMetric(QStyle::PM_ScrollBarExtent), frame);
    return window->sizeHint() + (wanted - area->sizeHint()).expandedTo(QSize(0, 0));
}

int widthShowingWhole(const QWidget *window, const QScrollArea *area)
{
    const QWidget *content = area->widget();
    if (!content)
        return window->width();
    // The least width the area gives its content before it scrolls it sideways: a content that
    // may not shrink keeps the width it asks for.
    const bool shrinks = content->sizePolicy().horizontalPolicy() & QSizePolicy::ShrinkFlag;
    const int asked = shrinks ? content->minimumSizeHint().width() : content->sizeHint().width();
    const int least = qMax(asked, content->minimumWidth());
    return window->width() + qMax(0, least - area->viewport()->width());
}

void writeBytes(const QString &key, const QByteArray &bytes)
{
    if (SettingsObject *settings = windowSettingsStore())
        settings->setValue(key, QString::fromUtf8(bytes.toBase64()));
}

void placeNew(QWidget *window, const QWidget *over, QSize preferred)
{
    const QScreen *screen = over ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        screen = window->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), preferred);
    const QSize size = preferred.boundedTo(available.size() * 0.9).expandedTo(window->minimumSize());
    window->resize(size);
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(over ? over->frameGeometry().center() : available.center());
    // Over a main window near the screen's edge, keep the whole window on the screen.
    frame.moveLeft(qBound(available.left(), frame.left(), qMax(available.left(), available.right() - size.width())));
    frame.moveTop(qBound(available.top(), frame.top(), qMax(available.top(), available.bottom() - size.height())));
    window->move(frame.topLeft());
}

} // namespace WindowSettings
