#include "ui/WindowSettings.h"

#include "core/AppServices.h"
#include "core/settings/SettingsObject.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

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
    const QRect available = screen->availableGeometry();
    // The frame the window manager adds is known once the window has been shown; until then room
    // is kept for a title bar.
    const QRect frame = window->frameGeometry();
    QSize decoration = frame.size() - window->size();
    if (decoration.isNull())
        decoration = QSize(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QSize room = (available.size() - decoration).expandedTo(QSize(1, 1));
    const QSize size = window->size().boundedTo(room);
    if (size != window->size())
        window->resize(size);
    const QSize outer = size + decoration;
    const int left = qBound(available.left(), frame.left(), qMax(available.left(), available.right() + 1 - outer.width()));
    const int top = qBound(available.top(), frame.top(), qMax(available.top(), available.bottom() + 1 - outer.height()));
    if (QPoint(left, top) != frame.topLeft())
        window->move(left, top);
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
