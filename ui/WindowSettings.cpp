#include "ui/WindowSettings.h"

#include "core/AppServices.h"
#include "core/settings/SettingsObject.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

SettingsObject *windowSettingsStore()
{
    AppServices *services = AppServices::instance();
    return services ? services->globalSettings() : nullptr;
}

} // namespace

namespace WindowSettings {

QByteArray readBytes(const QString &key)
{
    const SettingsObject *settings = windowSettingsStore();
    return settings ? QByteArray::fromBase64(settings->value(key).toString().toUtf8()) : QByteArray();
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
